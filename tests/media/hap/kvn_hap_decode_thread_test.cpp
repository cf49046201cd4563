// The decode thread of a HAP movie on its own GL context: queued frames
// arrive fenced in their pixel buffers holding the frame's blocks; frames
// that do not decode are never ready.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_decode_thread.h"
#include "media/hap/kvn_hap_frame.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

// Writes six 64x48 frames of four chunks each. Several chunks per frame are what makes the decode
// thread hand work to its pool.
void hapt_thread_make(const fs::path& folder) {
    kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=64x48:rate=25", "-frames:v", "6", "-c:v", "hap", "-chunks", "4",
                                  (folder / "hap1.mov").string()});
}

// The statics are set on the first call, so one process asks for the movie once.
const fs::path& hapt_thread_movie() {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_hap_thread_media_v1", "hap1.mov", hapt_thread_make);
    static const fs::path movie = folder / "hap1.mov";
    return movie;
}

// Unpacks the chunks one by one on the calling thread, so the expected blocks do not depend on the
// pool under test.
void hapt_thread_serial(hap_chunk_function function, void* chunks, unsigned int count, void*) {
    for (unsigned int i = 0; i < count; ++i) function(chunks, i);
}

// Every frame's blocks, read in order.
std::vector<std::vector<std::uint8_t>> hapt_thread_blocks(const std::string& movie) {
    std::vector<std::vector<std::uint8_t>> out;
    AVFormatContext* context = nullptr;
    // A movie that cannot be opened gives an empty list, which the test's check for 6 frames
    // catches.
    if (avformat_open_input(&context, movie.c_str(), nullptr, nullptr) != 0) return out;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        // DXT1 takes 8 bytes per 4x4 block: 16 * 12 blocks make 1536 bytes.
        std::vector<std::uint8_t> blocks(64 * 48 / 2);
        std::size_t used = 0;
        unsigned int format = 0;
        EXPECT_EQ(HapDecode(packet->data, std::uint32_t(packet->size), 0, &hapt_thread_serial, nullptr, blocks.data(),
                            blocks.size(), &used, &format),
                  hap_result_ok);
        out.push_back(blocks);
        // The packet is reused, so its data is released before the next read fills it.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return out;
}

}  // namespace

TEST(HapDecodeThread, QueuedFramesArriveFencedInTheirPixelBuffers) {
    ASSERT_TRUE(kvn_test::require_gui());
    kvn_test::gl_window window(16, 16);
    ASSERT_TRUE(window.ok());
    const std::vector<std::vector<std::uint8_t>> expected = hapt_thread_blocks(hapt_thread_movie().string());
    ASSERT_EQ(expected.size(), 6u);
    const std::size_t frame_bytes = 64 * 48 / 2;  // DXT1
    std::vector<GLuint> buffers;
    // The queues call this whenever they need a new record. It creates GL objects, so it needs a
    // current context, and it notes each buffer name for deletion at the end.
    kvn_hap_frame_queues queues([&buffers, frame_bytes] {
        auto r = std::make_shared<t_hap_decoded_frame>();
        glGenBuffers(1, &r->pbo);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, r->pbo);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(frame_bytes), nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Starting at 0 makes an acquire block until there has been a release.
        r->ready = std::make_shared<std::counting_semaphore<>>(0);
        buffers.push_back(r->pbo);
        return r;
    });
    kvn_hap_decode_pool pool([] { return 2; });
    std::string error;
    // Buffers and fences are visible across sharing contexts, so the window's context must be
    // current by now.
    auto context = kvn_worker_gl_context::share_current(error);
    ASSERT_NE(context, nullptr) << error;
    kvn_hap_decode_thread thread(hapt_thread_movie().string(), queues, pool, std::move(context), frame_bytes);
    ASSERT_TRUE(thread.start(error)) << error;
    // The order wraps from the last frame, 5, to frame 0, so the thread also has to go back in the
    // file.
    ASSERT_TRUE(queues.schedule({4, 5, 0, 1}));
    thread.notify();
    for (unsigned frame : {4u, 5u, 0u, 1u}) {
        kvn_hap_frame_queues::record r = queues.wait_decoded(frame, std::chrono::seconds(20));
        ASSERT_TRUE(r) << "frame " << frame;
        ASSERT_NE(r->fence, nullptr);
        // Makes this context's later commands wait for the fence, so the read below sees the
        // finished upload. The flags must be 0 and the timeout GL_TIMEOUT_IGNORED.
        glWaitSync(r->fence, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(r->fence);
        // Keeps the record from holding on to a deleted sync object.
        r->fence = nullptr;
        std::vector<std::uint8_t> got(frame_bytes);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, r->pbo);
        glGetBufferSubData(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(frame_bytes), got.data());
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        EXPECT_EQ(got, expected[frame]) << "frame " << frame;
    }
    // A frame past the movie's end does not decode: it goes back to the spares.
    ASSERT_EQ(queues.spare_count(), 0u);
    // The four finished frames stay in the list and so stay ready. With no spare left, frame 40
    // needs a fifth record, which becomes the one spare after the failure.
    queues.schedule({4, 5, 0, 1, 40});
    thread.notify();
    EXPECT_FALSE(queues.wait_decoded(40, std::chrono::seconds(20)));
    EXPECT_EQ(queues.ready_frames(), (std::vector<unsigned>{0, 1, 4, 5}));
    EXPECT_EQ(queues.spare_count(), 1u);
    // The thread stops before the buffers it fills are deleted.
    thread.stop();
    for (GLuint b : buffers) glDeleteBuffers(1, &b);
}
