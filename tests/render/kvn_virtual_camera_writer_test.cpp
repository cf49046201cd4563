// The master output's camera writer: the block it makes, the frame it
// writes there (scaled, one frame late, bottom row first, the composed or
// the mapped output), and what it does when the camera is kept internal,
// the size is unset, the block is another size, a reader keeps the lock or
// the block cannot be opened. Readers are forked processes using the
// platform's block class.
#include <GL/glew.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_camera_filter_registration.h"
#include "platform/kvn_registry_config.h"
#include "platform/kvn_shared_frame_buffer.h"
#include "render/kvn_camera_frame_sink.h"
#include "render/kvn_render_services.h"
#include "render/kvn_virtual_camera_writer.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_child_process.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"

namespace {

namespace fs = std::filesystem;

// Sends textures through the camera writer on a real GL window and checks the bytes that arrive in
// its shared memory block. A test stores a camera size if it needs one, opens the writer on a
// block name of its own, sends frames and reads the payload through a forked process or a second
// handle. The size has to be stored before the writer is made. The readback is one frame late, so
// a picture is sent at least twice before it is looked for. These services supply the config and
// the keystone choice, and both can be changed while the writer is open.
struct camera_services : kvn_render_services {
    kvn_effect_renderer* effect_renderer() override { return nullptr; }
    kvn_effect_library* effect_library() override { return nullptr; }
    bool is_record_before_keystone() override { return before_keystone; }
    bool render_keystone_output(GLuint) override { return false; }
    void open_virtual_camera_memory(kvn_camera_frame_sink&) override {}
    void set_capture_menu_state(bool) override {}
    bool is_realtime_clock() override { return true; }
    std::pair<int, int> render_size() override { return {0, 0}; }
    kvn_audio_output_devices* audio_output() override { return nullptr; }
    kvn_config& config() override { return *store; }
    kvn_widgetregistry* registry() override { return nullptr; }
    bool before_keystone = true;
    kvn_test::scratch_config store;
};

class VirtualCameraWriter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context";
        reset_error_session();
        // The process id and the test name keep parallel runs and neighbouring tests off the same
        // block.
        name = "kvn_test_camera_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An existing block keeps its size when the writer opens it, so one left under this name
        // would spoil the size checks.
        SharedFrameBuffer::Remove(name);
        // Points into the services member, so it stays valid as long as the fixture does.
        cfg = &services.store;
        (*cfg)->set(kvn_settings::media_virtual_pure_internal, false);
    }
    // The writer goes first, while the GL window still exists and before the name of its block is
    // removed. The GL error is asked for last, so that an error raised during the clean-up fails
    // the test too.
    void TearDown() override {
        writer.reset();
        for (GLuint t : textures) glDeleteTextures(1, &t);
        SharedFrameBuffer::Remove(name);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Has to run before open_writer. Tests that skip it get the 320 by 240 camera, and a width of
    // 0 counts as no size at all.
    void store_size(int width, int height) {
        kvn_test::write_file(kvn_registry_config::user_file(), "[media/virtual]\nwidth=" + std::to_string(width) +
                                                                   "\nheight=" + std::to_string(height) + "\n");
    }
    // Makes the writer without a frame sink; the sink test builds its own. The default block name
    // is never opened here, so a camera in use on the machine is not touched.
    kvn_virtual_camera_writer& open_writer() {
        writer = std::make_unique<kvn_virtual_camera_writer>(services);
        writer->open(name);
        return *writer;
    }
    // A width x height texture of BGRA texels, bottom row first.
    GLuint texture(int width, int height, const std::vector<std::uint8_t>& bgra) {
        GLuint made = 0;
        glGenTextures(1, &made);
        glBindTexture(GL_TEXTURE_2D, made);
        // The default minifying filter needs mipmaps. With level 0 alone the texture would be
        // incomplete and would not give its colours when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Remembered so that TearDown can delete it; callers do not own the name they get.
        textures.push_back(made);
        return made;
    }
    // The colour arguments come in the byte order of the texels, blue first, so solid(64, 36, 0,
    // 0, 255) is red.
    GLuint solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::vector<std::uint8_t> texels;
        for (int i = 0; i < width * height; ++i) texels.insert(texels.end(), {b, g, r, 255});
        return texture(width, height, texels);
    }
    // Red rises from left to right, green from the bottom row to the top.
    GLuint gradient(int width, int height) {
        // Both sides must be at least 2, because the ramps divide by width - 1 and height - 1 to
        // reach exactly 255 at the last column and row. Blue stays at 0x40, which tells a copied
        // black corner from an empty block.
        std::vector<std::uint8_t> texels;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                texels.insert(texels.end(), {0x40, static_cast<std::uint8_t>(row * 255 / (height - 1)),
                                             static_cast<std::uint8_t>(x * 255 / (width - 1)), 255});
            }
        }
        return texture(width, height, texels);
    }
    // A mapped_texture of 0 means that the test has no mapped output to offer.
    void send(GLuint final_texture, GLuint mapped_texture, int width, int height) {
        writer->send_frame({final_texture, mapped_texture, width, height, 0});
    }
    // The payload as a forked reader copies it through the block class
    // (empty when the reader fails), with the reader's payload size.
    std::vector<std::uint8_t> read_by_other_process(std::int64_t* payload_size = nullptr) {
        // The child shares no memory with the test after the fork, so it hands the payload over in
        // a file. Its exit codes tell the failed step: 10 for opening, 11 for a block that was not
        // there, 12 for the lock.
        const fs::path dump = fs::temp_directory_path() / (name + ".dump");
        const std::string block_name = name;
        kvn_test::child_process reader([&](const kvn_test::child_process::channel&) {
            SharedFrameBuffer block;
            // Asks for 16 bytes only; the block exists already, and PayloadSize then gives the
            // size its maker chose.
            if (!block.Open(block_name, 16, 2000)) return 10;
            // Without this check a reader that had just created the block itself would pass off
            // its own empty memory as the writer's frame.
            if (!block.Existed()) return 11;
            const std::uint8_t* data = block.Lock();
            if (!data) return 12;
            std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(block.PayloadSize()));
            // Unlocked before the file is written, so the lock is held just for the copy.
            block.Unlock();
            kvn_test::write_file(dump, bytes);
            return 0;
        });
        // Waits for the child to end, so the dump is complete before it is read. A failure is
        // noted but the test goes on with an empty frame, which camera_pixel_near reports as
        // outside.
        EXPECT_EQ(reader.finish(), 0);
        const std::string bytes = kvn_test::read_file(dump);
        fs::remove(dump);
        if (payload_size) *payload_size = static_cast<std::int64_t>(bytes.size());
        return {bytes.begin(), bytes.end()};
    }
    bool logged(const std::string& text) const {
        for (const kvn_test::log_record& record : log.records()) {
            if (record.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the window with its GL context and the services
    // outlive the writer that uses them.
    kvn_test::gl_window window{64, 64};
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    kvn_test::scratch_config* cfg = nullptr;
    camera_services services;
    std::unique_ptr<kvn_virtual_camera_writer> writer;
    std::vector<GLuint> textures;
    std::string name;
};

::testing::AssertionResult camera_pixel_near(const std::vector<std::uint8_t>& frame, int width, int x, int row,
                                             std::array<int, 3> bgr, int tolerance) {
    // Four bytes a pixel, rows counted from the bottom. The last pixel of a 320 by 240 frame, x
    // 319 in row 239, starts at byte 307196, and its alpha is the last of the 307200 bytes. Alpha
    // is not compared.
    const std::size_t at = static_cast<std::size_t>((row * width + x) * 4);
    if (at + 3 >= frame.size()) return ::testing::AssertionFailure() << "outside the frame";
    for (int c = 0; c < 3; ++c) {
        if (std::abs(frame[at + static_cast<std::size_t>(c)] - bgr[static_cast<std::size_t>(c)]) > tolerance)
            return ::testing::AssertionFailure()
                   << "at x " << x << " row " << row << " got " << int(frame[at]) << "," << int(frame[at + 1]) << ","
                   << int(frame[at + 2]) << " want " << bgr[0] << "," << bgr[1] << "," << bgr[2] << " (tolerance "
                   << tolerance << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(VirtualCameraWriter, TheBlockIsNamedAfterTheFilterAndSizedFromTheSettings) {
    EXPECT_EQ(kvn_virtual_camera_writer::default_block_name(), "{82307015-D903-4C42-8DD9-82E4C4C66A77}");
    EXPECT_EQ(kvn_virtual_camera_writer::default_block_name(), std::string(kvn_camera_filter::class_id));
    open_writer();
    // 320 * 240 * 4 gives the payload of 307200 bytes. The file is 1024 bytes larger, which is the
    // room for the header before the payload.
    EXPECT_EQ(writer->camera_size(), std::make_pair(320, 240));
    EXPECT_EQ(writer->memory().PayloadSize(), 307200);
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 308224);
    // Only the user who runs the program may read or write the block.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::int64_t payload = 0;
    const auto frame = read_by_other_process(&payload);
    EXPECT_EQ(payload, 307200) << "the reader adopts the writer's header";
}

// The 16:9 picture fills the 4:3 camera without bars, so its corners land in the corners of the
// frame. The centre at x 160 and row 120 is halfway along both ramps, hence 128 for green and red.
TEST_F(VirtualCameraWriter, AFullHdGradientIsSqueezedToTheCameraBottomRowFirstOneFrameLate) {
    open_writer();
    const GLuint picture = gradient(1920, 1080);
    send(picture, 0, 1920, 1080);
    const auto first = read_by_other_process();
    ASSERT_EQ(first.size(), 307200u);
    // Tolerance 0: the block is still untouched, because the first send has no earlier frame to
    // deliver.
    EXPECT_TRUE(camera_pixel_near(first, 320, 160, 120, {0, 0, 0}, 0)) << "the first frame delivers the one before";
    send(picture, 0, 1920, 1080);
    const auto frame = read_by_other_process();
    ASSERT_EQ(frame.size(), 307200u);
    EXPECT_TRUE(camera_pixel_near(frame, 320, 0, 0, {0x40, 0, 0}, 3)) << "bottom left first";
    EXPECT_TRUE(camera_pixel_near(frame, 320, 319, 0, {0x40, 0, 255}, 3));
    EXPECT_TRUE(camera_pixel_near(frame, 320, 0, 239, {0x40, 255, 0}, 3)) << "the top row last";
    EXPECT_TRUE(camera_pixel_near(frame, 320, 160, 120, {0x40, 128, 128}, 3));
}

TEST_F(VirtualCameraWriter, TheComposedOrTheMappedOutputAsRecordBeforeKeystoneSays) {
    open_writer();
    const GLuint composed = solid(64, 36, 0, 0, 255);
    const GLuint mapped = solid(64, 36, 0, 255, 0);
    // One writer serves both turns, so the choice has to be asked for again after the opening. The
    // first send of the second turn still delivers the composed frame from the turn before; the
    // second send brings the mapped one.
    for (const bool before : {true, false}) {
        services.before_keystone = before;
        send(composed, mapped, 64, 36);
        send(composed, mapped, 64, 36);
        const auto frame = read_by_other_process();
        EXPECT_TRUE(camera_pixel_near(frame, 320, 100, 100, before ? std::array{0, 0, 255} : std::array{0, 255, 0}, 1))
            << (before ? "composed" : "mapped");
    }
}

// What the master output's recorder is handed.
struct counted_frames : kvn_camera_frame_sink {
    void feed_recorder(const std::uint8_t* pixels, std::size_t bytes, int width, int height) override {
        ++count;
        last_bytes = bytes;
        last_size = {width, height};
        // Copies the bytes instead of keeping the pointer, so the check does not depend on how
        // long the writer keeps its buffer.
        first_pixel.assign(pixels, pixels + 4);
    }
    int count = 0;
    std::size_t last_bytes = 0;
    std::pair<int, int> last_size;
    std::vector<std::uint8_t> first_pixel;
};

TEST_F(VirtualCameraWriter, EveryCopiedFrameGoesWholeToTheFrameSink) {
    // The block a reader made is smaller than the camera: the sink still
    // gets the whole frame of the camera's size.
    SharedFrameBuffer reader;
    // The block has 1024 bytes while a 40 by 20 frame needs 3200, so a sink fed from the clipped
    // copy would get too few.
    ASSERT_TRUE(reader.Open(name, 16 * 16 * 4, 1000));
    store_size(40, 20);
    counted_frames frames;
    writer = std::make_unique<kvn_virtual_camera_writer>(services, &frames);
    writer->open(name);
    const GLuint picture = solid(32, 32, 30, 60, 90);
    for (int i = 0; i < 3; ++i) send(picture, picture, 32, 32);
    // One frame a copy (the readback is one frame late).
    EXPECT_GE(frames.count, 2);
    EXPECT_EQ(frames.last_size, std::make_pair(40, 20));
    EXPECT_EQ(frames.last_bytes, 40u * 20u * 4u);
    ASSERT_EQ(frames.first_pixel.size(), 4u);
    EXPECT_NEAR(frames.first_pixel[0], 30, 1);
    EXPECT_NEAR(frames.first_pixel[1], 60, 1);
    EXPECT_NEAR(frames.first_pixel[2], 90, 1);
    // A camera kept internal reads nothing back and hands nothing on.
    (*cfg)->set(kvn_settings::media_virtual_pure_internal, true);
    // Taken after the setting is changed and before the next send, so a frame handed on by that
    // send would show as a higher count.
    const int handed = frames.count;
    send(picture, picture, 32, 32);
    EXPECT_EQ(frames.count, handed);
}

TEST_F(VirtualCameraWriter, AnInternalCameraCopiesNothing) {
    open_writer();
    (*cfg)->set(kvn_settings::media_virtual_pure_internal, true);
    const GLuint picture = solid(32, 32, 9, 9, 9);
    // More sends than the one frame of delay, so a copy would have reached the block by now.
    for (int i = 0; i < 3; ++i) send(picture, picture, 32, 32);
    const auto frame = read_by_other_process();
    EXPECT_TRUE(camera_pixel_near(frame, 320, 10, 10, {0, 0, 0}, 0));
}

TEST_F(VirtualCameraWriter, AnUnsetSizeMakesTheLargeBlockAndCopiesNothing) {
    // One missing side is enough to make the size unset; the height of 240 is not used.
    store_size(0, 240);
    open_writer();
    EXPECT_EQ(writer->camera_size(), std::make_pair(4096, 4096));
    // 4096 * 4096 * 4 bytes.
    EXPECT_EQ(writer->memory().PayloadSize(), 67108864);
    const GLuint picture = solid(32, 32, 9, 9, 9);
    for (int i = 0; i < 3; ++i) send(picture, picture, 32, 32);
    std::int64_t payload = 0;
    const auto frame = read_by_other_process(&payload);
    EXPECT_EQ(payload, 67108864);
    // The colour bytes of the picture are all 9, so a single 9 anywhere in the payload would
    // reveal a copy.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 9), 0);
}

TEST_F(VirtualCameraWriter, ABlockOfAnotherSizeKeepsItsSizeAndCopiesAreClipped) {
    // A reader that made the block for 16 x 16 pixels before the program.
    SharedFrameBuffer reader;
    ASSERT_TRUE(reader.Open(name, 16 * 16 * 4, 1000));
    open_writer();
    // The reader's 16 * 16 * 4 bytes stay, not the 307200 the camera would need.
    EXPECT_EQ(writer->memory().PayloadSize(), 1024);
    const GLuint picture = gradient(640, 480);
    send(picture, 0, 640, 480);
    send(picture, 0, 640, 480);
    const std::uint8_t* data = reader.Lock();
    ASSERT_NE(data, nullptr);
    const std::vector<std::uint8_t> frame(data, data + 1024);
    reader.Unlock();
    EXPECT_TRUE(camera_pixel_near(frame, 320, 0, 0, {0x40, 0, 0}, 3));
    // The rows in the block are still 320 pixels wide, so 1024 bytes hold 256 pixels of the bottom
    // row. Red at x 255 is 255 * 255 / 319, about 204.
    EXPECT_TRUE(camera_pixel_near(frame, 320, 255, 0, {0x40, 0, 204}, 3)) << "the first 256 pixels of the bottom row";
}

TEST_F(VirtualCameraWriter, AReaderHoldingTheLockCostsOneFrameAndTheNextTriesAgain) {
    open_writer();
    const std::string block_name = name;
    // The child signals once it holds the lock and keeps it until go_on, so the send in between is
    // sure to meet a locked block.
    kvn_test::child_process holder([&](const kvn_test::child_process::channel& parent) {
        SharedFrameBuffer block;
        if (!block.Open(block_name, 16, 2000) || !block.Lock()) return 10;
        parent.signal();
        parent.wait();
        block.Unlock();
        return 0;
    });
    ASSERT_TRUE(holder.wait_signal());
    const GLuint picture = solid(32, 32, 0, 0, 200);
    send(picture, 0, 32, 32);
    EXPECT_TRUE(logged(kvn_virtual_camera_writer::lock_failed_message));
    holder.go_on();
    EXPECT_EQ(holder.finish(), 0);
    // This send delivers the picture read back from the first one: the failed lock cost the copy,
    // not the readback.
    send(picture, 0, 32, 32);
    const auto frame = read_by_other_process();
    EXPECT_TRUE(camera_pixel_near(frame, 320, 5, 5, {0, 0, 200}, 1));
}

TEST_F(VirtualCameraWriter, ABlockThatCannotBeOpenedIsReportedAndTheOutputWorksOn) {
    // A block in use whose header claims nothing.
    const int holder = shm_open(("/" + name).c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(holder, 0);
    // The file grows with zero bytes, so the place of the header holds no valid claim.
    ASSERT_EQ(ftruncate(holder, 4096), 0);
    // The shared lock is what marks the block as in use. It lasts until the descriptor is closed
    // at the end of the test, so the writer cannot take the block over in between.
    flock(holder, LOCK_SH);
    open_writer();
    EXPECT_FALSE(writer->memory().IsOpen());
    EXPECT_TRUE(logged(kvn_virtual_camera_writer::open_failed_message));
    const GLuint picture = solid(32, 32, 1, 2, 3);
    // Sending without an open block has to come back with a log line, so that the master output
    // can go on drawing.
    send(picture, 0, 32, 32);
    EXPECT_TRUE(logged(kvn_virtual_camera_writer::lock_failed_message));
    close(holder);
}

}  // namespace
