/*
 * Holds the bytes of one cache file and gives out addresses inside them. Opening sets base once
 * the bytes are reachable, and get_pointer checks a range against size before it adds the offset.
 * add_record fills three parallel lists, from which attach_frames points the media's frames at
 * this object before the registry takes ownership. The destructor undoes this in reverse: frames
 * first, then the registry, then the bytes.
 */
#include "media/cache/kvn_memcachefile.h"

#include <wx/log.h>

#include <cstdio>
#include <utility>

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_heapmanager.h"
#include "media/cache/kvn_cache_file_registry.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_cachedmediaframe.h"

// base must point into the member, not the parameter, so it is taken after the move. media stays
// null, which makes attach_frames return at once.
kvn_memcachefile::kvn_memcachefile(std::vector<char> file_bytes) : bytes(std::move(file_bytes)) {
    size = static_cast<std::int64_t>(bytes.size());
    base = bytes.data();
}

// A negative size counts as 0; both ways of opening then leave base null.
kvn_memcachefile::kvn_memcachefile(const std::string& path, std::int32_t file_size, kvn_cached_media* owner,
                                   open_mode mode, kvn_cache_file_registry* files)
    : media(owner), size(file_size < 0 ? 0 : file_size), registry(files) {
    if (mode == open_mode::mapped) {
        open_mapped(path);
    } else {
        open_read(path);
    }
}

void kvn_memcachefile::open_mapped(const std::string& path) {
    // Records the mode asked for: it stays true even when the mapping fails.
    mapped = true;
    // Failures are silent: without bytes the reader finds no header. Every
    // record is read soon after loading: the pages are mapped in now, on
    // the loading thread, not one fault at a time while frames unpack, and
    // read once ahead of the unpacking by the warmer.
    if (!mapping.open(path, 0, 3)) return;
    if (size <= 0 || !mapping.map_view(window, 0, static_cast<std::uint64_t>(size))) return;
    base = static_cast<const char*>(window.get_base());
    warmer.start(base, window.get_length());
    wxLogGeneric(wxLOG_Debug, "succ. mapped %s", path);
}

// Failures leave base null and no mapping open, so get_pointer answers null and the reader finds
// no header.
void kvn_memcachefile::open_read(const std::string& path) {
    if (size <= 0) return;
    if (kvn_heapmanager* heap = kvn_heapmanager_acquire()) {
        heap_block = heap->cachemalloc(static_cast<std::size_t>(size));
        kvn_heapmanager_release();
    }
    if (!heap_block) {
        KVN_INFO("P005: Cannot load cache file - no memory left");
        return;
    }
    // Stays 0 when fopen fails as well as when nothing is read, so both reach the same report; the
    // heap block is then freed by the destructor.
    std::size_t got = 0;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        got = std::fread(heap_block, 1, static_cast<std::size_t>(size), in);
        std::fclose(in);
    }
    if (got == 0) {
        KVN_INFO("P004: Cannot load cache file - file read error");
        return;
    }
    // A file shorter than its size on opening keeps only what was read.
    size = static_cast<std::int64_t>(got);
    base = static_cast<const char*>(heap_block);
}

kvn_memcachefile::~kvn_memcachefile() {
    // The warmer reads the mapping: it ends before the mapping does.
    warmer.stop();
    if (media) {
        // Needs the media to be alive still. Frames that no longer point at this file are left
        // alone.
        for (const std::int32_t frame : frames) {
            kvn_cachedmediaframe* record = media->get_cached_frame(static_cast<unsigned>(frame));
            if (record) record->clear_if_held_by(this);
        }
    }
    unregister();
    if (heap_block) heap_cachefree(heap_block);
    window.unmap();
    mapping.close();
}

const void* kvn_memcachefile::get_pointer(std::int32_t offset, std::int32_t length) const {
    if (offset < 0 || length < 0) return nullptr;
    // Added in 64 bits, so an offset near 2147483647 plus a length cannot wrap round and pass the
    // check.
    const std::int64_t end = static_cast<std::int64_t>(offset) + length;
    if (end > size) return nullptr;
    if (base) return base + offset;
    if (!mapping.is_open()) return nullptr;
    std::lock_guard<std::mutex> hold(window_lock);
    const std::uint64_t granule = allocation_granularity();
    // A view has to start at a multiple of the granule. With a granule of 65536, 100 bytes at
    // 70000 map from 65536 with a reach of 4564, and the address returned lies 4464 into the
    // window.
    const std::uint64_t start = static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(offset) % granule;
    const std::uint64_t reach = static_cast<std::uint64_t>(end) - start;
    if (!const_cast<file_mapping&>(mapping).map_view(window, start, reach)) return nullptr;
    if (window.get_length() < reach) return nullptr;
    return static_cast<const char*>(window.get_base()) + (static_cast<std::uint64_t>(offset) - start);
}

// The three lists share one index and must grow together.
void kvn_memcachefile::add_record(std::int32_t offset, std::int32_t data_size, std::int32_t frame) {
    offsets.push_back(offset);
    sizes.push_back(data_size);
    frames.push_back(frame);
}

// Needs a media; attach_frames checks that first. Without alpha both the mt and the other branch
// end in dxt1, unless the frames were stored without DXT.
std::int32_t kvn_memcachefile::frame_format_code() const {
    if (media->is_mt_compressed()) {
        if (media->is_stored_without_dxt()) return kvn_frame_format::lz4_bgra;
        return media->has_alpha() ? kvn_frame_format::lz4_dxt5 : kvn_frame_format::dxt1;
    }
    if (media->is_stored_without_dxt()) return kvn_frame_format::lzf_bgra;
    return media->has_alpha() ? kvn_frame_format::dxt5 : kvn_frame_format::dxt1;
}

void kvn_memcachefile::attach_frames() {
    if (!media) return;
    const std::int32_t code = frame_format_code();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The frame receives this object and an offset, not an address, so the object has to
        // outlive its use by the frame.
        kvn_cachedmediaframe* record = media->get_cached_frame(static_cast<unsigned>(frames[i]));
        if (record) record->setDataByPointer(this, offsets[i], static_cast<std::uint32_t>(sizes[i]), code);
    }
    // Stays the last step: from here on the registry decides how long this object lives.
    if (registry) registry->adopt(std::unique_ptr<kvn_memcachefile>(this));
}

void kvn_memcachefile::unregister() {
    if (registry) registry->release(this);
}
