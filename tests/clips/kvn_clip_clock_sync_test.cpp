// The clip's answers to its media's decoder thread: the audio gain, the
// play position and the jump after a loop wrap, and both asked from a
// second thread while the GUI thread plays and changes layers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "clips/kvn_clip_fixture.h"

namespace {

using kvn_test::clip_test;

// Layer levels by layer; the master output's opacity.
class level_services : public kvn_test::clip_fake_services {
public:
    // Answers the same level whichever layer is asked for, so a test sets one number for all
    // layers.
    double layer_level(const kvn_wptr<kvn_widget>& /*layer*/) override { return level; }
    double master_opacity() override { return master; }
    double level = 1.0;
    double master = 1.0;
};

// Runs the clip on level_services, so that a test can set layer levels and master opacity directly
// and compute the expected gain by hand.
class ClipSync : public clip_test {
protected:
    // The order matters: the base makes the configuration that levels.store points to, and the
    // clip is made anew only after services_in_use has been switched.
    void SetUp() override {
        clip_test::SetUp();
        services_in_use = &levels;
        levels.store = &**cfg;
        clip = make_clip();
    }
    level_services levels;
};

TEST_F(ClipSync, GainFollowsVolumeLayersAndMaster) {
    struct gain_case {
        const char* what;
        float volume;  // in range units 0..2
        bool cascading;
        int layers;
        double layer_level;
        double master;
        bool silent_if_no_layer;
        double gain;
    };
    // Without cascading the layer level is ignored. With it, the volume is multiplied by the lower
    // of layer level and master: 2.0 * min(0.8, 0.5) = 1.0, where a product of all three would
    // give 0.8. With no layer and silence switched off, the master alone counts: 1.5 * 0.7 = 1.05.
    const gain_case cases[] = {
        {"own volume", 1.0f, false, 1, 0.4, 1.0, true, 1.0},
        {"cascading", 1.0f, true, 1, 0.4, 1.0, true, 0.4},
        {"cascading, master lower", 2.0f, true, 2, 0.8, 0.5, true, 1.0},
        {"no layer, silent", 1.0f, true, 0, 1.0, 0.7, true, 0.0},
        {"no layer, not silent", 1.5f, true, 0, 1.0, 0.7, false, 1.05},
        {"layer on no track", 1.0f, true, 1, 0.0, 1.0, true, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (*cfg)->set_bool("/audiomanager/clips/", "silent_if_no_layer", c.silent_if_no_layer);
        give_media();
        levels.level = c.layer_level;
        levels.master = c.master;
        clip->set_cascading(c.cascading);
        clip->audio_fade_slider().set_scaled_value(c.volume, true);
        std::vector<kvn_clip*> layers;
        for (int i = 0; i < c.layers; ++i) {
            layers.push_back(make_clip());
            clip->set_in_layer(layers.back()->self(), true);
        }
        frame_after(0.0);
        EXPECT_NEAR(clip->update_audio_level(), c.gain, 1e-6);
    }
}

TEST_F(ClipSync, PositionAndTheJumpAfterAWrap) {
    // The 5.0 values show which results are written without media: time and jump are, while frame
    // keeps what the caller put in.
    double time = 5.0;
    double jump = 5.0;
    double frame = 5.0;
    clip->get_sync_position(time, jump, frame);  // no media
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(jump, -1.0);
    EXPECT_EQ(frame, 5.0);

    struct jump_case {
        float speed;
        double jump;
    };
    // 100 frames of 40 ms, keys 0.25 .. 0.5.
    for (const auto& c : {jump_case{1.0f, 1000.0}, jump_case{-1.0f, 2000.0}}) {
        SCOPED_TRACE(c.speed);
        give_media(100, 40.0f, kvn_media_kind::picture_folder);
        frame_after(0.0);
        clip->set_key_in(0.25);
        clip->set_key_out(0.5);
        clip->set_speed(c.speed);
        // Two frames are 0.02, so 0.49 passes key out at 0.5 and 0.26 falls below key in at 0.25.
        // The jump goes to the end where playing re-enters: 0.25 * 4000 = 1000 ms forwards, 0.5 *
        // 4000 = 2000 ms backwards.
        clip->set_position(c.speed > 0 ? 0.49 : 0.26);
        frame_after(80.0);  // two frames: over the end
        ASSERT_TRUE(clip->get_wrap_flag());
        clip->get_sync_position(time, jump, frame);
        EXPECT_NEAR(jump, c.jump, 1e-3);
        EXPECT_NEAR(time, 40.0 * 100 * clip->get_position(), 1e-6);
        EXPECT_NEAR(frame, 100 * clip->get_position(), 1e-9);
        // The first call used up the wrap, so this one reports -1, meaning no jump.
        clip->get_sync_position(time, jump, frame);
        EXPECT_EQ(jump, -1.0);  // once only
    }
}

TEST_F(ClipSync, StoppedOneshotJumpsByItsRememberedDirection) {
    give_media(100, 40.0f, kvn_media_kind::picture_folder);
    frame_after(0.0);
    clip->set_play_mode("oneshot");
    frame_after(0.0);
    clip->set_key_in(0.25);
    clip->set_position(0.99);
    frame_after(80.0);
    // At speed 0 the sign of the speed no longer gives a direction, so the jump has to come from
    // the speed remembered by oneshot.
    ASSERT_TRUE(clip->is_speed_zero());
    clip->set_wrap_flag();
    frame_after(0.0);
    double time = 0.0;
    double jump = 0.0;
    double frame = 0.0;
    clip->get_sync_position(time, jump, frame);
    EXPECT_NEAR(jump, 1000.0, 1e-3);  // forwards: key in
}

TEST_F(ClipSync, DecoderThreadReadsWhileTheGuiThreadPlays) {
    give_media(100, 40.0f, kvn_media_kind::picture_folder);
    // The range is ten frames long, so 400 frames of 40 ms wrap about 40 times; the check for more
    // than 30 leaves some room.
    clip->set_key_out(0.1);
    std::atomic<bool> done{false};
    std::atomic<bool> running{false};
    std::atomic<int> jumps{0};
    std::thread decoder([&] {
        running.store(true);
        while (!done.load()) {
            double time = 0.0;
            double jump = 0.0;
            double frame = 0.0;
            clip->get_sync_position(time, jump, frame);
            // A jump of 0 is valid, since key in is 0 here; negative means none.
            if (jump >= 0.0) jumps.fetch_add(1);
            EXPECT_GE(clip->update_audio_level(), 0.0);
        }
    });
    std::vector<kvn_clip*> layers;
    for (int i = 0; i < 8; ++i) layers.push_back(make_clip());
    while (!running.load()) std::this_thread::yield();
    int wraps = 0;
    for (int i = 0; i < 400; ++i) {
        const double before = clip->get_position();
        // Two frames in three put a layer in and the third takes one out. As 8 and 3 share no
        // factor, every layer gets both, so the layers change while the decoder thread computes
        // the gain.
        clip->set_in_layer(layers[i % 8]->self(), i % 3 != 0);
        frame_after(40.0);
        // The clip plays forwards, so a smaller position means a wrap.
        if (clip->get_position() < before) ++wraps;
        // Every wrap reaches the decoder once.
        while (clip->get_wrap_flag()) std::this_thread::yield();
    }
    done.store(true);
    // Joining comes before jumps is read: the decoder clears the flag before it counts, so the
    // last wrap may still be uncounted when the loop ends.
    decoder.join();
    EXPECT_GT(wraps, 30);
    EXPECT_EQ(jumps.load(), wraps);
}

}  // namespace
