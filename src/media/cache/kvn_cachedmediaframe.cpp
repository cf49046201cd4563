/*
 * Holds the bytes of one media frame, either in an owned heap-cache block or as a reference into a
 * loaded cache file, and unpacks them on request. set_data and setDataByPointer fill a record,
 * decompress_into reads it, and clear and its variants empty it. The format code tells the two
 * holdings apart, and so decides what is freed and counted. Calls into the heap frame set are made
 * with the record's lock held; eviction comes from the other side, which is why try_release_memory
 * does not wait.
 */
#include "media/cache/kvn_cachedmediaframe.h"

#include <lzf.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/system/kvn_heapmanager.h"
#include "kvn_mt_utils.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_memcachefile.h"
#include "media/hap/kvn_heap_frame_set.h"

bool kvn_frame_format::is_compressed(std::int32_t format) {
    return format == dxt1 || format == dxt5 || format == lzf_bgra || format == lz4_bgra || format == lz4_dxt5;
}

namespace {

// An empty record is neither plain nor compressed, so its size is not counted.
bool frame_format_is_plain(std::int32_t format) {
    return format == kvn_frame_format::bgr || format == kvn_frame_format::bgra;
}

// Byte counts handed to the unpackers, which count in 32 bits.
std::int32_t frame_int32_length(std::uint64_t bytes) {
    // A length of 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a negative count.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int32_t>::max()));
}

// The heap cache could not supply a frame block: a tone, where a tone can
// be given (the toolkit's bell is the GUI thread's).
void frame_memory_beep() {
    if (wxThread::IsMain()) wxBell();
}

}  // namespace

kvn_cachedmediaframe::kvn_cachedmediaframe(kvn_cached_media* media, std::int32_t index) : media(media), index(index) {}

kvn_cachedmediaframe::~kvn_cachedmediaframe() { clear_and_uncount(); }

kvn_heap_frame_set* kvn_cachedmediaframe::frame_set() const { return media ? media->get_heap_frame_set() : nullptr; }

void kvn_cachedmediaframe::clear_and_uncount() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Worked out before clear, which zeroes size and format: a 400-byte BGRA frame gives -400, a
    // file-held one 0.
    const std::int64_t change = frame_format_is_plain(format) ? -static_cast<std::int64_t>(size) : 0;
    clear();
    if (kvn_heap_frame_set* set = frame_set()) set->add_bytes(change);
}

void kvn_cachedmediaframe::set_data(const void* source, std::size_t new_size, std::int32_t new_format) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (new_size == 0) {
        clear_and_uncount();
        return;
    }
    std::int64_t change = 0;
    // With an equal size and a plain format the block is reused and change stays 0. Growing a
    // plain frame from 300 to 400 bytes counts +100; replacing a file-held record of 300 bytes
    // counts the full +400.
    if (!data || new_size != size || !frame_format_is_plain(format)) {
        // A file-held record counted nothing; its reference goes.
        const std::uint64_t counted = frame_format_is_plain(format) ? size : 0;
        void* block = nullptr;
        if (kvn_heapmanager* heap = kvn_heapmanager_acquire()) {
            heap->cachefree(data);
            data = nullptr;
            block = heap->cachemalloc(new_size);
            kvn_heapmanager_release();
        }
        if (!block) {
            frame_memory_beep();
            size = counted;  // clear_and_uncount takes the counted bytes off
            // The plain code is what makes clear_and_uncount subtract size. A record that was
            // empty or file-held has counted 0, so nothing comes off.
            format = kvn_frame_format::bgra;
            clear_and_uncount();
            return;
        }
        data = block;
        file = nullptr;
        file_offset = 0;
        change = static_cast<std::int64_t>(new_size) - static_cast<std::int64_t>(counted);
        size = new_size;
    }
    format = new_format;
    std::memcpy(data, source, new_size);
    kvn_heap_frame_set* set = frame_set();
    if (set) {
        set->insert(this);
        set->add_bytes(change);
    }
}

// Takes no lock itself: decompress_into holds it for as long as it uses the address.
const char* kvn_cachedmediaframe::source_bytes() const {
    if (data) return static_cast<const char*>(data);
    if (file) return static_cast<const char*>(file->get_pointer(file_offset, static_cast<std::int32_t>(size)));
    return nullptr;
}

void kvn_cachedmediaframe::decompress_into(void* destination, std::size_t destination_size) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!destination) return;
    const char* source = source_bytes();
    if (!source) return;
    char* out = static_cast<char*>(destination);
    if (kvn_frame_format::is_compressed(format)) {
        // The media's flag, not the record's format code, picks the unpacker.
        if (media && media->is_mt_compressed()) {
            mt_decompress(source, frame_int32_length(size), out, frame_int32_length(destination_size), MT_COMP_LZ4);
        } else {
            lzf_decompress(source, static_cast<unsigned int>(frame_int32_length(size)), out,
                           static_cast<unsigned int>(frame_int32_length(destination_size)));
        }
    } else if (frame_format_is_plain(format)) {
        // The smaller size wins: a 400-byte frame going into 300 bytes is cut after 300.
        std::memcpy(out, source, std::min<std::uint64_t>(size, destination_size));
    }
}

void kvn_cachedmediaframe::setDataByPointer(kvn_memcachefile* new_file, std::int32_t offset, std::uint32_t new_size,
                                            std::int32_t new_format) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (format != kvn_frame_format::empty) {
        // A file-held record owns no memory, so its reference is simply overwritten below. A plain
        // one must first free its block and leave the total.
        if (kvn_frame_format::is_compressed(format)) {
            wxLogGeneric(wxLOG_Debug, "%s", "kvn_cachedmediaframe::setDataByPointer double load");
        } else {
            clear_and_uncount();
        }
    }
    file = new_file;
    file_offset = offset;
    format = new_format;
    size = new_size;
}

void kvn_cachedmediaframe::clear() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Has to be tested before format is reset below. File-held records have no block to free, and
    // setDataByPointer did not put them in the set.
    if (!kvn_frame_format::is_compressed(format)) {
        if (data) heap_cachefree(data);
        if (kvn_heap_frame_set* set = frame_set()) set->erase(this);
    }
    data = nullptr;
    size = 0;
    format = kvn_frame_format::empty;
    file_offset = 0;
    file = nullptr;
    pinned.store(false);
}

void kvn_cachedmediaframe::clear_if_held_by(const kvn_memcachefile* owner) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Memory-held records have a null file, so without the owner test a null owner would match and
    // empty them.
    if (owner && file == owner) clear();
}

bool kvn_cachedmediaframe::try_release_memory(std::uint64_t& released) {
    // Waiting here could deadlock: the evicting thread holds the set's lock, while a thread in
    // set_data holds this lock and calls into the set.
    std::unique_lock<std::recursive_mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock()) return false;
    released = frame_format_is_plain(format) ? size : 0;
    clear();
    return true;
}

std::int32_t kvn_cachedmediaframe::get_format() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return format;
}

std::uint64_t kvn_cachedmediaframe::get_size() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return size;
}

const void* kvn_cachedmediaframe::get_data() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // The lock ends with the return, so the address is good only until the record is next refilled
    // or cleared.
    return data;
}
