// The clip's clock operations around the advance: no frame ready, a route
// into Position, key frames, milliseconds, play/pause, animated seeks,
// prefetch chunks and media without frames.
#include <gtest/gtest.h>

#include <cmath>

#include "clips/kvn_clip_fixture.h"
#include "widgets/kvn_fake_route.h"
#include "widgets/kvn_value_fade.h"

namespace {

using kvn_test::clip_test;

// Checks how a clip's position answers to things other than plain playing: waiting media, a routed
// slider, queued syncs, millisecond setters, pausing and seeks. A test gives the clip fake media
// through start(), changes it by setters, sliders or hand-made notifications, lets time pass with
// frame_after() and reads the getters. The fixture's media and services are shared state, and some
// tests switch them between two frames to see the clock change its source. Settings belong after
// start(), since its frame lets the clip take up the media first.
class ClipClockControls : public clip_test {
protected:
    // With the defaults the media lasts 100 * 40 = 4000 ms and one frame is 0.01 of it. The frame
    // of 0 ms passes without moving the position, so later steps count from 0.
    void start(unsigned frames = 100, float duration = 40.0f, int kind = kvn_media_kind::movie) {
        give_media(frames, duration, kind);
        frame_after(0.0);
    }
};

TEST_F(ClipClockControls, WithoutAFrameReadyThePositionHolds) {
    start();
    media->frame_ready = false;
    frame_after(400.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 0.0);
    media->frame_ready = true;
    // The 400 ms spent waiting are not caught up: the position moves by this frame's 40 ms alone,
    // from 0 to 0.01.
    frame_after(40.0);
    EXPECT_NEAR(clip->get_position(), 0.01, 1e-6);
}

TEST_F(ClipClockControls, ARouteIntoPositionMakesTheClipFollowItsSlider) {
    const kvn_test::fake_route_maker routes;
    start();
    auto* source = new kvn_slider;
    source->store_w(kvn_wptr<kvn_widget>(&clip->position_slider()));
    clip->position_slider().setValue(0.3f);
    // At normal speed 400 ms would add ten frames and end at 0.4. Staying at 0.3 shows that the
    // slider's value replaces the advance while a route leads into it.
    frame_after(400.0);
    EXPECT_NEAR(clip->get_position(), 0.3, 1e-6);
}

TEST_F(ClipClockControls, AQueuedSyncPositionWinsForSynchronizableMedia) {
    start();
    // The queued value is taken as it is, with no advance for the 40 ms on top, hence the exact
    // comparison with 0.75.
    services.queued_sync = 0.75;
    frame_after(40.0);
    EXPECT_DOUBLE_EQ(clip->get_position(), 0.75);
    // Media that cannot be synchronized goes back to its own clock: 0.75 plus one frame of 0.01
    // gives 0.76.
    media->synchronizable = false;
    frame_after(40.0);
    EXPECT_NEAR(clip->get_position(), 0.76, 1e-6);
}

TEST_F(ClipClockControls, KeyFramesAndMillisecondConversions) {
    EXPECT_FLOAT_EQ(clip->get_key_out_frame(), 0.0f);  // no media: 0
    EXPECT_FLOAT_EQ(clip->get_length_ms(), 0.0f);
    start();
    // The two keys convert differently: key out at 1.0 gives the last frame, 99, while key in at
    // 1.0 gives the full count, 100.
    EXPECT_FLOAT_EQ(clip->get_key_out_frame(), 99.0f);
    clip->set_key_in(1.0);
    EXPECT_FLOAT_EQ(clip->get_key_in_frame(), 100.0f);
    clip->set_key_in(0.0);

    EXPECT_NEAR(clip->compute_length_ms(), 4000.0, 1e-3);
    clip->set_position_ms(1000.0);
    EXPECT_NEAR(clip->get_position(), 0.25, 1e-6);
    // 2000 of 4000 ms is 0.5. The position stood at 0.25, before the new key in, and is carried
    // along to it.
    clip->set_key_in_ms(2000.0);
    EXPECT_NEAR(clip->get_key_in(), 0.5, 1e-6);
    EXPECT_NEAR(clip->get_position(), 0.5, 1e-6);
    clip->set_key_out_ms(3000.0);
    EXPECT_NEAR(clip->get_key_out(), 0.75, 1e-6);
    // Counted from the position to key out: (0.75 - 0.5) * 4000 = 1000 ms.
    EXPECT_NEAR(clip->get_remaining_ms(), 1000.0, 1e-2);
    // The length is that of the whole media, not of the key range, divided by the signed speed:
    // 4000 / 2 = 2000, negative when backwards. Speed 0 gives the undivided 4000.
    clip->set_speed(2.0f);
    EXPECT_NEAR(clip->get_length_ms(), 2000.0, 1e-2);
    clip->set_speed(-2.0f);
    EXPECT_NEAR(clip->get_length_ms(), -2000.0, 1e-2);
    clip->set_speed(0.0f);
    EXPECT_NEAR(clip->get_length_ms(), 4000.0, 1e-2);
}

TEST_F(ClipClockControls, KeyOutChangeJumpsBeforeTheNewEnd) {
    // The jump lands 5000 ms before the new key out, at 0.5 - 0.125 = 0.375. The default media of
    // 4000 ms would be too short for that distance.
    start(1000);  // 40 s
    clip->key_out_slider().setValue(0.5f);
    clip->receive_notification(t_widget_notification{4.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_NEAR(clip->get_position(), 0.5 - 5000.0 / 40000.0, 1e-6);
}

TEST_F(ClipClockControls, MediaWithoutFramesHoldsTheClock) {
    struct empty_case {
        unsigned frames;
        float duration;
    };
    // Either zero makes the total length 0 ms, so there is nothing to convert milliseconds
    // against, and the setters below must leave position and keys alone.
    for (const auto& c : {empty_case{0, 40.0f}, empty_case{100, 0.0f}}) {
        SCOPED_TRACE(c.frames);
        start(c.frames, c.duration);
        clip->set_position(0.25);
        frame_after(400.0);
        EXPECT_DOUBLE_EQ(clip->get_position(), 0.25);
        clip->set_position_ms(1000.0);
        clip->set_key_in_ms(1000.0);
        clip->set_key_out_ms(1000.0);
        clip->receive_notification(t_widget_notification{4.0f, 1.0f, 0.0f, 1.0f});
        EXPECT_DOUBLE_EQ(clip->get_position(), 0.25);
        EXPECT_DOUBLE_EQ(clip->get_key_in(), 0.0);
        EXPECT_DOUBLE_EQ(clip->get_key_out(), 1.0);
        // A floating-point 0 / 0 gives NaN instead of stopping the program, so it needs a check of
        // its own.
        EXPECT_FALSE(std::isnan(clip->get_current_frame()));
    }
}

TEST_F(ClipClockControls, PausePlayAndStopRememberTheMode) {
    start();
    // Bounce differs from the loop mode that a first frame sets, so coming back to it proves that
    // the mode was remembered.
    clip->set_play_mode("bounce");
    clip->pause();
    EXPECT_EQ(clip->get_play_mode_name(), "stop");
    EXPECT_FALSE(clip->is_playing());
    clip->play();
    EXPECT_EQ(clip->get_play_mode_name(), "bounce");
    EXPECT_TRUE(clip->is_playing());

    clip->set_stopped(true);
    EXPECT_EQ(clip->get_play_mode_name(), "stop");
    EXPECT_EQ(clip->mode_slider().get_name(), "Mode:stop");
    clip->set_stopped(false);
    EXPECT_EQ(clip->get_play_mode_name(), "bounce");
    EXPECT_EQ(clip->mode_slider().get_name(), "Mode:bounce");
}

TEST_F(ClipClockControls, AnimatedSeeksStartThePositionFade) {
    clip->slider_pos_advance(10, 500, 6);  // no media: only a log line
    EXPECT_FALSE(clip->position_slider().has_value_fade());
    start();
    clip->slider_pos_advance(10, 500, 1);  // kinds 0..2: nothing
    EXPECT_FALSE(clip->position_slider().has_value_fade());
    clip->slider_pos_advance(50, 500, 6);
    // Asserted, so that the next line does not ask for a fade that is not there.
    ASSERT_TRUE(clip->position_slider().has_value_fade());
    EXPECT_TRUE(clip->position_slider().get_value_fade().is_running());
}

TEST_F(ClipClockControls, PrefetchListsTheChunksAhead) {
    struct prefetch_case {
        int kind;
        double at;
        float speed;
        bool answer;
        std::vector<std::int32_t> chunks;
    };
    // A chunk is named by its first frame, the frame rounded down to a multiple of 50: 40 gives 0,
    // 65 gives 50 and 191 gives 150.
    const prefetch_case cases[] = {
        {kvn_media_kind::picture_folder, 0.2, 1.0f, true, {0, 50}},     // frames 40, 65
        {kvn_media_kind::picture_folder, 0.955, 1.0f, true, {150, 0}},  // 191, then wrapped to 17
        {kvn_media_kind::picture_folder, 0.2, 0.0f, true, {0}},         // standing: the current chunk
        {kvn_media_kind::movie, 0.2, 1.0f, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        start(200, 40.0f, c.kind);
        clip->seek(c.at);
        clip->set_speed(c.speed);
        std::vector<std::int32_t> chunks;
        EXPECT_EQ(clip->collect_prefetch_frames(chunks, 2), c.answer);
        EXPECT_EQ(chunks, c.chunks);
    }
}

}  // namespace
