// The live capture media over fake devices: what opening writes and picks,
// the duplicate suffix, speed, play modes, running by user count and the
// ring a frame offset widens.
#include <chrono>
#include <thread>

#include "media/live/kvn_live_fixture.h"
#include "media/textures/kvn_ringstreamtexture.h"

using namespace kvn_live_test;
using kvn_dshow::State_Paused;
using kvn_dshow::State_Running;
using kvn_dshow::State_Stopped;

namespace {

// The rows share one config and one device list, but a row opens a media of its own, gone again at
// the end of its pass. Cam Y and Cam N are therefore opened twice, once for either value of
// allow_yuv.
TEST_F(live_test, OpeningWritesTheSettingsAndPicksFormatAndShaderPerCode) {
    const std::string yuyv = frames_file("yuyv.raw", {kvn_fourcc_yuyv, 8, 4, 25}, 2);
    const std::string nv12 = frames_file("nv12.raw", {kvn_fourcc_nv12, 8, 4, 25}, 2);
    const std::string rgb = frames_file("rgb.raw", {kvn_fourcc_bgr32, 8, 4, 25}, 2);
    // Cam Y is listed at 30 frames a second and the other two at 25, so the fps of 30 read back at
    // the end must come from its own entry.
    devices.set(entry("Cam Y", 8, 4, 30, "YUYV", yuyv) + ";" + entry("Cam N", 8, 4, 25, "NV12", nv12) + ";" +
                entry("Cam R", 8, 4, 25, "RGB32", rgb));
    struct row {
        const char* name;
        bool allow_yuv;
        const char* shader;
    };
    const row rows[] = {
        {"Cam Y", true, "sys_YUY2_BGRA"},
        {"Cam N", true, "sys_NV12_BGRA"},
        {"Cam Y", false, "sys_live_remove_alpha"},
        {"Cam N", false, "sys_live_remove_alpha"},
        {"Cam R", true, "sys_live_remove_alpha_flip_vertical"},
    };
    // allow_yuv is written ahead of the opening because the shader is picked there: Cam Y gets
    // sys_YUY2_BGRA with true and sys_live_remove_alpha with false.
    for (const row& r : rows) {
        (*config)->set_bool("/media/live", "allow_yuv", r.allow_yuv);
        bool opened = false;
        auto media = open_live(r.name, opened);
        ASSERT_TRUE(opened) << r.name << ": " << media->error_text;
        EXPECT_EQ(media->get_shader_name(), r.shader) << r.name << " allow_yuv " << r.allow_yuv;
        EXPECT_EQ(media->get_media_kind(), kvn_media_kind::live);
        EXPECT_EQ(media->get_width(), 8);
        EXPECT_EQ(media->get_height(), 4);
        // The count is 50 at 30 fps as at 25, so it follows neither the frame rate nor the two
        // frames in the file.
        EXPECT_EQ(media->get_frame_count(), 50u);
        EXPECT_TRUE(media->needs_conversion_shader());
        // Opening leaves the graph paused without a sample delivered; running it takes a user
        // count or a speed.
        EXPECT_EQ(media->graph_state(), State_Paused);
        EXPECT_EQ(media->get_sample_count(), 0);
    }
    // The fallbacks passed below, an empty string and 0, differ from the expected values, so a key
    // that opening did not write fails the check.
    const std::string section = "/media/live/Cam_Y";
    EXPECT_EQ((*config)->get_string(section, "friendly_name", ""), "Cam_Y");
    EXPECT_EQ((*config)->get_int(section, "size_w", 0), 8);
    EXPECT_EQ((*config)->get_int(section, "size_h", 0), 4);
    EXPECT_EQ((*config)->get_int(section, "fps", 0), 30);
}

// Both devices carry the same name and differ in width, so the width tells which one was bound: 4
// is the first, 6 the second. The plain name and the suffix |0 reach the same device but keep
// separate settings sections.
TEST_F(live_test, TheDuplicateSuffixChoosesTheDeviceAndItsSection) {
    const std::string small = frames_file("small.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    const std::string large = frames_file("large.raw", {kvn_fourcc_yuyv, 6, 2, 25}, 1);
    devices.set(entry("USB Video", 4, 2, 25, "YUYV", small) + ";" + entry("USB Video", 6, 2, 25, "YUYV", large));
    struct row {
        const char* name;
        int width;
        const char* section;
    };
    for (const row& r : {row{"USB Video", 4, "/media/live/USB_Video"}, row{"USB Video|0", 4, "/media/live/USB_Video_0"},
                         row{"USB Video|1", 6, "/media/live/USB_Video_1"}}) {
        bool opened = false;
        auto media = open_live(r.name, opened);
        ASSERT_TRUE(opened) << r.name;
        EXPECT_EQ(media->get_width(), r.width) << r.name;
        EXPECT_EQ(media->get_settings_path(), r.section);
        EXPECT_EQ(media->get_device_name(), "USB Video");
        EXPECT_EQ((*config)->get_int(r.section, "size_w", 0), r.width);
    }
    // Two devices have this name, at indexes 0 and 1, so index 2 finds nothing to bind.
    bool opened = true;
    auto third = open_live("USB Video|2", opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(third->error_text, "cannot find media");
}

TEST_F(live_test, FailedOpensLeaveAnErrorTextAndNoStreamingDevice) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    devices.set(entry("SampleGrabber", 4, 2, 25, "YUYV", file));
    bool opened = true;
    auto absent = open_live("Not Here", opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(absent->error_text, "cannot find media");
    // A device that takes the grabber's name leaves the renderer without a
    // connection.
    auto clashing = open_live("SampleGrabber", opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(clashing->error_text, "cannot get VIDEOINFOHEADER ");
    EXPECT_EQ(clashing->get_ring(), nullptr);
    // A user count must not start a media that failed to open: its graph stays stopped, where a
    // good opening would have left it paused.
    clashing->on_user_count_changed(1);
    EXPECT_EQ(clashing->graph_state(), State_Stopped);
    auto ndi = open_live("NDI:Studio", opened);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(ndi->error_text.empty());
}

TEST_F(live_test, RunsWhileClipsDrawItAndStopsWithTheLastAndSnapsTheSpeed) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 200}, 3);
    devices.set(entry("Cam", 4, 2, 200, "YUYV", file));
    (*config)->set_bool("/media/live", "allow_yuv", true);
    bool opened = false;
    auto media = open_live("Cam", opened);
    ASSERT_TRUE(opened);
    // The argument is the new total of users, not a change to it.
    media->on_user_count_changed(2);
    EXPECT_EQ(media->get_user_count(), 2);
    EXPECT_EQ(media->graph_state(), State_Running);
    // The deadline turns a device that delivers nothing into a failed assertion instead of a test
    // that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (media->get_sample_count() < 3) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    media->on_user_count_changed(0);
    EXPECT_EQ(media->graph_state(), State_Stopped);
    const int stopped_at = media->get_sample_count();
    // At 200 frames a second a sample is due about every 5 ms, so a device still streaming would
    // deliver around six during this sleep and change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(media->get_sample_count(), stopped_at);

    float lowest = -1, highest = -1;
    media->get_speed_range(lowest, highest);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 1.0f);
    // The speed is passed by reference and comes back snapped to an end of the range: 0.4 becomes
    // 0 and pauses the graph, 0.6 becomes 1 and runs it. The user count is still 0 here, so the
    // speed alone moves the graph out of its stopped state.
    double speed = 0.4;
    media->set_speed({}, speed);
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(media->graph_state(), State_Paused);
    speed = 0.6;
    media->set_speed({}, speed);
    EXPECT_EQ(speed, 1.0);
    EXPECT_EQ(media->graph_state(), State_Running);
}

