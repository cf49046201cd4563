#include "audio/kvn_audiomixchannel.h"

#include <algorithm>

#include "audio/kvn_audio_mix_kernel.h"
#include "audio/kvn_audiomixer_source.h"

struct kvn_audiomixchannel::entry {
    entry(kvn_audiomixer_source& s, std::size_t ring_bytes) : source(s), ring(ring_bytes) { source.add_ref(); }
    ~entry() { source.release(); }
    entry(const entry&) = delete;
    entry& operator=(const entry&) = delete;

    kvn_audiomixer_source& source;
    kvn_audio_ring ring;
    std::atomic<bool> remove{false};
    // A write position to drop everything before (a reset), or none.
    static constexpr std::uint64_t no_reset = ~std::uint64_t{0};
    std::atomic<std::uint64_t> reset_to{no_reset};
    // The gain reached at the end of the last block; the callback's alone.
    double ramp = 0.0;
};

kvn_audiomixchannel::kvn_audiomixchannel(std::size_t ring_bytes, std::size_t preload_bytes)
    : ring_bytes_(ring_bytes), preload_bytes_(preload_bytes) {}

kvn_audiomixchannel::~kvn_audiomixchannel() = default;

void kvn_audiomixchannel::queue(kvn_audiomixer_source& source, const std::int16_t* samples, std::size_t frames) {
    std::shared_ptr<entry> target;
    std::vector<std::shared_ptr<entry>> freed;
    {
        std::scoped_lock hold(lock_);
        for (const std::shared_ptr<entry>& e : entries_)
            if (&e->source == &source && !e->remove.load()) target = e;
        freed.swap(dropped_);
        dropped_.reserve(dropped_.size() + entries_.size());
    }
    if (!target) {
        target = std::make_shared<entry>(source, ring_bytes_);
        target->ring.write_zeros(preload_bytes_);
        std::scoped_lock hold(lock_);
        const auto at = std::upper_bound(entries_.begin(), entries_.end(), &source,
                                         [](const kvn_audiomixer_source* s, const std::shared_ptr<entry>& e) {
                                             return std::less<const void*>()(s, &e->source);
                                         });
        entries_.insert(at, target);
        dropped_.reserve(dropped_.size() + entries_.size());
    }
    target->ring.write(samples, frames * sizeof(std::int16_t));
}

void kvn_audiomixchannel::flag_source(const kvn_audiosource* source) {
    std::vector<std::shared_ptr<entry>> freed;
    std::scoped_lock hold(lock_);
    for (const std::shared_ptr<entry>& e : entries_)
        if (&e->source == source) e->remove.store(true);
    freed.swap(dropped_);
    dropped_.reserve(dropped_.size() + entries_.size());
}

void kvn_audiomixchannel::reset_source(const kvn_audiosource* source) {
    std::scoped_lock hold(lock_);
    for (const std::shared_ptr<entry>& e : entries_)
        if (&e->source == source && !e->remove.load()) e->reset_to.store(e->ring.write_position());
}

void kvn_audiomixchannel::release_dropped() {
    std::vector<std::shared_ptr<entry>> freed;
    std::scoped_lock hold(lock_);
    freed.swap(dropped_);
    dropped_.reserve(dropped_.size() + entries_.size());
}

std::size_t kvn_audiomixchannel::entry_count() {
    std::scoped_lock hold(lock_);
    return entries_.size();
}

void kvn_audiomixchannel::mix(std::int16_t* out, std::size_t frames, float level) {
    std::fill(out, out + frames, std::int16_t{0});
    std::scoped_lock hold(lock_);
    for (const std::shared_ptr<entry>& e : entries_) mix_entry(*e, out, frames, level);
    // Flagged entries go to the dropped list, whose room queue and flag
    // reserved: nothing is allocated or freed here.
    auto keep = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->remove.load()) {
            if (dropped_.size() < dropped_.capacity()) {
                dropped_.push_back(std::move(*it));
                continue;
            }
        }
        if (keep != it) *keep = std::move(*it);
        ++keep;
    }
    entries_.erase(keep, entries_.end());
}

void kvn_audiomixchannel::mix_entry(entry& e, std::int16_t* out, std::size_t frames, float level) {
    const std::uint64_t reset = e.reset_to.exchange(entry::no_reset);
    if (reset != entry::no_reset) {
        e.ring.discard_until(reset);
        e.ramp = 0.0;
    }
    auto target = static_cast<float>(level * e.source.gain());
    const std::size_t wanted = frames * sizeof(std::int16_t);
    // A source that runs dry, or is being dropped, fades to silence; the
    // positions past what it has get nothing from it.
    // What is there now is what this block takes, however much the writer
    // adds meanwhile.
    const std::size_t take = std::min(wanted, e.ring.read_available());
    if (take < wanted || e.remove.load()) target = 0.0f;
    const double start = e.ramp;
    const double step = (target - start) / static_cast<double>(frames);
    // At a gain of 0 throughout, the entry adds nothing: its samples are
    // only taken from the ring.
    const bool silent = start == 0.0 && target == 0.0f;
    std::size_t done = 0;
    e.ring.consume(take, [&](const std::uint8_t* bytes, std::size_t n) {
        // The ring holds whole samples: every write and read is of samples.
        const std::size_t count = n / sizeof(std::int16_t);
        if (!silent)
            kvn_audio_mix_kernel::add_ramped(out + done, reinterpret_cast<const std::int16_t*>(bytes), count, done,
                                             start, step);
        done += count;
    });
    e.source.set_queued_bytes(static_cast<std::int64_t>(e.ring.read_available()));
    e.ramp = target;
}
