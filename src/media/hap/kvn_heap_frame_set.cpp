/*
 * Keeps an ordered set of frame pointers that it does not own, and frees their memory on demand.
 * Each access to the set takes the same recursive lock, so a frame may call erase() from inside an
 * eviction. Eviction walks in pointer order, not by age.
 */
#include "media/hap/kvn_heap_frame_set.h"

#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_cachedmediaframe.h"

void kvn_heap_frame_set::insert(kvn_cachedmediaframe* frame) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    frames.insert(frame);
}

void kvn_heap_frame_set::erase(kvn_cachedmediaframe* frame) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    frames.erase(frame);
}

bool kvn_heap_frame_set::contains(const kvn_cachedmediaframe* frame) const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return frames.count(const_cast<kvn_cachedmediaframe*>(frame)) != 0;
}

std::size_t kvn_heap_frame_set::size() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return frames.size();
}

namespace {

bool heap_frame_is_evictable(const kvn_cachedmediaframe& frame) {
    // A pinned frame is refused before its media is looked at.
    if (frame.pinned.load()) return false;
    const kvn_cached_media* media = frame.get_media();
    // A frame without a media counts as evictable.
    return !media || media->get_media_kind() != kvn_media_kind::live;
}

}  // namespace

void kvn_heap_frame_set::evict_cached_frames(std::int64_t limit) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto it = frames.begin();
    // A total equal to limit still evicts: with both at 100 the walk goes on until the total is 99
    // or less.
    while (it != frames.end() && total() >= limit) {
        kvn_cachedmediaframe* frame = *it;
        std::uint64_t released = 0;
        // The record leaves the set while it is freed (the set's lock is
        // recursive); the walk goes on after it.
        if (heap_frame_is_evictable(*frame) && frame->try_release_memory(released)) {
            add_bytes(-static_cast<std::int64_t>(released));
            // The iterator at the freed frame is no longer valid, so the next one is found by
            // comparing pointer values.
            it = frames.upper_bound(frame);
        } else {
            ++it;
        }
    }
}
