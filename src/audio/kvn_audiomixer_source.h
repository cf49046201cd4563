// kvn_audiomixer_source: the sound feed of one decoder or live input into
// the audio mixer. A push stores the gain, optionally changes the tempo of
// mono and stereo sound (SoundTouch), splits the block into channels and
// queues each channel where the routing sends it.
//
// Threads: one thread pushes (the source's decoder); the mixer's callback
// reads the gain and writes the queued bytes (atomics). add_ref / release
// from any thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/kvn_audio_output.h"

namespace soundtouch {
class SoundTouch;
}

class kvn_audiomixer;

class kvn_audiomixer_source final : public kvn_audiosource {
public:
    // The source keeps the mixer alive. time_scaled: pass mono and stereo
    // sound through a tempo changer.
    kvn_audiomixer_source(std::shared_ptr<kvn_audiomixer> mixer, int sample_rate, int channel_count, bool time_scaled);

    void push(double tempo_factor, int channels, const std::vector<int>& mapping, std::int32_t byte_count,
              const std::int16_t* samples, double level) override;
    std::int64_t queued_bytes() const override { return queued_bytes_.load(std::memory_order_relaxed); }

    double gain() const { return gain_.load(std::memory_order_relaxed); }
    void set_gain(double gain) { gain_.store(gain, std::memory_order_relaxed); }
    void set_queued_bytes(std::int64_t bytes) { queued_bytes_.store(bytes, std::memory_order_relaxed); }
    bool has_tempo_changer() const { return tempo_ != nullptr; }
    // Whether pushed sound goes through the changer (from the first push at
    // a tempo other than 1 on); the pushing thread's.
    bool tempo_changer_in_use() const { return tempo_in_use_; }

    // The pushing thread's work: the block's frames after the tempo changer
    // (all of them without one), split into planes, plane c holding source
    // channel c. Returns the frame count (0: nothing to queue).
    std::size_t prepare(double time_scale, int channels, std::int32_t byte_count, const std::int16_t* samples);
    const std::int16_t* plane(int channel) const { return planes_.data() + channel * plane_frames_; }

private:
    ~kvn_audiomixer_source() override;

    std::shared_ptr<kvn_audiomixer> mixer_;
    std::atomic<double> gain_{1.0};
    std::atomic<std::int64_t> queued_bytes_{0};
    std::unique_ptr<soundtouch::SoundTouch> tempo_;
    bool tempo_in_use_ = false;
    // Working blocks of the pushing thread.
    std::vector<float> tempo_in_;
    std::vector<float> tempo_out_;
    std::vector<std::int16_t> scaled_;
    std::vector<std::int16_t> planes_;
    std::size_t plane_frames_ = 0;
};
