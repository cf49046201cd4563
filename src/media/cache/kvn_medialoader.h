// Frame cache files: one file per chunk of up to 50 frames starting at a
// multiple of 50, named "__<first frame>.kvc" in the media's cache folder.
// A file holds a 332-byte header, a zero byte, then one record per frame:
// the absolute offset of the next record (32-bit, little-endian) followed by
// the frame's packed data. kvn_readcache reads a file back, checks it and
// attaches its frames to the media's frame store.
//
// Threads: kvn_readcache runs on the loader and the compression thread;
// the names of files in use keep it away from a file being written or
// opened by the other thread.
#pragma once
#include <wx/filename.h>

#include <cstdint>

class kvn_cached_media;
struct kvn_cache_files;

namespace kvn_cache_file_format {
inline constexpr std::int32_t chunk_frames = 50;
inline constexpr std::int32_t header_size = 332;
inline constexpr std::int32_t first_record_offset = 333;
inline constexpr std::int32_t format_version = 7;
inline constexpr std::int32_t software_version = 5014;
inline constexpr std::int32_t oldest_software_version = 1544;
inline constexpr const char* magic = "kovanta";
inline constexpr const char* no_write_lock = "nowritelockedfile";
inline constexpr const char* no_read_lock = "noreadlockedfile";
}  // namespace kvn_cache_file_format

// The first frame of frame's chunk.
std::int32_t cache_chunk_first_frame(std::int32_t frame);
// The file of frame's chunk in media's cache folder.
wxFileName cache_chunk_file_name(const kvn_cached_media& media, std::int32_t frame);
// True when the file of frame's chunk was read and its frames attached.
bool kvn_readcache(kvn_cached_media& media, std::int32_t frame, kvn_cache_files& files);
