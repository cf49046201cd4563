// Seeking a movie decoder: small moves are ignored, a rewind within the
// first five frames only resets the sound; otherwise the core seeks under
// the decode lock and the queues are emptied.
#include <algorithm>
#include <cmath>

#include "media/kvn_ffmpeg_audio_output_rate.h"
#include "media/kvn_mediaclassffmpeg_decoder_state.h"

// Decode lock held. True when the seek is left out: the position is
// within five frames (half a second without video) of the target.
bool t_decoder::state::is_small_move(std::int64_t target_ms) {
    if (unpacker->at_end() || (!core->has_video() && !core->has_audio())) return false;
    const double position = core->position_seconds();
    const double tolerance = core->has_video() ? 5.0 / core->frame_rate() : 0.5;
    if (position <= tolerance && target_ms == 0) {
        set_sound_position(0);
        return true;
    }
    return target_ms > 0 && std::fabs(position * 1000.0 - static_cast<double>(target_ms)) < tolerance * 1000.0;
}

kvn_ffmpeg_result t_decoder::state::seek(std::int64_t target_ms, float* fraction, bool* carried) {
    if (carried) *carried = false;
    if (target_ms < 0) return kvn_ffmpeg_code::incorrect_arguments;
    if (!unpacker) return kvn_ffmpeg_code::not_initialized;
    kvn_ffmpeg_result result = kvn_ffmpeg_code::ok;
    {
        std::scoped_lock lock(unpacker->decode_lock);
        if (is_small_move(target_ms)) return kvn_ffmpeg_code::ok;
        unpacker->request_flush();
        waiting.store(false);
        result = core->seek_ms(target_ms);
        // The pictures and sound of the old position go at once, so that
        // the decoder never shows them after the seek.
        unpacker->flush();
        unpacker->frame_ready.try_wait();
        if (fraction) {
            const auto duration = static_cast<float>(core->duration_ms());
            const float reached = duration > 0.0f ? static_cast<float>(core->position_seconds() * 1000.0) / duration : 0.0f;
            *fraction = std::clamp(reached, 0.0f, 1.0f);
        }
        unpacker->last_result.store(kvn_ffmpeg_code::ok);
        unpacker->placeholder_counter.store(
            core->has_video() ? static_cast<std::int32_t>(core->current_frame_number())
                              : static_cast<std::int32_t>(core->current_ms() * 20 / 1000));
        reset_sound_position_after_seek();
    }
    if (carried) *carried = true;
    if (source) output->reset_source(source.get());
    return result;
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
