// Raising the priority: what the machine allows, and the refusal of a user
// without the privilege. Each case runs in a forked child, so the test
// process keeps its own nice value.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kvn_process_priority.h"

namespace {

struct child_report {
    bool raised;
    int error_number;
    bool has_error_text;
    int nice_before;
    int nice_after;
};

// Takes CAP_SYS_NICE away from the calling process and allows no raise
// through RLIMIT_NICE: the state of an ordinary user.
bool drop_nice_privilege() {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NICE, &none) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << (CAP_SYS_NICE % 32);
    data[CAP_SYS_NICE / 32].effective &= ~bit;
    data[CAP_SYS_NICE / 32].permitted &= ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

// Calls raise_above_normal in a forked child, after drop_nice_privilege
// when unprivileged is set.
bool run_in_child(bool unprivileged, child_report& report) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(pipe_ends[0]);
        alarm(30);
        if (unprivileged && !drop_nice_privilege()) _exit(2);
        child_report out{};
        out.nice_before = getpriority(PRIO_PROCESS, 0);
        const kvn_priority_answer answer = kvn_process_priority::raise_above_normal();
        out.nice_after = getpriority(PRIO_PROCESS, 0);
        out.raised = answer.raised;
        out.error_number = answer.error_number;
        out.has_error_text = !answer.error.empty() && answer.error == std::strerror(answer.error_number);
        _exit(write(pipe_ends[1], &out, sizeof out) == sizeof out ? 0 : 3);
    }
    close(pipe_ends[1]);
    const bool got = read(pipe_ends[0], &report, sizeof report) == sizeof report;
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int expected_nice(int before) {
    return std::max(before - kvn_process_priority::raise_step, kvn_process_priority::highest_nice);
}

TEST(ProcessPriority, AnswerMatchesWhatTheMachineDid) {
    child_report report{};
    ASSERT_TRUE(run_in_child(false, report));
    if (report.raised) {
        EXPECT_EQ(report.nice_after, expected_nice(report.nice_before));
        EXPECT_EQ(report.error_number, 0);
    } else {
        EXPECT_EQ(report.nice_after, report.nice_before);
        EXPECT_TRUE(report.error_number == EACCES || report.error_number == EPERM) << report.error_number;
        EXPECT_TRUE(report.has_error_text);
    }
}

TEST(ProcessPriority, UserWithoutThePrivilegeIsRefusedAndKeepsItsNiceValue) {
    child_report report{};
    ASSERT_TRUE(run_in_child(true, report)) << "the child could not drop the privilege";
    EXPECT_FALSE(report.raised);
    EXPECT_EQ(report.nice_after, report.nice_before);
    EXPECT_TRUE(report.error_number == EACCES || report.error_number == EPERM) << report.error_number;
    EXPECT_TRUE(report.has_error_text);
}

}  // namespace
