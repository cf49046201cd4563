// Seeking a movie decoder, carried out on the unpacker thread: small moves
// are left out, a rewind within the first five frames only resets the
// sound; otherwise the core seeks to the key frame at or before the target,
// the queues are emptied and the pictures before the target are decoded
// and dropped, so the seek lands on the frame asked (or, when the target
// falls between two frames of a variable rate, on the one before it).
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_state.h"

// Decode lock held. True when the seek is left out: the position is
// within five frames (half a second without video) of the target, and
// the target's picture has not gone yet (it is queued or yet to come).
bool t_decoder::state::is_small_move(std::int32_t target_frame, std::int64_t target_ms) {
    if (unpacker->at_end() || (!core->has_video() && !core->has_audio())) return false;
    if (core->has_video() && target_frame < oldest_picture_left()) return false;
    const double position = core->position_seconds();
    const double tolerance = core->has_video() ? 5.0 / core->frame_rate() : 0.5;
    if (position <= tolerance && target_ms == 0) {
        set_sound_position(0);
        return true;
    }
    return target_ms > 0 && std::fabs(position * 1000.0 - static_cast<double>(target_ms)) < tolerance * 1000.0;
}

// Unpacker thread, decode lock held.
void t_decoder::state::carry_out_seek(std::int64_t target_ms) {
    const std::int32_t target_frame =
        core->has_video() ? static_cast<std::int32_t>(core->frames_from_ms(target_ms)) : -1;
    unpacker->held_back = t_unpacked_frame{};
    unpacker->first_wanted_frame = target_frame;
    if (!is_small_move(target_frame, target_ms)) {
        const kvn_ffmpeg_result result = core->seek_ms(target_ms);
        // The pictures and sound of the old position go at once, so that
        // the decoder never shows them after the seek.
        unpacker->flush();
        if (result == kvn_ffmpeg_code::ok && core->has_video()) queue_landing_picture();
        unpacker->last_result.store(kvn_ffmpeg_code::ok);
        unpacker->placeholder_counter.store(core->has_video()
                                                ? static_cast<std::int32_t>(core->current_frame_number())
                                                : static_cast<std::int32_t>(core->current_ms() * 20 / 1000));
        reset_sound_position_after_seek();
        sound_reset_pending.store(true);
    }
    // The decoder thread waits for this before it uploads again; its next
    // upload still waits for the GUI thread to take the texture before, so
    // the landing picture finds a buffer to go into.
    unpacker->frame_ready.post();
}

// The core decoded the frame it landed on: queued when it is the target or
// later, else held back (the frames up to the target follow).
void t_decoder::state::queue_landing_picture() {
    AVFrame* landed = nullptr;
    core->take_decoded_frame(&landed);
    if (!landed) return;
    t_unpacked_frame record;
    record.set_picture(landed);
    record.frame_number = static_cast<std::int32_t>(core->frames_from_ms(core->current_ms()));
    unpacker->take_wanted_picture(std::move(record));
}

// Decode lock held: the first frame still queued, or the one the core
// decodes next.
std::int32_t t_decoder::state::oldest_picture_left() {
    {
        std::scoped_lock lock(unpacker->picture_lock);
        if (!unpacker->pictures.empty()) return unpacker->pictures.front().frame_number;
    }
    return static_cast<std::int32_t>(core->current_frame_number()) + 1;
}

void t_decoder::state::reset_sound_position_after_seek() {
    if (!source) return;
    const double seconds =
        core->has_video() ? core->audio_position_seconds() : static_cast<double>(core->current_ms()) / 1000.0;
    set_sound_position(static_cast<std::int64_t>(sound_channels * (kvn_audio_output_rate() * seconds)));
}

// Under the sound lock, so that a push in progress cannot write its older
// position over it.
void t_decoder::state::set_sound_position(std::int64_t position) {
    std::scoped_lock lock(unpacker->sound_lock);
    sound_position.store(position);
}
