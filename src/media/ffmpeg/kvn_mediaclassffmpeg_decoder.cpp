/*
 * Builds, steers and ends the decoder of one clip. create() prepares the core, the unpacker, the
 * sound source and the ring texture, and only then starts the decoder thread. The GUI thread's
 * calls reach the threads through atomics, two locks and posted semaphores: sync_lock guards the
 * clip position's source and the audio mapping, picture_lock the ring texture. Ending takes two
 * steps: stop() signals the threads and deletes the texture, then the destructor joins them and
 * frees the rest.
 */
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"

#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/report/kvn_report.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_state.h"

namespace {
std::atomic<int> decoder_live_count{0};
}  // namespace

bool t_decoder::state::prepare(std::unique_ptr<kvn_ffmpeg_decoder_core> decoding_core, bool planar_media,
                               std::shared_ptr<kvn_audio_output> sound_output) {
    core = std::move(decoding_core);
    const kvn_ffmpeg_result opened = core->open();
    // A core that was opened earlier, such as the one that verified the file, is accepted as it
    // is.
    if (opened != kvn_ffmpeg_code::ok && opened != kvn_ffmpeg_code::already_initialized) return false;
    planar = planar_media && core->has_video();
    unpacker = std::make_unique<t_unpacker>(core.get());
    // The handler holds a plain pointer to this state, so the unpacker must be joined before the
    // state is freed; the destructor does so.
    unpacker->seek_handler = [this](std::int64_t target_ms) { carry_out_seek(target_ms); };
    output = std::move(sound_output);
    if (core->has_audio()) {
        sound_channels = core->audio_channels();
        source = output->make_source(core->audio_sample_rate(), sound_channels);
    }
    if (core->has_video()) {
        picture_width = core->video_width();
        picture_height = core->video_height();
    }
    ring = std::make_unique<kvn_ringstreamtexture>();
    ring->init(picture_width, picture_height,
               planar ? kvn_streamtexture::flag_bgra | kvn_streamtexture::flag_planar : kvn_streamtexture::flag_bgra);
    // Posted last, when the seek handler, sound source and ring are in place.
    unpacker->wake.post();
    return true;
}

t_decoder::t_decoder() : impl(std::make_unique<state>()) { ++decoder_live_count; }

// Both threads are asked to end and joined: each leaves within one decode
// or wait step.
t_decoder::~t_decoder() {
    impl->stop_flag.store(true);
    // Wakes a decoder thread that waits for the GUI thread to take a texture; otherwise the join
    // below could wait on it.
    impl->texture_consumed.post();
    if (impl->unpacker) impl->unpacker->request_end();
    if (impl->thread.joinable()) impl->thread.join();
    // Joined before the pointer goes: a seek in progress still uses it.
    if (impl->unpacker) impl->unpacker->end_and_join();
    // The unpacker was given a bare pointer to the core, so it goes first and the core is closed
    // after it.
    impl->unpacker.reset();
    impl->source.reset();
    impl->output.reset();
    if (impl->core) impl->core->close();
    impl->core.reset();
    if (impl->ring) {
        // stop() was never called: the texture cannot be deleted off the
        // GUI thread, so it is left to the driver.
        KVN_INFO("t_decoder: deleted without stop, its ring texture is left");
        (void)impl->ring.release();
    }
    impl.reset();  // counted out only once everything is freed
    --decoder_live_count;
}

std::shared_ptr<t_decoder> t_decoder::create(std::unique_ptr<kvn_ffmpeg_decoder_core> core, bool planar,
                                             std::shared_ptr<kvn_audio_output> output) {
    if (!core || !output) return nullptr;
    std::shared_ptr<t_decoder> decoder(new t_decoder());
    if (!decoder->impl->prepare(std::move(core), planar, std::move(output))) {
        // Deletes a ring that may already exist while still on the GUI thread, since the
        // destructor would only leave it behind.
        decoder->stop();
        return nullptr;
    }
    try {
        // The thread gets a plain pointer, not a shared one, so it does not keep the decoder
        // alive; the destructor's join keeps the pointer valid.
        decoder->impl->thread = std::thread([state = decoder->impl.get()] { state->run(); });
    } catch (const std::system_error&) {
        decoder->stop();
        return nullptr;
    }
    return decoder;
}

void t_decoder::set_sync_master(kvn_syncmaster* master) {
    std::scoped_lock lock(impl->sync_lock);
    impl->master = master;
}

unsigned t_decoder::get_texture(int frame, int offset) {
    GLuint texture = 0;
    if (impl->unpacker) {
        std::scoped_lock lock(impl->unpacker->picture_lock);
        // The ring is tested under the lock because stop() deletes it under the same lock.
        if (impl->ring) texture = impl->ring->get_texture(frame, offset);
    }
    // exchange clears the flag as it reads it, so one wait gets one post however often textures
    // are taken.
    if (impl->waiting.exchange(false)) impl->texture_consumed.post();
    return texture;
}

bool t_decoder::has_frame() {
    if (!impl->unpacker) return false;
    std::scoped_lock lock(impl->unpacker->picture_lock);
    return impl->ring && impl->ring->more_than_one_upload();
}

// Rounds to the nearest step: 0.33337 becomes 3333.7, then 3334, and is stored as 0.3334.
void t_decoder::set_speed(double speed) { impl->speed.store(std::floor(speed * 1e4 + 0.5) / 1e4); }

kvn_ffmpeg_result t_decoder::seek(std::int64_t target_ms) {
    if (target_ms < 0) return kvn_ffmpeg_code::incorrect_arguments;
    if (!impl->unpacker || impl->stopping()) return kvn_ffmpeg_code::not_initialized;
    impl->unpacker->request_seek(target_ms);
    return kvn_ffmpeg_code::ok;
}

void t_decoder::set_audio_mapping(const std::vector<int>& mapping) {
    {
        std::scoped_lock lock(impl->sync_lock);
        impl->mapping = mapping;
    }
    // Flagged after the block has released sync_lock, with the new mapping already stored.
    if (impl->source) impl->output->flag_source(impl->source.get());
}

void t_decoder::stop() {
    // Set before the posts below, so that a thread woken by them finds the flag already raised.
    impl->stop_flag.store(true);
    {
        std::scoped_lock lock(impl->sync_lock);
        impl->master = nullptr;
    }
    impl->texture_consumed.post();
    if (impl->unpacker) {
        impl->unpacker->request_end();
        // The decoder thread may be waiting for a texture to be taken or for a decoded frame, so
        // both semaphores are posted.
        impl->unpacker->frame_ready.post();
        std::scoped_lock lock(impl->unpacker->picture_lock);
        impl->ring.reset();
    } else {
        impl->ring.reset();
    }
    if (impl->source) impl->output->flag_source(impl->source.get());
}

bool t_decoder::core_has_video() const { return impl->core && impl->core->has_video(); }

int t_decoder::live_count() { return decoder_live_count.load(); }

int t_decoder::live_unpacker_count() { return t_unpacker::live_count(); }