TEST_F(live_test, PlaysInLoopOrStopOnly) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    devices.set(entry("Cam", 4, 2, 25, "YUYV", file));
    bool opened = false;
    auto media = open_live("Cam", opened);
    // supports_play_mode is given the string translate() returns, not the key written here.
    for (const char* mode : {"oneshot", "bounce", "jitter", "random", "stop###end"})
        EXPECT_FALSE(media->supports_play_mode(translate(mode))) << mode;
    for (const char* mode : {"loop", "stop"}) EXPECT_TRUE(media->supports_play_mode(translate(mode))) << mode;
}

// No user count is set in this test, so the graph stays paused and the placeholder textures are
// what the loads return.
TEST_F(live_test, AFrameOffsetWidensTheRingAndShowsAnOlderSample) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_bgr32, 2, 2, 200}, 20);
    devices.set(entry("Cam", 2, 2, 200, "RGB32", file));
    bool opened = false;
    auto media = open_live("Cam", opened);
    ASSERT_TRUE(opened);
    // Before the first sample: transparent with an offset, black without
    // one (below); clips at -10 and 0 share one ring of 11 textures.
    unsigned texture = 0;
    media->loadFrameIntoTexture(texture, {}, -10);
    EXPECT_EQ(texture, transparent_texture());
    media->loadFrameIntoTexture(texture, {}, 0);
    // Offset -10 needs the newest sample and the ten before it, hence 11. The later load at offset
    // 0 does not shrink the ring again.
    EXPECT_EQ(media->get_ring()->get_ring_size(), 11u);
    // A second media on the same device has a ring of its own, and with offset 0 alone that ring
    // holds a single texture.
    bool other_opened = false;
    auto other = open_live("Cam", other_opened);
    ASSERT_TRUE(other_opened);
    other->loadFrameIntoTexture(texture, {}, 0);
    EXPECT_EQ(texture, blacktex());
    EXPECT_EQ(other->get_ring()->get_ring_size(), 1u);
}

}  // namespace

namespace {

TEST_F(live_test, WithoutAnOffsetEachFrameFillsTheTextureOfTheOneItReplaces) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_bgr32, 2, 2, 200}, 20);
    devices.set(entry("Cam", 2, 2, 200, "RGB32", file));
    bool opened = false;
    auto media = open_live("Cam", opened);
    ASSERT_TRUE(opened);
    media->on_user_count_changed(1);
    std::vector<unsigned> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown.size() < 3) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // The count is read before the load, so a sample that arrives during the load already ends
        // the wait below.
        const int before = media->get_sample_count();
        unsigned texture = 0;
        media->loadFrameIntoTexture(texture, {}, 0);
        // Loads from before the first sample, and those that still return a placeholder, are left
        // out; three real textures are needed for the comparison.
        if (before > 0 && texture != blacktex() && texture != transparent_texture()) shown.push_back(texture);
        while (media->get_sample_count() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    // The device is stopped before the ring is examined. With a ring of one, later samples reuse
    // the first texture id, and the table holds a single entry.
    media->on_user_count_changed(0);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_EQ(media->get_ring()->copy_table().size(), 1u);
}

}  // namespace
