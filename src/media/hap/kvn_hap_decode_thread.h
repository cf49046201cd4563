#pragma once
// The decode thread of one HAP movie: with a GL context of its own current,
// it takes queued frame records, reads each frame's packet from its own
// opening of the file, unpacks texture 0 into the record's pixel buffer,
// fences it and hands the record back. A frame that does not decode goes back
// to the spares and is never marked ready. Hap Q Alpha frames are composed
// into an RGBA picture on the way (kvn_hapq_alpha_composer).

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include "media/hap/kvn_hap_frame_queues.h"
#include "media/hap/kvn_hapq_alpha_composer.h"
#include "platform/display/kvn_worker_gl_context.h"

class kvn_hap_decode_pool;
struct AVFormatContext;
struct AVPacket;

class kvn_hap_decode_thread {
public:
    // `frame_bytes`: the pixel buffers' size, the texture's block bytes.
    // With a composer, frames are Hap Q Alpha and the pixel buffers take
    // their RGBA pictures.
    kvn_hap_decode_thread(std::string path, kvn_hap_frame_queues& queues, kvn_hap_decode_pool& pool,
                          std::unique_ptr<kvn_worker_gl_context> context, std::size_t frame_bytes,
                          std::unique_ptr<kvn_hapq_alpha_composer> composer = nullptr);
    ~kvn_hap_decode_thread();
    kvn_hap_decode_thread(const kvn_hap_decode_thread&) = delete;
    kvn_hap_decode_thread& operator=(const kvn_hap_decode_thread&) = delete;

    // Opens the file and starts the thread; false with a reason in `error`.
    bool start(std::string& error);
    // Frames wait in the queues.
    void notify();
    // Stops and joins the thread (also done by the destructor).
    void stop();

private:
    void run();
    bool decode(t_hap_decoded_frame& record);
    bool unpack_into_buffer(const AVPacket& packet, t_hap_decoded_frame& record);
    bool read_frame_packet(std::int32_t frame, AVPacket* packet);

    std::string path;
    kvn_hap_frame_queues& queues;
    kvn_hap_decode_pool& pool;
    std::unique_ptr<kvn_worker_gl_context> context;
    std::size_t frame_bytes;
    std::unique_ptr<kvn_hapq_alpha_composer> composer;
    // The composer could not be prepared: no frame decodes.
    bool composer_broken = false;
    AVFormatContext* container = nullptr;
    int video_stream = -1;
    std::counting_semaphore<> work{0};
    std::atomic<bool> stopping{false};
    std::thread thread;
};
