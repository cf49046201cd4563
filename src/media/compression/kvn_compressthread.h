// kvn_compressthread: builds the frame cache files of picture folders in
// the background. Chunks are queued per media; the thread takes one chunk
// at a time (media in key order, suspended media skipped), loads a valid
// file when there is one, and otherwise packs every frame of the chunk
// (DXT5 blocks, or BGRA pixels for media stored without DXT) into an LZ4
// slice stream written as the next record. A file is written under a
// temporary name and renamed over the old one only when complete, so a
// file a reader has mapped is never rewritten.
//
// Threads: queue_chunk, remove_media and toggle_suspended run on the GUI
// thread; the work map is guarded by the thread's lock. start and
// stop_and_wait on the thread that owns the object; the worker is joined
// before the object dies.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "media/cache/kvn_cache_thread_base.h"
#include "media/cache/kvn_media_cache_thread.h"
#include "media/compression/kvn_compressthread_links.h"

class kvn_cachedmediaframe;

class kvn_compressthread : public kvn_cache_thread_base<kvn_compression_thread> {
public:
    explicit kvn_compressthread(kvn_compressthread_links links);
    ~kvn_compressthread() override;

    // Also waits, when the thread works on a chunk of the media, until it
    // has left the media (the chunk is abandoned at the next frame).
    void remove_media(const kvn_cached_media& media) override;

    // Queues the chunk holding frame (picture folders only).
    void queue_chunk(kvn_cached_media& media, std::int32_t frame);
    // Flips the media's suspended flag (an entry is made when missing).
    void toggle_suspended(kvn_cached_media& media);
    compression_work_map work_copy() const;

    // Writes the 332-byte header of frame's chunk at the stream's position;
    // answers the first record offset, 333.
    static std::int32_t write_chunk_file(std::ostream& stream, const kvn_cached_media& media, std::int32_t frame);
    // The next chunk to do: false when none can be taken now.
    bool pop_work(kvn_cached_media*& media, std::int32_t& first);
    // Works one chunk; false only when the thread was asked to stop.
    bool work_chunk(kvn_cached_media& media, std::int32_t first);

private:
    enum class frame_result { written, failed, stopped, abandoned };

    void run() override;
    bool must_leave() const { return stopping.load() || abandoning.load(); }
    frame_result leave_result() const { return stopping.load() ? frame_result::stopped : frame_result::abandoned; }
    void finish_current();
    void publish_work();
    bool allocate_buffers(std::size_t cs, std::size_t us);
    void release_buffers();
    void mark_chunk_frames(bool flag, kvn_cached_media& media, std::int32_t first);
    void report_status(kvn_cached_media& media);
    frame_result wait_for_frame_data(kvn_cached_media& media, std::int32_t n, kvn_cachedmediaframe& record,
                                     const std::string& path);
    frame_result compress_frame(kvn_cached_media& media, std::int32_t n, std::ostream& stream,
                                std::int64_t& record_offset, const std::string& path);
    std::size_t fill_input(kvn_cached_media& media, kvn_cachedmediaframe& record);
    void fail_chunk(const kvn_cached_media& media, std::int32_t first);

    kvn_compressthread_links links;
    mutable std::mutex lock;
    compression_work_map work;
    std::vector<char> work_buffer_a;
    std::vector<char> work_buffer_b;
    // The media whose chunk the thread works on (under lock), and the
    // request to abandon it.
    kvn_cached_media* current = nullptr;
    std::atomic<bool> abandoning{false};
    std::condition_variable left_media;
};
