// t_unpacker: the reading thread of a movie decoder (t_decoder). It drives
// the decoding core and keeps up to four decoded pictures and about half a
// second of sound (at kvn_audio_output_rate) queued as t_unpacked_frame
// records, oldest first. Files without video get 4-byte placeholder
// pictures with counting frame numbers.
//
// Locks: decode_lock guards every use of the core for reading, decoding
// and seeking; picture_lock the picture queue (and the decoder's ring
// texture pointer); sound_lock the sound queue. Order: decode_lock before
// picture_lock or sound_lock; sound_lock before the decoder's sync lock.
//
// Seeks are asked for from any thread (request_seek) and carried out by the
// unpacker thread itself, between two decodes, through the decoder's seek
// handler: whoever asks never waits for the file. After a seek that lands
// on a key frame before the target, the pictures before the first wanted
// frame are decoded and dropped.
//
// Threads: the decoder makes it on the GUI thread and starts it from its
// own thread; the unpacker thread reads, decodes and seeks; the decoder
// thread takes the queues; the GUI thread asks for seeks and ends it.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "media/ffmpeg/kvn_ffmpeg_result.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_semaphore.h"

class kvn_ffmpeg_decoder_core;
struct AVFrame;

// One queued picture or sound chunk. Owns its picture and its data; data
// of cached_size bytes and more comes from the shared heap manager, which
// must stay acquired until the record goes (the unpacker holds it).
class t_unpacked_frame {
public:
    // Records of this size and more take their data from the heap manager.
    static constexpr std::uint64_t cached_size = 4096;

    t_unpacked_frame() = default;
    ~t_unpacked_frame();
    t_unpacked_frame(t_unpacked_frame&& other) noexcept;
    t_unpacked_frame& operator=(t_unpacked_frame&& other) noexcept;
    t_unpacked_frame(const t_unpacked_frame&) = delete;
    t_unpacked_frame& operator=(const t_unpacked_frame&) = delete;

    // Sets the size and allocates that many bytes of data; false (with a
    // debug line) when the size is 0 or there is no memory.
    bool init(std::uint64_t new_size);
    // Takes over a decoded picture.
    void set_picture(AVFrame* frame) { picture = frame; }

    std::uint64_t size = 0;
    AVFrame* picture = nullptr;
    std::int32_t frame_number = 0;
    std::uint8_t* data = nullptr;

private:
    void release();
};

using t_unpacked_queue = std::deque<t_unpacked_frame>;

class t_unpacker {
public:
    static constexpr std::size_t picture_queue_limit = 4;
    // The largest sound chunk queued (and so pushed to the output).
    static constexpr std::int32_t sound_chunk_bytes = 1536;

    explicit t_unpacker(kvn_ffmpeg_decoder_core* core);
    // Ends and joins the thread, then empties both queues.
    ~t_unpacker();
    t_unpacker(const t_unpacker&) = delete;
    t_unpacker& operator=(const t_unpacker&) = delete;

    // Starts the thread (it waits for the first wake); false when the
    // system cannot make it.
    bool start();
    // Asks the thread to end (it leaves within one wait step) without
    // waiting for it.
    void request_end();
    // Asks the thread to end and joins it (when it was started).
    void end_and_join();
    // Asks the thread to seek to target_ms (0 or more) before its next
    // decode; a later request replaces one not yet carried out.
    void request_seek(std::int64_t target_ms);
    bool seek_pending() const { return seek_target.load() >= 0; }
    // Empties both queues under their locks.
    void flush();

    std::mutex decode_lock;
    std::mutex picture_lock;
    std::mutex sound_lock;
    t_unpacked_queue pictures;        // under picture_lock
    t_unpacked_queue sounds;          // under sound_lock
    t_decoder_semaphore wake;         // the decoder asks for work
    t_decoder_semaphore frame_ready;  // a picture decode was attempted
    std::atomic<kvn_ffmpeg_result> last_result{kvn_ffmpeg_code::ok};
    std::atomic<std::int32_t> placeholder_counter{0};
    // Carries out a seek (unpacker thread, decode_lock held); set before
    // start.
    std::function<void(std::int64_t target_ms)> seek_handler;
    // Decoded pictures before this frame are dropped (-1: none), all but
    // the last of them: a frame of a variable rate may start before the
    // wanted one and last beyond it. It waits in held_back until the next
    // picture shows whether it is needed. Both under decode_lock.
    std::int32_t first_wanted_frame = -1;
    t_unpacked_frame held_back;
    // A decoded picture while pictures before first_wanted_frame are
    // dropped: queued with the one held back when that is still needed.
    // Decode lock held.
    void take_wanted_picture(t_unpacked_frame record);

    std::size_t picture_count();
    bool at_end() const { return last_result.load() == kvn_ffmpeg_code::video_end; }

    static int live_count();

private:
    void entry();
    bool should_end() const { return end_requested.load(); }
    // Ends the decodes of a pass early: the thread is to end or to seek.
    bool should_yield() const { return should_end() || seek_pending(); }
    void wait_for_work();
    void run_pass();
    void unpack_sound();
    void append_sound(const std::uint8_t* bytes, std::int64_t count);
    void unpack_pictures();
    void append_picture(t_unpacked_frame record);
    void idle_until_end();
    void queue_picture_decoded_before();

    kvn_ffmpeg_decoder_core* core;
    std::atomic<bool> end_requested{false};
    std::atomic<std::int64_t> seek_target{-1};
    std::thread thread;
};
