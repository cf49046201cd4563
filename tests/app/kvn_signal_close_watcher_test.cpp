// SIGTERM and SIGINT in the running process hand the close to the GUI
// thread, also when the signal came before the watcher started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <wx/app.h>

#include "app/kvn_signal_close_watcher.h"
#include "platform/signals/kvn_termination_signals.h"
#include "support/kvn_test_env.h"

namespace {

using namespace std::chrono_literals;

class SignalClose : public ::testing::Test {
protected:
    std::atomic<int> closes{0};
    std::thread::id close_thread;

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui());
        ASSERT_TRUE(kvn_termination_signals::install());
    }
    void TearDown() override {
        kvn_termination_signals::reset_for_tests();
        wxTheApp->ProcessPendingEvents();  // nothing of a test may run in the next one
    }

    std::function<void()> close() {
        return [this] {
            close_thread = std::this_thread::get_id();
            ++closes;
        };
    }
    // Lets the GUI thread run what was handed to it, until the close ran
    // or the time is up.
    void pump_until_closed(std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (closes.load() == 0 && std::chrono::steady_clock::now() < end) {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(5ms);
        }
    }
};

TEST_F(SignalClose, EachSignalRunsTheCloseOnTheGuiThread) {
    for (int signal : kvn_termination_signals::handled_signals) {
        closes = 0;
        kvn_signal_close_watcher watcher(close());
        watcher.start();
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(kvn_termination_signals::requested()) << signal;
        pump_until_closed();
        EXPECT_EQ(closes.load(), 1) << signal;
        EXPECT_EQ(close_thread, std::this_thread::get_id()) << signal;
        watcher.stop();
        kvn_termination_signals::reset_for_tests();
        ASSERT_TRUE(kvn_termination_signals::install());
    }
}

TEST_F(SignalClose, SignalBeforeTheWatcherStartsIsNotLost) {
    ASSERT_EQ(std::raise(SIGTERM), 0);
    kvn_signal_close_watcher watcher(close());
    watcher.start();
    pump_until_closed();
    EXPECT_EQ(closes.load(), 1);
}

TEST_F(SignalClose, StoppedWatcherHandsNothingOver) {
    {
        kvn_signal_close_watcher watcher(close());
        watcher.start();
        std::this_thread::sleep_for(50ms);
        watcher.stop();
        watcher.stop();  // a second stop does nothing
    }
    pump_until_closed(200ms);
    EXPECT_EQ(closes.load(), 0);
    EXPECT_FALSE(kvn_termination_signals::requested());
}

}  // namespace
