// The frame clock's due test, driven tick by tick with made-up clock times.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/kvn_frame_clock.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_frame_times.h"

namespace {

constexpr double t0 = 50'000.0;

kvn_clock_inputs at(double now_ms, int frame_rate = 30, bool prevent_queue_flood = false) {
    return {true, now_ms, frame_rate, prevent_queue_flood};
}

// The GUI thread draws the posted frame at once.
void handle_frame(kvn_frame_clock& clock) {
    ASSERT_TRUE(clock.frame_started());
    clock.frame_finished();
}

// Ticks, and on a due tick posts and handles the frame as the GUI would.
bool tick_and_handle(kvn_frame_clock& clock, const kvn_clock_inputs& in) {
    if (!clock.tick(in)) return false;
    clock.note_posted();
    handle_frame(clock);
    return true;
}

struct due_case {
    int frame_rate;
    double interval_ms;
};

void PrintTo(const due_case& c, std::ostream* out) { *out << "rate " << c.frame_rate; }

class FrameClockDueTest : public ::testing::TestWithParam<due_case> {};

// A frame is due 10 ms before a full interval has passed since the last
// slot; with intervals under 10 ms at every tick. Rates outside 1..240
// (a hand-edited configuration) are held to that range.
TEST_P(FrameClockDueTest, DueTenMillisecondsBeforeTheIntervalEnds) {
    const due_case c = GetParam();
    EXPECT_DOUBLE_EQ(kvn_frame_interval_ms(c.frame_rate), c.interval_ms);

    kvn_frame_clock clock;
    if (c.interval_ms < kvn_frame_clock::lead_ms) {
        EXPECT_TRUE(clock.tick(at(t0, c.frame_rate))) << "every tick is due";
        EXPECT_DOUBLE_EQ(clock.target(), t0 + c.interval_ms);
        EXPECT_DOUBLE_EQ(clock.deadline(), t0 + c.interval_ms);
        return;
    }
    EXPECT_FALSE(clock.tick(at(t0, c.frame_rate))) << "the first tick only sets the deadline";
    const double threshold = c.interval_ms - kvn_frame_clock::lead_ms;
    EXPECT_FALSE(clock.tick(at(t0 + threshold - 0.01, c.frame_rate)));
    EXPECT_TRUE(clock.tick(at(t0 + threshold + 0.01, c.frame_rate)));
    EXPECT_DOUBLE_EQ(clock.target(), t0 + c.interval_ms) << "the frame is for the next slot";
    EXPECT_DOUBLE_EQ(clock.deadline(), t0 + c.interval_ms);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, FrameClockDueTest,
                         ::testing::Values(due_case{30, 1000.0 / 30}, due_case{100, 10.0}, due_case{144, 1000.0 / 144},
                                           due_case{0, 1000.0}, due_case{-5, 1000.0}, due_case{1000, 1000.0 / 240}),
                         [](const auto& info) {
                             const int rate = info.param.frame_rate;
                             return rate < 0 ? "minus_" + std::to_string(-rate) : std::to_string(rate);
                         });

// At 100 frames a second a frame is due at every tick that finds the clock
// past the deadline.
TEST(FrameClock, HundredFramesDueOnceTheClockPassesTheDeadline) {
    kvn_frame_clock clock;
    EXPECT_FALSE(clock.tick(at(t0, 100)));
    EXPECT_TRUE(tick_and_handle(clock, at(t0 + 0.5, 100)));
    EXPECT_FALSE(tick_and_handle(clock, at(t0 + 10.0, 100))) << "the deadline is t0 + 10";
    EXPECT_TRUE(tick_and_handle(clock, at(t0 + 10.2, 100)));
}

// After the GUI thread blocked for two seconds the next frame takes the
// clock as its target and the deadline lands one interval behind it: one
// frame is made up, then the clock keeps its rhythm.
TEST(FrameClock, LongStallMakesUpOneFrame) {
    kvn_frame_clock clock;
    const double interval = kvn_frame_interval_ms(30);
    EXPECT_FALSE(clock.tick(at(t0)));
    EXPECT_TRUE(tick_and_handle(clock, at(t0 + 24.0)));

    const double now = t0 + 2'000.0;
    EXPECT_TRUE(tick_and_handle(clock, at(now)));
    EXPECT_DOUBLE_EQ(clock.target(), now);
    EXPECT_DOUBLE_EQ(clock.deadline(), now - interval);

    EXPECT_TRUE(tick_and_handle(clock, at(now + 1.0))) << "the one catch-up frame";
    EXPECT_DOUBLE_EQ(clock.target(), now + 1.0);
    int posted = 0;
    for (double t = now + 2.0; t < now + interval - kvn_frame_clock::lead_ms; t += 1.0)
        posted += tick_and_handle(clock, at(t)) ? 1 : 0;
    EXPECT_EQ(posted, 0) << "no further catch-up before the next slot";
    EXPECT_TRUE(tick_and_handle(clock, at(now + interval - kvn_frame_clock::lead_ms + 0.5)));
    EXPECT_DOUBLE_EQ(clock.target(), now + interval);
}

// A frame event that the toolkit drops keeps the clock quiet for 100 ticks;
// the 101st counts it as lost and posts again.
TEST(FrameClock, LostFrameEventBlocksOneHundredTicks) {
    kvn_frame_clock clock;
    EXPECT_FALSE(clock.tick(at(t0)));
    ASSERT_TRUE(clock.tick(at(t0 + 30.0)));
    clock.note_posted();  // never handled

    double now = t0 + 1'000.0;  // long past due
    for (int i = 1; i <= kvn_frame_clock::lost_event_ticks; ++i, now += 1.0)
        ASSERT_FALSE(clock.tick(at(now))) << "tick " << i;
    EXPECT_EQ(clock.pending_frame_events(), 1);
    EXPECT_TRUE(clock.tick(at(now))) << "tick 101";
    EXPECT_EQ(clock.pending_frame_events(), 0) << "the lost event is no longer counted";
}

// With prevent_queue_flood the clock waits until the GUI thread has become
// idle since the last post.
TEST(FrameClock, PreventQueueFloodWaitsForTheGuiToBeIdle) {
    kvn_frame_clock clock;
    constexpr bool flood = true;
    EXPECT_FALSE(clock.tick(at(t0, 30, flood))) << "not idle yet: the deadline is not even set";
    clock.mark_consumed();
    EXPECT_FALSE(clock.tick(at(t0 + 1.0, 30, flood))) << "sets the deadline, takes the idle mark";
    EXPECT_FALSE(tick_and_handle(clock, at(t0 + 40.0, 30, flood))) << "due, but no idle since";
    clock.mark_consumed();
    EXPECT_TRUE(tick_and_handle(clock, at(t0 + 41.0, 30, flood)));
    EXPECT_FALSE(tick_and_handle(clock, at(t0 + 200.0, 30, flood))) << "handled, but not idle since the post";
    clock.mark_consumed();
    EXPECT_TRUE(tick_and_handle(clock, at(t0 + 201.0, 30, flood)));
}

// Nothing is posted while a frame is drawn or nothing can be rendered; a
// nested frame is turned away and every frame counts one event handled.
TEST(FrameClock, NoPostDuringAFrameAndNestedFramesTurnedAway) {
    kvn_frame_clock clock;
    EXPECT_FALSE(clock.tick(at(t0)));
    ASSERT_TRUE(clock.tick(at(t0 + 30.0)));
    clock.note_posted();
    ASSERT_TRUE(clock.frame_started());
    EXPECT_FALSE(clock.frame_started()) << "re-entry from a nested event loop";
    EXPECT_EQ(clock.pending_frame_events(), -1) << "both frames count, whatever started them";
    EXPECT_FALSE(clock.tick(at(t0 + 100.0)));
    clock.frame_finished();
    EXPECT_FALSE(clock.frame_in_progress());
    EXPECT_FALSE(clock.tick({false, t0 + 101.0, 30, false})) << "not ready to render";
    EXPECT_TRUE(clock.tick(at(t0 + 102.0)));
}

// The master clock moves the deadline from other threads while the clock
// ticks: every amount reaches the deadline exactly once.
TEST(FrameClock, CorrectionsFromOtherThreadsAreNeverLost) {
    kvn_frame_clock clock;
    // One frame a second and a clock standing still: only corrections move
    // the deadline, and they move it forward, so no frame becomes due.
    constexpr int rate = 1;
    EXPECT_FALSE(clock.tick(at(t0, rate)));

    constexpr int adders = 4;
    constexpr int amounts_each = 5'000;
    std::atomic<int> running{adders};
    std::atomic<int> due_ticks{0};
    std::thread ticker([&] {
        while (running.load() > 0)
            if (clock.tick(at(t0, rate))) due_ticks.fetch_add(1);
    });
    std::vector<std::thread> threads;
    std::int64_t added_us = 0;
    for (int a = 0; a < adders; ++a) {
        for (int i = 0; i < amounts_each; ++i) added_us += (a + 1) * 7 + i % 13;
        threads.emplace_back([&, a] {
            for (int i = 0; i < amounts_each; ++i) clock.shift_deadline(((a + 1) * 7 + i % 13) / 1000.0);
            running.fetch_sub(1);
        });
    }
    for (auto& t : threads) t.join();
    ticker.join();
    EXPECT_FALSE(clock.tick(at(t0, rate))) << "takes what the ticker left";
    EXPECT_EQ(due_ticks.load(), 0);
    EXPECT_NEAR(clock.deadline() - t0, static_cast<double>(added_us) / 1000.0, 1e-6);
}

class ReadyToRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_frame_times();
        kvn_shell::set_canvas_size(640, 480);
    }
    void TearDown() override {
        kvn_shell::set_canvas_size(0, 0);
        kvn_shell::set_shutting_down(false);
        kvn_shell::set_rendering_suspended(false);
        reset_frame_times();
    }
};

// Ready only with a canvas width, no shut-down and rendering not suspended;
// when not ready the measured frame times start afresh.
TEST_F(ReadyToRenderTest, NeedsACanvasAndNoBlockAndForgetsFrameTimesOtherwise) {
    const auto with_frame_times = [] {
        record_frame_time(1.0, 10);
        record_frame_time(2.0, 10);
    };
    with_frame_times();
    EXPECT_TRUE(kvn_is_ready_to_render());
    EXPECT_EQ(frame_time_count(), 2u);

    kvn_shell::set_shutting_down(true);
    EXPECT_FALSE(kvn_is_ready_to_render());
    EXPECT_EQ(frame_time_count(), 0u);
    kvn_shell::set_shutting_down(false);

    with_frame_times();
    kvn_shell::set_rendering_suspended(true);
    EXPECT_FALSE(kvn_is_ready_to_render());
    EXPECT_EQ(frame_time_count(), 0u);
    kvn_shell::set_rendering_suspended(false);

    with_frame_times();
    kvn_shell::set_canvas_size(0, 480);
    EXPECT_FALSE(kvn_is_ready_to_render());
    EXPECT_EQ(frame_time_count(), 0u);
}

}  // namespace
