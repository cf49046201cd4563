// The decoder thread's sound hand-over: keeps the sound queued in the
// output just ahead of the clip's time.
#include <cmath>

#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_state.h"
#include "media/kvn_syncmaster.h"
#include "platform/kvn_profiler_scope.h"

void t_decoder::state::push_audio(double frame_period_s, double clip_time_s) {
    const kvn_profiler_scope scope("push_audio");
    if (!source) return;
    std::scoped_lock sound(unpacker->sound_lock);
    std::scoped_lock sync(sync_lock);
    if (!master) return;
    const double rate = kvn_audio_output_rate();
    const double lead = output->stream_latency(0) + 3.0 * frame_period_s;
    const auto target = static_cast<std::int64_t>(sound_channels * rate * (lead + clip_time_s));
    std::int64_t position = sound_position.load();
    const bool jump = static_cast<double>(target - position) > lead * 10.0 * rate;
    // A backlog of more than half a second's samples of the output rate
    // (in bytes: about a quarter second of one channel) plays faster.
    const bool backlog = source->queued_bytes() > kvn_audio_output_rate() / 2;
    t_unpacked_queue& sounds = unpacker->sounds;
    while (!sounds.empty() && position < target) {
        const t_unpacked_frame& chunk = sounds.front();
        if (!jump) {
            const double level = master->update_audio_level();
            source->push(backlog ? 0.95 : 1.0, sound_channels, mapping, static_cast<std::int32_t>(chunk.size),
                         reinterpret_cast<const std::int16_t*>(chunk.data), level);
        }
        position += static_cast<std::int64_t>(chunk.size / 2);
        sounds.pop_front();
    }
    sound_position.store(position);
}
