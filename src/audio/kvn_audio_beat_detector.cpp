/*
 * Passes blocks to SoundTouch and reads the tempo back. feed and bpm both go through detector(),
 * which builds the SoundTouch object on first need and gives null while the stream has no rate;
 * has_detector only looks and builds nothing.
 */
#include "audio/kvn_audio_beat_detector.h"

#include <soundtouch/BPMDetect.h>

#include <exception>
#include <string>

#include "audio/kvn_audioanalyzer_stream.h"
#include "foundation/report/kvn_report.h"

kvn_audio_beat_detector::kvn_audio_beat_detector(const kvn_audioanalyzer_stream& stream) : stream_(stream) {}

kvn_audio_beat_detector::~kvn_audio_beat_detector() = default;

soundtouch::BPMDetect* kvn_audio_beat_detector::detector() {
    if (detector_) return detector_.get();
    const double rate = stream_.stream_samplerate();
    // The cast below would cut a rate under 1 to 0. Nothing is stored here, so the next call asks
    // the stream again.
    if (rate < 1.0) return nullptr;
    detector_ = std::make_shared<soundtouch::BPMDetect>(1, static_cast<int>(rate));
    return detector_.get();
}

void kvn_audio_beat_detector::feed(const std::int16_t* block) {
    const std::lock_guard<std::mutex> guard(lock_);
    soundtouch::BPMDetect* made = detector();
    if (!made) return;
    for (int n = 0; n < block_samples; ++n)
        samples_[static_cast<std::size_t>(n)] = static_cast<float>(block[n]) / 32768.0f;
    // An exception must not escape into the audio callback; the block is given up and the detector
    // stays in use.
    try {
        made->inputSamples(samples_.data(), block_samples);
    } catch (const std::exception& e) {
        KVN_INFO(std::string("Audio analyzer: the tempo detection refused a block: ") + e.what());
    }
}

float kvn_audio_beat_detector::bpm() {
    const std::lock_guard<std::mutex> guard(lock_);
    soundtouch::BPMDetect* made = detector();
    return made ? made->getBpm() : 0.0f;
}

bool kvn_audio_beat_detector::has_detector() {
    const std::lock_guard<std::mutex> guard(lock_);
    return detector_ != nullptr;
}
