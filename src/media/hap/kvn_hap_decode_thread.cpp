/*
 * Turns queued frame numbers into filled pixel buffers on a thread of its own. start opens the
 * file and launches run, which sleeps on the work semaphore, drains the queue and passes each
 * record through decode. decode finds the frame's packet, has it composed or unpacked into the
 * record's buffer and sets a fence for the thread that will draw it. stop must come before the
 * container is closed, since the running thread reads from it.
 */
#include "media/hap/kvn_hap_decode_thread.h"

#include <GL/glew.h>

#include <exception>
#include <utility>

#include "foundation/report/kvn_report.h"
#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

kvn_hap_decode_thread::kvn_hap_decode_thread(std::string path, kvn_hap_frame_queues& queues, kvn_hap_decode_pool& pool,
                                             std::unique_ptr<kvn_worker_gl_context> context, std::size_t frame_bytes,
                                             std::unique_ptr<kvn_hapq_alpha_composer> composer)
    : path(std::move(path)),
      queues(queues),
      pool(pool),
      context(std::move(context)),
      frame_bytes(frame_bytes),
      composer(std::move(composer)) {}

kvn_hap_decode_thread::~kvn_hap_decode_thread() {
    stop();
    if (container != nullptr) avformat_close_input(&container);
}

// On failure after the file was opened, the container stays open until the destructor closes it.
bool kvn_hap_decode_thread::start(std::string& error) {
    if (!context) {
        error = "no GL context for the decode thread";
        return false;
    }
    if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) != 0) {
        error = "cannot open " + path;
        return false;
    }
    avformat_find_stream_info(container, nullptr);
    video_stream = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video_stream < 0) {
        error = "no video stream in " + path;
        return false;
    }
    thread = std::thread(&kvn_hap_decode_thread::run, this);
    return true;
}

void kvn_hap_decode_thread::notify() { work.release(); }

void kvn_hap_decode_thread::stop() {
    // This makes a second stop, or one without a successful start, do nothing.
    if (!thread.joinable()) return;
    stopping = true;
    // The thread may be asleep in acquire, so the flag alone would not end it. The flag is set
    // first so that the woken thread sees it.
    work.release();
    thread.join();
}

void kvn_hap_decode_thread::run() {
    if (!context->make_current()) {
        KVN_ERROR("The HAP decode thread cannot make its GL context current:\n" + path);
        return;
    }
    // prepare and release of the composer both run between make_current and the context's release,
    // on this thread, because GL calls need a current context.
    composer_broken = composer && !composer->prepare();
    if (composer_broken)
        KVN_ERROR("The HAP decode thread cannot draw Hap Q Alpha frames (incomplete framebuffer):\n" + path);
    while (!stopping.load()) {
        work.acquire();
        // One wake drains all waiting records, so later permits may find the queue empty and
        // merely go round again. The stop flag is read between frames; a frame already begun is
        // finished.
        while (!stopping.load()) {
            kvn_hap_frame_queues::record record = queues.take_next();
            if (!record) break;
            queues.finish(record, decode(*record));
        }
    }
    if (composer) composer->release();
    context->release();
}

bool kvn_hap_decode_thread::read_frame_packet(std::int32_t frame, AVPacket* packet) {
    const AVStream* stream = container->streams[video_stream];
    const AVRational rate = stream->r_frame_rate;
    const AVRational base = stream->time_base;
    // Both numerators are divisors below, so zero must not get through.
    if (rate.num <= 0 || base.num <= 0) return false;
    // Converts a frame number into the stream's time base, in 64 bits from the first product on.
    // Frame 10 at 30000/1001 with a base of 1/30000 gives 10 * 1001 * 30000 / 30000 = 10010.
    const std::int64_t stamp =
        static_cast<std::int64_t>(frame) * rate.den * base.den / (static_cast<std::int64_t>(rate.num) * base.num);
    // AVSEEK_FLAG_ANY lets the seek land on frames not marked as key frames.
    if (av_seek_frame(container, video_stream, stamp, AVSEEK_FLAG_ANY) < 0) return false;
    while (av_read_frame(container, packet) >= 0) {
        // The packet is returned still holding its data, which decode must unref; packets of other
        // streams are dropped here.
        if (packet->stream_index == video_stream) return true;
        av_packet_unref(packet);
    }
    return false;
}

bool kvn_hap_decode_thread::decode(t_hap_decoded_frame& record) {
    if (composer_broken) return false;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return false;
    bool decoded = false;
    if (read_frame_packet(record.frame, packet)) {
        try {
            decoded = composer ? composer->compose(packet->data, static_cast<std::uint32_t>(packet->size), record.pbo)
                               : unpack_into_buffer(*packet, record);
        } catch (const std::exception& e) {
            KVN_INFO(std::string("HAP frame not decoded: ") + e.what());
        }
        if (decoded) {
            // Records are reused, so a fence from the previous frame may still be attached and
            // would leak if overwritten.
            if (record.fence != nullptr) glDeleteSync(record.fence);
            record.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            // The fence must reach the GPU from this context; otherwise another context waiting on
            // it might never see it signalled.
            glFlush();
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return decoded;
}

bool kvn_hap_decode_thread::unpack_into_buffer(const AVPacket& packet, t_hap_decoded_frame& record) {
    bool decoded = false;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, record.pbo);
    // Fresh storage on each frame means the driver need not wait for the GPU to finish reading the
    // buffer's previous contents.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(frame_bytes), nullptr, GL_STREAM_DRAW);
    record.mapped = glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(frame_bytes),
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (record.mapped != nullptr) {
        std::size_t used = 0;
        unsigned int format = 0;
        try {
            decoded = HapDecode(packet.data, static_cast<std::uint32_t>(packet.size), 0,
                                &kvn_hap_decode_pool::hap_decode_chunks_in_pool, &pool, record.mapped, frame_bytes,
                                &used, &format) == hap_result_ok;
        } catch (const std::exception& e) {
            KVN_INFO(std::string("HAP frame not decoded: ") + e.what());
        }
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        record.mapped = nullptr;
    }
    // While a buffer stays bound here, GL takes the pointers of texture uploads as offsets into
    // it.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return decoded;
}
