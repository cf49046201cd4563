// The time rules of a frame: external time, engine time, skipped frames,
// the frame counter and the pacing sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/kvn_frame_clock.h"
#include "app/kvn_frame_timing.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/system/kvn_sleep.h"

namespace {

constexpr bool realtime = true;
constexpr bool fixed_frame_times = false;
constexpr bool timer_frame = false;
constexpr bool live_redraw = true;

class FrameTimingTest : public ::testing::Test {
protected:
    void SetUp() override { reset_shell(); }
    void TearDown() override { reset_shell(); }
    static void reset_shell() {
        kvn_shell::set_engine_time(0.0);
        kvn_shell::set_next_frame_time(0.0);
        kvn_shell::reset_frame_counter();
    }

    kvn_frame_timing timing;
};

// An external time source owns the engine time for 250 frames after its
// last message; then the clock's targets take over again.
TEST_F(FrameTimingTest, ExternalTimeHoldsTwoHundredFiftyFrames) {
    timing.set_engine_time(5'000);
    timing.shift_engine_time(8);
    for (int frame = 1; frame <= kvn_frame_timing::hold_frames; ++frame) {
        const kvn_frame_begin f = timing.begin_frame(100.0 + frame, realtime, 30, timer_frame);
        ASSERT_TRUE(f.draw);
        ASSERT_DOUBLE_EQ(f.engine_time, 5'008.0) << "frame " << frame;
    }
    EXPECT_EQ(timing.hold_counter(), 0);
    const kvn_frame_begin after = timing.begin_frame(400.5, realtime, 30, timer_frame);
    EXPECT_DOUBLE_EQ(after.engine_time, 400.5) << "the clock again";
    EXPECT_DOUBLE_EQ(kvn_shell::engine_time(), 400.5);
    EXPECT_EQ(kvn_shell::engine_time_ms(), 400);

    timing.shift_engine_time(10);
    EXPECT_DOUBLE_EQ(timing.target_time(), 410.0) << "a shift truncates to whole milliseconds";
    EXPECT_EQ(timing.hold_counter(), kvn_frame_timing::hold_frames);
}

// Recording in fixed frame times: every frame advances the engine time by
// exactly one interval, whatever the clock says.
TEST_F(FrameTimingTest, FixedFrameTimesAdvanceOneIntervalPerFrame) {
    kvn_shell::set_engine_time(1'000.0);
    const double interval = kvn_frame_interval_ms(30);
    double expected = 1'000.0;
    for (int frame = 0; frame < 10; ++frame) {
        expected += interval;
        const kvn_frame_begin f = timing.begin_frame(90'000.0 + frame * 500.0, fixed_frame_times, 30, timer_frame);
        ASSERT_TRUE(f.draw);
        ASSERT_DOUBLE_EQ(f.engine_time, expected);
    }
    EXPECT_DOUBLE_EQ(timing.begin_frame(0.0, fixed_frame_times, 0, timer_frame).engine_time, expected + 1'000.0)
        << "a frame rate of 0 counts as 1";
}

// A quick redraw 5 ms before the next timer frame: that timer frame lies
// before the next frame time and is skipped (its engine time stays
// advanced, the frame counter does not move); the one after it is drawn.
TEST_F(FrameTimingTest, QuickRedrawSkipsTheNextTimerFrame) {
    EXPECT_EQ(kvn_shell::frame_counter(), 100);
    const kvn_frame_begin first = timing.begin_frame(1'000.0, realtime, 30, timer_frame);
    EXPECT_TRUE(first.draw);
    EXPECT_EQ(kvn_shell::frame_counter(), 101);

    const double interval = kvn_frame_interval_ms(30);
    const double redraw_time = 1'000.0 + interval - 5.0;
    EXPECT_TRUE(timing.begin_frame(redraw_time, realtime, 30, live_redraw).draw);
    timing.after_live_redraw(30);
    EXPECT_DOUBLE_EQ(kvn_shell::next_frame_time(), redraw_time + interval);
    EXPECT_EQ(kvn_shell::frame_counter(), 102);

    const kvn_frame_begin skipped = timing.begin_frame(1'000.0 + interval, realtime, 30, timer_frame);
    EXPECT_FALSE(skipped.draw);
    EXPECT_DOUBLE_EQ(kvn_shell::engine_time(), 1'000.0 + interval) << "the engine time stays advanced";
    EXPECT_EQ(kvn_shell::frame_counter(), 102);

    EXPECT_TRUE(timing.begin_frame(1'000.0 + 2 * interval, realtime, 30, timer_frame).draw);
    EXPECT_EQ(kvn_shell::frame_counter(), 103);
}

// The MIDI thread shifts the target time while frames run: each shift is one
// atomic read-modify-write, so none is lost.
TEST_F(FrameTimingTest, ShiftsFromTheMidiThreadAreNeverLost) {
    timing.set_engine_time(1'000);
    constexpr int shifters = 4;
    constexpr int shifts_each = 2'000;
    std::atomic<int> running{shifters};
    std::vector<std::thread> threads;
    for (int s = 0; s < shifters; ++s)
        threads.emplace_back([&] {
            for (int i = 0; i < shifts_each; ++i) timing.shift_engine_time(1);
            running.fetch_sub(1);
        });
    // Fewer frames than the hold lasts, so the clock never takes over.
    for (int frame = 0; frame < kvn_frame_timing::hold_frames - 10 && running.load() > 0; ++frame)
        timing.begin_frame(-1.0, realtime, 30, timer_frame);
    for (auto& t : threads) t.join();
    EXPECT_DOUBLE_EQ(timing.target_time(), 1'000.0 + shifters * shifts_each);
    EXPECT_GT(timing.hold_counter(), 0) << "the clock never took over";
}

struct pacing_case {
    std::int64_t engine_time_int;
    double clock_ms;
    std::int64_t sleep_us;
};

// The frame sleeps until its engine time only when that is less than 10 ms
// ahead; the product is truncated to whole microseconds.
TEST(FramePacing, SleepsOnlyWhenLessThanTenMillisecondsEarly) {
    const pacing_case cases[] = {
        {10'000, 9'988.0, 0},      // 12 ms early
        {10'000, 9'990.5, 9'500},  // 9.5 ms early
        {10'000, 9'990.0, 0},      // exactly 10 ms early
        {10'000, 9'999.9995, 0},   // half a microsecond
        {10'000, 9'999.25, 750},   // three quarters of a millisecond
        {10'000, 10'000.0, 0},     // on time
        {10'000, 10'003.0, 0},     // late
    };
    for (const pacing_case& c : cases)
        EXPECT_EQ(kvn_pacing_sleep_us(c.engine_time_int, c.clock_ms), c.sleep_us)
            << c.engine_time_int << " at " << c.clock_ms;
}

TEST(FramePacing, SleepReturnsAtOnceForNothingAndSleepsAtLeastTheTime) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    kvn_sleep_us(0);
    kvn_sleep_us(-5'000'000);
    EXPECT_LT(clock::now() - start, std::chrono::milliseconds(100));
    start = clock::now();
    kvn_sleep_us(3'000);
    EXPECT_GE(clock::now() - start, std::chrono::microseconds(3'000));
}

}  // namespace
