// The inside of t_decoder, shared by its files: the operations of the GUI
// thread (kvn_mediaclassffmpeg_decoder.cpp), the decoder thread's loop and
// uploads (kvn_mediaclassffmpeg_decoder_thread.cpp), the sound hand-over
// (kvn_mediaclassffmpeg_decoder_sound.cpp) and seeking, which the unpacker
// thread carries out (kvn_mediaclassffmpeg_decoder_seek.cpp).
//
// Synchronisation: the unpacker's three semaphores and three locks, the
// sync lock and the texture-consumed semaphore below. The ring texture
// pointer is guarded by the unpacker's picture lock; the sync master and
// the mapping by the sync lock. The sync lock and the picture lock are
// never held together.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_semaphore.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_unpacker.h"
#include "media/kvn_audio_output.h"
#include "media/textures/kvn_ringstreamtexture.h"

class kvn_syncmaster;

struct t_decoder::state {
    // The longest wait for the unpacker's next picture before an upload.
    static constexpr std::chrono::milliseconds picture_wait_limit{5000};

    // Opens the core, makes the unpacker, the sound source and the ring
    // texture and wakes the unpacker once. GUI thread.
    bool prepare(std::unique_ptr<kvn_ffmpeg_decoder_core> decoding_core, bool planar_media,
                 std::shared_ptr<kvn_audio_output> sound_output);

    // The decoder thread's body.
    void run();
    double frame_period() const;
    void follow_clip(double frame_period_s);
    bool next_position(double& time_ms, double& jump_ms, double& frame);
    // Waits for the unpacker's next picture attempt; stop ends the wait.
    void wait_for_picture_attempt(std::chrono::milliseconds limit);
    // Hands the picture due at that frame position (one frame ahead while
    // the clip plays) to the ring texture: the newest queued picture not
    // after it, the older ones dropped (when decoding fell behind, the
    // picture moves on as fast as the movie decodes); false when the ring
    // texture is gone.
    bool upload_due_picture(double frame);
    bool upload_record(const t_unpacked_frame& record);
    // Waits until the GUI thread takes a texture or 1.5 frame periods.
    void wait_for_consumer(double frame_period_s);

    void push_audio(double frame_period_s, double clip_time_s);

    // The unpacker's seek handler (unpacker thread, decode lock held).
    void carry_out_seek(std::int64_t target_ms);
    void queue_landing_picture();
    bool is_small_move(std::int32_t target_frame, std::int64_t target_ms);
    std::int32_t oldest_picture_left();
    void reset_sound_position_after_seek();
    void set_sound_position(std::int64_t position);

    bool stopping() const { return stop_flag.load(); }

    std::unique_ptr<kvn_ffmpeg_decoder_core> core;
    std::unique_ptr<t_unpacker> unpacker;
    std::shared_ptr<kvn_audio_output> output;
    kvn_audiosource_ref source;  // only when the core has audio
    int sound_channels = 0;
    bool planar = false;
    int picture_width = 1;  // the ring texture's size
    int picture_height = 1;
    std::atomic<double> speed{1.0};
    // Interleaved samples handed to the output since the last seek reference.
    std::atomic<std::int64_t> sound_position{0};

    std::mutex sync_lock;
    kvn_syncmaster* master = nullptr;  // under sync_lock
    std::vector<int> mapping;          // under sync_lock

    std::atomic<bool> stop_flag{false};
    std::atomic<bool> waiting{false};
    t_decoder_semaphore texture_consumed;
    // A seek moved the sound: the decoder thread resets the source.
    std::atomic<bool> sound_reset_pending{false};

    // The decoder thread; joined by the decoder's destructor.
    std::thread thread;

    std::unique_ptr<kvn_ringstreamtexture> ring;  // under unpacker->picture_lock
};
