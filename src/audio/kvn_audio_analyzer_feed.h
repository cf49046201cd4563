// kvn_audio_analyzer_feed: what the audio callback hands the analyzer once
// per block: which side it listens to (1: the mixed output, otherwise the
// input), which channel of that side, and the block itself.
//
// Threads: every member is called on the audio callback and must not block.
#pragma once
#include <cstdint>

class kvn_audio_analyzer_feed {
public:
    virtual ~kvn_audio_analyzer_feed() = default;
    virtual int source_side() const = 0;
    virtual int channel_index() const = 0;
    // One block of the chosen channel (1024 samples).
    virtual void feed(const std::int16_t* block) = 0;
};
