// The frame clock's timer on the real PortTime thread. The post function
// stands in for the canvas's frame event; the test thread plays the GUI.
#include <gtest/gtest.h>

#include <porttime.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <wx/checkbox.h>

#include "app/kvn_frame_clock.h"
#include "app/kvn_timer.h"
#include "dialogs/kvn_answering_dialogs.h"
#include "dialogs/kvn_dialogperfstab.h"
#include "dialogs/kvn_stability_settings_command.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/system/kvn_sleep.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_frame_times.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "the toolkit's timer needs a display (run under Xvfb)";
        kvn_shell::set_canvas_size(640, 480);
    }
    void TearDown() override {
        kvn_shell::set_canvas_size(0, 0);
        reset_frame_times();
        forget_logged_once_texts();
    }

    // The store the tests set the frame rate in.
    kvn_test::scratch_config config_;
    // The canvas's clock, which the timers tick.
    kvn_frame_clock clock_;
};

// The GUI side of a frame event: one frame drawn at once.
void draw_frame(kvn_frame_clock& clock) {
    if (clock.frame_started()) clock.frame_finished();
}

TEST_F(TimerTest, PostsFramesAtAboutTheFrameRateUntilDeleted) {
    config_->set(kvn_settings::performance_framerate, 60);
    std::atomic<int> posted{0};
    {
        kvn_timer timer(clock_, *config_, [&] { posted.fetch_add(1); });
        timer.activate();
        timer.Notify();  // as the canvas does: starts PortTime
        EXPECT_TRUE(Pt_Started());
        int handled = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            if (handled < posted.load()) {
                draw_frame(clock_);
                ++handled;
            } else {
                kvn_sleep_us(200);
            }
        }
    }
    const int frames = posted.load();
    EXPECT_GE(frames, 15) << "about 30 frames in half a second at 60 a second";
    EXPECT_LE(frames, 36);
    kvn_sleep_us(20'000);
    EXPECT_EQ(posted.load(), frames) << "nothing after the timer is gone, though PortTime still ticks";
}

// The canvas may delete the timer while PortTime keeps calling: a tick
// inside Notify finishes first, and no later tick reaches the timer.
TEST_F(TimerTest, DeletingTheTimerWhilePortTimeTicksIsSafe) {
    config_->set(kvn_settings::performance_framerate, 240);  // due at every tick
    std::atomic<bool> deleted{false};
    std::atomic<int> calls{0};
    std::atomic<int> calls_after_delete{0};
    for (int round = 0; round < 20; ++round) {
        deleted.store(false);
        auto timer = std::make_unique<kvn_timer>(clock_, *config_, [&] {
            if (deleted.load()) calls_after_delete.fetch_add(1);
            calls.fetch_add(1);
            draw_frame(clock_);
            kvn_sleep_us(300);  // keeps the tick inside Notify for a while
        });
        timer->activate();
        timer->Notify();
        kvn_sleep_us(3'000 + round * 250);
        timer.reset();
        deleted.store(true);
    }
    kvn_sleep_us(10'000);
    EXPECT_EQ(calls_after_delete.load(), 0);
    EXPECT_GT(calls.load(), 20);
}

// An exception in the due test is reported once, and the clock goes on.
TEST_F(TimerTest, FaultInTheDueTestIsReportedOnceAndTheClockGoesOn) {
    kvn_test::log_recorder log;
    int attempts = 0;
    kvn_timer timer(clock_, *config_, [&] {
        ++attempts;
        throw std::runtime_error("queue refused the event");
    });
    for (int i = 0; i < 3; ++i) {
        clock_.shift_deadline(-1'000.0);  // each due test finds a frame due
        timer.Notify();
    }
    EXPECT_EQ(attempts, 3) << "every due test ran";
    EXPECT_EQ(clock_.pending_frame_events(), 0) << "no event was posted";
    const auto records = log.records();
    const auto reports = std::count_if(records.begin(), records.end(), [](const kvn_test::log_record& r) {
        return r.text.rfind("S021: General severe fault in: kvn_timer.cpp : ", 0) == 0;
    });
    EXPECT_EQ(reports, 1);
}

// The flood guard ticked in the "Stability and Performance" dialog holds
// back the very next due frame until the GUI has become idle; the frame
// before was posted without waiting. The deadline is moved instead of
// waiting for it.
TEST_F(TimerTest, TheFloodGuardTickedInTheDialogActsFromTheNextFrame) {
    std::atomic<int> posted{0};
    kvn_timer timer(clock_, *config_, [&] { posted.fetch_add(1); });
    auto due_test = [&] {
        clock_.shift_deadline(-1'000.0);
        timer.Notify();
    };
    timer.Notify();  // sets the deadline
    due_test();
    ASSERT_EQ(posted.load(), 1) << "no guard: posted at once";
    draw_frame(clock_);

    kvn_test::answering_dialogs user([](wxDialog& dialog) {
        dynamic_cast<kvn_dialogperfstab&>(dialog).flood_guard()->SetValue(true);
        return wxID_OK;
    });
    ASSERT_EQ(kvn_stability_settings_command(*config_, user).run(nullptr), wxID_OK);
    due_test();
    EXPECT_EQ(posted.load(), 1) << "the next frame waits: the GUI has not become idle since the post";
    clock_.mark_consumed();
    due_test();
    EXPECT_EQ(posted.load(), 2) << "idle: posted";
    draw_frame(clock_);
}

}  // namespace
