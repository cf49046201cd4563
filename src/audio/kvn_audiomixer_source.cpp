#include "audio/kvn_audiomixer_source.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

#include "audio/kvn_audiomixer.h"

kvn_audiomixer_source::kvn_audiomixer_source(std::shared_ptr<kvn_audiomixer> mixer, int sample_rate, int channel_count,
                                             bool time_scaled)
    : kvn_audiosource(sample_rate, channel_count), mixer_(std::move(mixer)) {
    if (time_scaled && channel_count >= 1 && channel_count <= 2 && sample_rate > 0) {
        tempo_ = std::make_unique<soundtouch::SoundTouch>();
        tempo_->setChannels(static_cast<unsigned>(channel_count));
        tempo_->setSampleRate(static_cast<unsigned>(sample_rate));
    }
}

kvn_audiomixer_source::~kvn_audiomixer_source() = default;

void kvn_audiomixer_source::push(double tempo_factor, int channels, const std::vector<int>& mapping,
                                 std::int32_t byte_count, const std::int16_t* samples, double level) {
    mixer_->push(*this, tempo_factor, channels, mapping, byte_count, samples, level);
}

std::size_t kvn_audiomixer_source::prepare(double time_scale, int channels, std::int32_t byte_count,
                                           const std::int16_t* samples) {
    const auto ch = static_cast<std::size_t>(channels);
    std::size_t frames = static_cast<std::size_t>(byte_count) / (2 * ch);
    const std::int16_t* interleaved = samples;
    // The changer was set up for the source's channel count: blocks of
    // another layout pass unchanged rather than being misread.
    const double tempo = (1.0 - time_scale) + 1.0;
    // The changer holds back about 90 ms of sound before its first output:
    // while the tempo is 1 the sound passes it by. The first other tempo
    // switches it in for good. Its output begins with the first sample it
    // is given, the one after the last that passed by, so the sound goes on
    // without a step; its delay is taken from what the source has queued.
    if (tempo_ && tempo != 1.0) tempo_in_use_ = true;
    if (tempo_in_use_ && channels == channel_count()) {
        tempo_->setTempo(tempo);
        tempo_in_.resize(frames * ch);
        for (std::size_t i = 0; i < frames * ch; ++i) tempo_in_[i] = samples[i] / 32768.0f;
        tempo_->putSamples(tempo_in_.data(), static_cast<unsigned>(frames));
        const std::size_t most = 65536 / (2 * ch);
        tempo_out_.resize(most * ch);
        frames = tempo_->receiveSamples(tempo_out_.data(), static_cast<unsigned>(most));
        if (frames == 0) return 0;
        scaled_.resize(frames * ch);
        for (std::size_t i = 0; i < frames * ch; ++i) {
            const float v = std::clamp(tempo_out_[i] * 32768.0f, -32768.0f, 32767.0f);
            scaled_[i] = static_cast<std::int16_t>(std::lrint(v));
        }
        interleaved = scaled_.data();
    }
    plane_frames_ = frames;
    planes_.resize(frames * ch);
    for (std::size_t c = 0; c < ch; ++c) {
        std::int16_t* to = planes_.data() + c * frames;
        for (std::size_t f = 0; f < frames; ++f) to[f] = interleaved[f * ch + c];
    }
    return frames;
}
