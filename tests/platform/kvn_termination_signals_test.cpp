// The termination signal handlers: the flag and the pipe, the second
// signal that ends a hung close at once, and handing the previous handlers
// back.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/signals/kvn_termination_signals.h"

namespace {

using namespace std::chrono_literals;

class TerminationSignals : public ::testing::Test {
protected:
    // Handlers and flag belong to the whole process, so they are reset even when an ASSERT ends a
    // test early; otherwise the next test would start with a request already made.
    void TearDown() override { kvn_termination_signals::reset_for_tests(); }
};

// Keeps death by a signal apart from an exit with 128 + signal, which a shell shows as the same
// number.
std::string describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

// Waits up to limit for the child to end; kills it when it does not.
int wait_for_child(pid_t child, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG gives 0 only while the child still runs; its end or an error leaves the loop.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            // SIGKILL cannot be caught, so the blocking waitpid that follows returns and leaves no
            // zombie.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end in time";
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

TEST_F(TerminationSignals, SignalSetsTheFlagAndWakesTheWaiterOnce) {
    ASSERT_TRUE(kvn_termination_signals::install());
    ASSERT_TRUE(kvn_termination_signals::install()) << "a second install does nothing";
    EXPECT_GE(kvn_termination_signals::read_fd(), 0);
    EXPECT_FALSE(kvn_termination_signals::requested());
    EXPECT_FALSE(kvn_termination_signals::wait_for_request(0));

    // raise returns only after the handler has run in this thread, so the flag can be checked at
    // once.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(kvn_termination_signals::requested());
    // poll takes nothing from the pipe, so the byte is still there for wait_for_request, which
    // does take it.
    pollfd readable{kvn_termination_signals::read_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&readable, 1, 0), 1) << "the pipe wakes a poll on read_fd";
    EXPECT_TRUE(kvn_termination_signals::wait_for_request(1000));
    EXPECT_FALSE(kvn_termination_signals::wait_for_request(0)) << "the byte was taken";

    kvn_termination_signals::reset_for_tests();
    EXPECT_FALSE(kvn_termination_signals::requested());
}

TEST_F(TerminationSignals, ResetHandsThePreviousHandlersBack) {
    struct sigaction ignore {};
    // SIGINT is ignored before the install, so a reset that merely set the default handler would
    // be noticed. SIGTERM covers the default case.
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGINT, &ignore, &saved), 0);

    ASSERT_TRUE(kvn_termination_signals::install());
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN);
    kvn_termination_signals::reset_for_tests();
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);

    sigaction(SIGINT, &saved, nullptr);
}

// The child takes the first signal, reports and then hangs as a close that
// never finishes; the second signal must end it with 128 + signal.
TEST_F(TerminationSignals, SecondSignalEndsAHungCloseAtOnce) {
    for (int signal : kvn_termination_signals::handled_signals) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            alarm(30);  // a child that hangs anyway ends by SIGALRM: a failure
            if (!kvn_termination_signals::install()) _exit(2);
            raise(signal);
            const char state = kvn_termination_signals::requested() ? 'r' : '-';
            // Sent after raise has returned, so the byte tells the parent that the first signal
            // was fully handled.
            if (write(report[1], &state, 1) != 1) _exit(3);
            // pause returns whenever a handler has run, hence the loop.
            for (;;) pause();
        }
        // With the parent's write end closed, a child that dies early ends the poll by a hang-up
        // instead of using up the ten seconds.
        close(report[1]);
        pollfd readable{report[0], POLLIN, 0};
        char state = 0;
        const bool reported = poll(&readable, 1, 10000) == 1 && read(report[0], &state, 1) == 1;
        close(report[0]);
        EXPECT_TRUE(reported) << "signal " << signal;
        EXPECT_EQ(state, 'r') << "the first signal only asks for the close";

        // Must wait for the report: two pending signals of the same number merge into one, and the
        // child would then see only a first signal.
        kill(child, signal);
        const int status = wait_for_child(child, 10s);
        // For SIGTERM, number 15, the child must exit by itself with 143; being killed by the
        // signal does not count.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
            << "signal " << signal << ": " << describe(status);
    }
}

}  // namespace
