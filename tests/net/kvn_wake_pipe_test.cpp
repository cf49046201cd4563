// The wake-up pipe of the receive threads: a thread blocked in poll() on it
// returns after wake(), and a pipe opened again starts quiet (a receiver
// that reopens must not see the wake-up meant for the thread it stopped).
#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "net/kvn_wake_pipe.h"

namespace {

bool readable(const kvn_wake_pipe& pipe, int timeout_ms) {
    pollfd wait{pipe.read_end(), POLLIN, 0};
    return ::poll(&wait, 1, timeout_ms) == 1 && (wait.revents & POLLIN) != 0;
}

TEST(WakePipe, WakeReleasesAThreadBlockedInPoll) {
    kvn_wake_pipe pipe;
    ASSERT_TRUE(pipe.open());
    EXPECT_FALSE(readable(pipe, 0));
    bool woken = false;
    std::thread waiter([&] { woken = readable(pipe, 10000); });
    pipe.wake();
    waiter.join();
    EXPECT_TRUE(woken);
    pipe.wake();  // a second wake-up does not block
    EXPECT_TRUE(readable(pipe, 0));
}

TEST(WakePipe, ReopenedPipeStartsQuietAndClosedOneIgnoresWake) {
    kvn_wake_pipe pipe;
    EXPECT_FALSE(pipe.is_open());
    pipe.wake();
    ASSERT_TRUE(pipe.open());
    pipe.wake();
    ASSERT_TRUE(pipe.open());
    EXPECT_TRUE(pipe.is_open());
    EXPECT_FALSE(readable(pipe, 0));
    pipe.close();
    EXPECT_FALSE(pipe.is_open());
    EXPECT_EQ(pipe.read_end(), -1);
    pipe.wake();
}

}  // namespace
