/*
 * Counts the references to sound sources and supplies an output that plays nothing. Sources it
 * makes discard what is pushed, so callers need no special case for a missing device.
 */
#include "media/kvn_audio_output.h"

#include <utility>

kvn_audiosource::kvn_audiosource(int sample_rate, int channel_count)
    : sample_rate_(sample_rate), channel_count_(channel_count) {}

// Relaxed order is enough, since the caller already holds a reference.
void kvn_audiosource::add_ref() { references_.fetch_add(1, std::memory_order_relaxed); }

void kvn_audiosource::release() {
    // fetch_sub returns the old count, so 1 marks the last holder. Acquire-release makes other
    // threads' earlier writes visible before the delete.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

namespace {

class kvn_null_audiosource final : public kvn_audiosource {
public:
    using kvn_audiosource::kvn_audiosource;
    void push(double, int, const std::vector<int>&, std::int32_t, const std::int16_t*, double) override {}
    std::int64_t queued_bytes() const override { return 0; }
};

class kvn_null_audio_output final : public kvn_audio_output {
public:
    double stream_latency(int) override { return 0.0; }
    double stream_samplerate() override { return 0.0; }
    void reset_source(kvn_audiosource*) override {}
    void flag_source(kvn_audiosource*) override {}
    kvn_audiosource_ref make_source(int sample_rate, int channel_count) override {
        // The count starts at 1, so the handle takes over that reference without add_ref.
        return kvn_audiosource_ref(new kvn_null_audiosource(sample_rate, channel_count));
    }
};

}  // namespace

std::shared_ptr<kvn_audio_output> kvn_make_null_audio_output() { return std::make_shared<kvn_null_audio_output>(); }
