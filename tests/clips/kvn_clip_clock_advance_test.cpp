// The clip's clock on a fake media and a driven engine clock: advance per
// speed, the loop seam, oneshot, bounce, jitter and random, mode snapping
// and the speed rules of mode changes.
#include <gtest/gtest.h>

#include <cmath>

#include "clips/kvn_clip_fixture.h"
#include "clips/kvn_clip_play_modes.h"

namespace {

using kvn_test::clip_test;

// 64 frames of 40 ms: one frame is exactly 1/64 of the media. A picture
// folder, since movies do not step backwards on the clock.
constexpr unsigned clock_frames = 64;
constexpr double one_frame = 1.0 / clock_frames;

class ClipClock : public clip_test {
protected:
    // A clip with media whose first frame has taken over mode and speed.
    void start(unsigned frames = clock_frames) {
        give_media(frames, 40.0f, kvn_media_kind::picture_folder);
        frame_after(0.0);
    }
    // Switches the mode and lets one frame follow the change.
    void switch_mode(const char* name) {
        clip->set_play_mode(name);
        frame_after(0.0);
    }
};

TEST_F(ClipClock, FirstFrameSnapsTheModeToLoopAndKeepsThePosition) {
    start();
    EXPECT_FLOAT_EQ(clip->mode_slider().get_value(), 1.0f / 7.0f);
    EXPECT_EQ(clip->get_play_mode_name(), "loop");
    EXPECT_DOUBLE_EQ(clip->get_position(), 0.0);
    EXPECT_TRUE(clip->is_playing());
}

TEST_F(ClipClock, AdvancesByTheSpeedPerFrameDuration) {
    struct speed_case {
        float speed_value;
        double ms;
        double expected;
    };
    const speed_case cases[] = {
        {0.6f, 40.0, 1 * one_frame},     // speed 1: one frame per 40 ms
        {0.6f, 120.0, 3 * one_frame},    //
        {0.75f, 40.0, 2.5 * one_frame},  // speed 2.5: two and a half frames
        {0.5f, 400.0, 0.0},              // standstill
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed value " << c.speed_value << " after " << c.ms);
        start();
        clip->speed_slider().setValue(c.speed_value);
        frame_after(c.ms);
        EXPECT_NEAR(clip->get_position(), c.expected, 1e-6);
        EXPECT_NEAR(clip->get_current_frame(), c.expected * clock_frames, 1e-4);
    }
}

TEST_F(ClipClock, LoopSeamWrapsTheOvershootAndLandsOnTheEnd) {
    struct seam_case {
        double from;
        double ms;
        double expected;
        bool wrapped;
    };
    // Keys 0.25 .. 0.5.
    const seam_case cases[] = {
        {30 * one_frame, 40.0, 31 * one_frame, false},
        {30 * one_frame, 80.0, 0.5, false},               // lands on key out, not on key in
        {30 * one_frame, 120.0, 0.25 + one_frame, true},  // overshoot continues from key in
        {0.7, 40.0, 0.25 + one_frame, true},              // beyond key out: from key out, wrapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " after " << c.ms);
        start();
        clip->set_key_in(0.25);
        clip->set_key_out(0.5);
        clip->set_position(c.from);
        frame_after(c.ms);
        EXPECT_NEAR(clip->get_position(), c.expected, 1e-9);
        EXPECT_EQ(clip->get_wrap_flag(), c.wrapped);
    }
}

TEST_F(ClipClock, WrapFlagNeedsAJumpBackOfATenthOfTheRange) {
    // Keys 0 .. 8 frames: a tenth is 0.8 frames. A three-frame step over the
    // end jumps back by the whole range and sets the flag; a seek clears it.
    start();
    clip->set_key_out(8 * one_frame);
    clip->set_position(7 * one_frame);
    frame_after(120.0);
    EXPECT_NEAR(clip->get_position(), 2 * one_frame, 1e-9);
    EXPECT_TRUE(clip->get_wrap_flag());
    clip->seek(0.0);
    EXPECT_FALSE(clip->get_wrap_flag());
    EXPECT_TRUE(clip->take_wrap_flag() == false);
}

TEST_F(ClipClock, OneshotStopsAtEitherEndAndRemembersItsSpeed) {
    start();
    switch_mode("oneshot");
    clip->set_position(60 * one_frame);
    frame_after(200.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 1.0 - 0.001 / clock_frames);
    EXPECT_FLOAT_EQ(clip->speed_slider().get_value(), 0.5f);
    EXPECT_FALSE(clip->is_playing());
    EXPECT_NEAR(clip->get_oneshot_speed(), 1.0, 1e-5);
    frame_after(400.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 1.0 - 0.001 / clock_frames);

    clip->restore_speed();
    clip->speed_slider().setValue(0.4f);  // backwards
    clip->set_position(2 * one_frame);
    frame_after(200.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 0.0);
    EXPECT_FLOAT_EQ(clip->speed_slider().get_value(), 0.5f);
    EXPECT_NEAR(clip->get_oneshot_speed(), -1.0, 1e-3);
}

TEST_F(ClipClock, BounceTurnsAroundExactlyOnEitherEnd) {
    start();
    switch_mode("bounce");
    clip->set_position(62 * one_frame);
    frame_after(160.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 1.0);
    EXPECT_LT(clip->get_speed(), 0.0);
    clip->set_key_in(0.5);
    clip->set_position(0.5 + one_frame);
    frame_after(120.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 0.5);
    EXPECT_GT(clip->get_speed(), 0.0);
}

TEST_F(ClipClock, JitterAndRandomStayInsideTheirBounds) {
    start(100);
    clip->set_key_in(0.2);
    clip->set_key_out(0.4);
    switch_mode("jitter");
    for (int i = 0; i < 50; ++i) {
        clip->set_position(0.3);
        frame_after(0.0);
        EXPECT_GE(clip->get_position(), 0.3 - 5.0 / 100 - 1e-9);
        EXPECT_LE(clip->get_position(), 0.3 + 5.0 / 100 + 1e-9);
    }
    switch_mode("random");
    double lowest = 1.0;
    double highest = 0.0;
    for (int i = 0; i < 200; ++i) {
        frame_after(40.0);
        lowest = std::min(lowest, clip->get_position());
        highest = std::max(highest, clip->get_position());
    }
    EXPECT_GE(lowest, 0.2 - 1e-6);
    EXPECT_LE(highest, 0.4 + 1e-6);
    EXPECT_GT(highest - lowest, 0.1);  // it does move around
}

TEST_F(ClipClock, StopKeepsThePositionAndLoopResumesAtTheOldSpeed) {
    start();
    clip->speed_slider().setValue(0.7f);
    frame_after(40.0);
    const double held = clip->get_position();
    switch_mode("stop");
    EXPECT_FLOAT_EQ(clip->speed_slider().get_value(), 0.5f);
    frame_after(400.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), held);
    EXPECT_FALSE(clip->is_playing());
    switch_mode("loop");
    EXPECT_FLOAT_EQ(clip->speed_slider().get_value(), 0.7f);
    EXPECT_TRUE(clip->is_playing());
}

TEST_F(ClipClock, ModeValuesSnapAndPastTheTableHoldsTheStart) {
    struct mode_case {
        float value;
        float snapped;
        const char* name;
        bool at_start;
    };
    const mode_case cases[] = {
        {0.2f, 1.0f / 7.0f, "loop", false},
        {0.93f, 1.0f, "stop###end", true},  // rounds to one past the table
        {1.0f, 1.0f, "stop###end", true},
        {6.0f / 7.0f, 6.0f / 7.0f, "stop###end", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        start();
        clip->set_position(0.5);
        clip->mode_slider().setValue(c.value);
        frame_after(40.0);
        EXPECT_FLOAT_EQ(clip->mode_slider().get_value(), c.snapped);
        EXPECT_EQ(clip->get_play_mode_name(), c.name);
        EXPECT_EQ(clip->get_position() == 0.0, c.at_start);
    }
}

}  // namespace
