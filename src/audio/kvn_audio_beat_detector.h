// kvn_audio_beat_detector: the tempo detection of the audio analyzer, a
// SoundTouch BPM detector fed with the analysed blocks. The detector is made
// by whichever caller needs it first once the stream has a sample rate (one
// channel at that rate) and is kept for the object's life, even when the
// stream is reopened with another rate. SoundTouch is built for float
// samples here: each 16-bit block is handed over divided by 32768.
//
// Threads: feed on the audio callback, bpm on the GUI thread; both take
// the detector lock, which the GUI thread holds only while reading the
// tempo or making the detector.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace soundtouch {
class BPMDetect;
}
class kvn_audioanalyzer_stream;

class kvn_audio_beat_detector {
public:
    static constexpr int block_samples = 1024;

    // The stream must outlive this object.
    explicit kvn_audio_beat_detector(const kvn_audioanalyzer_stream& stream);
    ~kvn_audio_beat_detector();
    kvn_audio_beat_detector(const kvn_audio_beat_detector&) = delete;
    kvn_audio_beat_detector& operator=(const kvn_audio_beat_detector&) = delete;

    // One block of block_samples samples; nothing while there is no stream.
    void feed(const std::int16_t* block);
    // The detected tempo (beats per minute), 0 while there is no detector
    // or it has found nothing.
    float bpm();
    bool has_detector();

private:
    // Inside lock_: the detector, made when the stream has a rate.
    soundtouch::BPMDetect* detector();

    const kvn_audioanalyzer_stream& stream_;
    std::mutex lock_;
    std::shared_ptr<soundtouch::BPMDetect> detector_;
    std::array<float, block_samples> samples_{};
};
