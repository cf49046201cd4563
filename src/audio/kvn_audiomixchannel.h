// kvn_audiomixchannel: one output channel of the mixer. It keeps, per
// source that plays on it, a byte ring the source's pushing thread fills
// and the audio callback empties, and mixes all of them into the channel's
// output block with a gain ramp over each block: every start, stop, level
// change and underrun is a fade of one block instead of a step.
//
// Threads: queue, flag_source, reset_source and release_dropped from any
// thread but the callback; mix on the callback only. The lock guards the
// entry lists and is held only for list work, never while a ring is written.
// The callback frees nothing: entries it drops wait in a list whose room is
// reserved in advance, and are freed by the next other caller.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/kvn_audio_ring.h"

class kvn_audiosource;
class kvn_audiomixer_source;

class kvn_audiomixchannel {
public:
    // ring_bytes: the capacity of each source's ring; preload_bytes: the
    // silence a newly registered source starts with.
    kvn_audiomixchannel(std::size_t ring_bytes, std::size_t preload_bytes);
    ~kvn_audiomixchannel();
    kvn_audiomixchannel(const kvn_audiomixchannel&) = delete;
    kvn_audiomixchannel& operator=(const kvn_audiomixchannel&) = delete;

    // Queues frames samples of the source; registers the source (one use of
    // it, a new ring with the preload) when it has no entry here that is not
    // flagged. What does not fit in the ring is dropped.
    void queue(kvn_audiomixer_source& source, const std::int16_t* samples, std::size_t frames);
    // Marks the source's entry: it fades out in the next mix and is dropped.
    void flag_source(const kvn_audiosource* source);
    // Empties what the source has queued so far; its next samples fade in.
    void reset_source(const kvn_audiosource* source);
    // Mixes every entry into out (frames samples, overwritten) at the level.
    void mix(std::int16_t* out, std::size_t frames, float level);
    // Frees the entries the callback dropped.
    void release_dropped();
    // The number of entries (flagged ones included).
    std::size_t entry_count();

private:
    struct entry;
    void mix_entry(entry& e, std::int16_t* out, std::size_t frames, float level);

    const std::size_t ring_bytes_;
    const std::size_t preload_bytes_;
    std::mutex lock_;
    std::vector<std::shared_ptr<entry>> entries_;
    std::vector<std::shared_ptr<entry>> dropped_;
};
