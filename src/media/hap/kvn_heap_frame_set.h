// kvn_heap_frame_set: the frame records whose bytes lie in heap-cache
// memory, and cache_memory_total, the bytes that cached frames and loaded
// frame cache files hold. The global media cache owns one for the program's
// run and hands it to every media it makes; the media's frame records add
// and remove themselves and count their bytes here, and the memory budget
// compares the total with its limit and evicts frames through it.
//
// Threads: any. The set has its own lock; the total changes by single
// atomic additions. A record holds its own lock and then takes the set's;
// evict_cached_frames holds the set's lock and only tries a record's lock,
// passing over a record that another thread holds.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

class kvn_cachedmediaframe;

class kvn_heap_frame_set {
public:
    kvn_heap_frame_set() = default;
    kvn_heap_frame_set(const kvn_heap_frame_set&) = delete;
    kvn_heap_frame_set& operator=(const kvn_heap_frame_set&) = delete;

    void insert(kvn_cachedmediaframe* frame);
    void erase(kvn_cachedmediaframe* frame);
    bool contains(const kvn_cachedmediaframe* frame) const;
    std::size_t size() const;

    // Adds change (negative to take bytes off) to cache_memory_total.
    void add_bytes(std::int64_t change) { cache_memory_total.fetch_add(change); }
    std::int64_t total() const { return cache_memory_total.load(); }

    // Frees memory-held frames until the total is below limit. Pinned
    // frames, frames of live inputs and frames another thread holds stay.
    void evict_cached_frames(std::int64_t limit);

private:
    mutable std::recursive_mutex lock;
    std::set<kvn_cachedmediaframe*> frames;
    std::atomic<std::int64_t> cache_memory_total{0};
};
