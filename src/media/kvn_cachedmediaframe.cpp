/*
 * Holds one frame's heap-cache block with its size, format and file position. clear() and the
 * getters share a recursive lock, and destruction goes through clear().
 */
#include "media/kvn_cachedmediaframe.h"

#include "foundation/system/kvn_heapmanager.h"

kvn_cachedmediaframe::kvn_cachedmediaframe(kvn_cached_media* media, std::int32_t index) : media(media), index(index) {}

kvn_cachedmediaframe::~kvn_cachedmediaframe() { clear(); }

void kvn_cachedmediaframe::clear() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // With data nulled afterwards, a second clear() frees nothing.
    if (data) heap_cachefree(data);
    data = nullptr;
    size = 0;
    format = 0;
    file_offset = 0;
    file = nullptr;
}

std::int32_t kvn_cachedmediaframe::get_format() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return format;
}

std::uint32_t kvn_cachedmediaframe::get_size() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return size;
}
