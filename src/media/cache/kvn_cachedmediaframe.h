// kvn_cachedmediaframe: one record of a media's frame store, for frame
// number index of its media. The media makes all of its records at once on
// the first get_cached_frame and owns them; they die with it, last first.
//
// A record is empty (format 0, no bytes), holds the frame's bytes in a
// block of the shared heap cache (a plain format: BGR or BGRA), or refers
// to the frame's data inside a loaded frame cache file (a compressed
// format). The format code says what the bytes are. A record held in
// memory is a member of its media's heap frame set and its size is counted
// in the set's cache_memory_total; a record held by a file counts nothing
// (the file is counted once). A media without a heap frame set keeps its
// frames uncounted.
//
// Threads: the record's lock guards every field but pinned; pinned is set
// and read without it (the compression thread pins the frames of the chunk
// it works on, and pinned frames stay in memory).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class kvn_cached_media;
class kvn_memcachefile;
class kvn_heap_frame_set;

// Frame format codes: the GL enumerants of the same value, and the
// program's own codes from 0xFF00.
namespace kvn_frame_format {
inline constexpr std::int32_t empty = 0;
inline constexpr std::int32_t bgr = 0x80E0;       // 3 bytes a pixel, in memory
inline constexpr std::int32_t bgra = 0x80E1;      // 4 bytes a pixel, in memory
inline constexpr std::int32_t dxt1 = 0x83F0;      // DXT1 blocks, packed
inline constexpr std::int32_t dxt5 = 0x83F3;      // DXT5 blocks, packed
inline constexpr std::int32_t lzf_bgra = 0xFF00;  // BGRA pixels, packed
inline constexpr std::int32_t lz4_bgra = 0xFF10;  // BGRA pixels, packed as LZ4 slices
inline constexpr std::int32_t lz4_dxt5 = 0xFF20;  // DXT5 blocks, packed as LZ4 slices
// True for the five codes whose bytes are packed (held by a cache file).
bool is_compressed(std::int32_t format);
}  // namespace kvn_frame_format

class kvn_cachedmediaframe {
public:
    // An empty record of frame index of media (not owned).
    kvn_cachedmediaframe(kvn_cached_media* media, std::int32_t index);
    // Empties the record; the bytes of a memory-held frame leave the total.
    ~kvn_cachedmediaframe();
    kvn_cachedmediaframe(const kvn_cachedmediaframe&) = delete;
    kvn_cachedmediaframe& operator=(const kvn_cachedmediaframe&) = delete;

    // Stores a copy of size bytes of a plain frame (BGR or BGRA). Size 0
    // empties the record. A block of the same size is reused. When the heap
    // cache has no block the default beep sounds and the record is empty.
    void set_data(const void* source, std::size_t size, std::int32_t format);
    // Writes the frame's bytes, unpacked as its format requires, into
    // destination (at most destination_size bytes). An empty record or a
    // null destination leaves the destination untouched.
    void decompress_into(void* destination, std::size_t destination_size);
    // Points the record at size bytes at offset inside a loaded cache file
    // (not owned). A memory-held frame gives its memory back first.
    void setDataByPointer(kvn_memcachefile* file, std::int32_t offset, std::uint32_t size, std::int32_t format);
    // Gives the bytes back and leaves the record empty; cache_memory_total
    // is the caller's to adjust.
    void clear();
    // Empties the record when it refers to owner's bytes (a cache file
    // being destroyed); a record another file or memory holds stays.
    void clear_if_held_by(const kvn_memcachefile* owner);

    // The memory of an unheld memory-held frame goes back; released is its
    // size. False when another thread holds the record (nothing changes).
    // The heap frame set's eviction uses it while holding the set's lock.
    bool try_release_memory(std::uint64_t& released);

    kvn_cached_media* get_media() const { return media; }
    std::int32_t get_index() const { return index; }
    // 0 while the record is empty.
    std::int32_t get_format() const;
    std::uint64_t get_size() const;
    bool is_empty() const { return get_format() == 0; }
    // The heap block (tests compare blocks across calls).
    const void* get_data() const;

    std::atomic<bool> pinned{false};

private:
    kvn_heap_frame_set* frame_set() const;
    // Empties the record and takes a memory-held frame's size off the total.
    void clear_and_uncount();
    // The address of the frame's bytes: the block, or the record in the file.
    const char* source_bytes() const;

    kvn_cached_media* const media;
    const std::int32_t index;
    mutable std::recursive_mutex lock;
    void* data = nullptr;    // a heap-cache block, owned
    std::uint64_t size = 0;  // bytes of data, or of the record inside file
    std::int32_t format = 0;
    std::int32_t file_offset = 0;
    kvn_memcachefile* file = nullptr;  // not owned
};
