/*
 * Turns one frame cache file into frames that the media's store can point at. kvn_readcache maps
 * the asked frame to its chunk, turns away a file that is locked, unreadable or older than the
 * time the media gives for that chunk, and opens the rest as a kvn_memcachefile. The header is
 * checked and its flags go into the media, then the record chain fills the file's lists. Attaching
 * comes last, because it derives the frame format from those flags; on earlier exits the
 * unique_ptr destroys the file object.
 */
#include "media/cache/kvn_medialoader.h"

#include <unistd.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_memcachefile.h"
#include "platform/kvn_file_times.h"

namespace {

namespace fmt = kvn_cache_file_format;

// Builds the value byte by byte, so at needs no alignment and the host's byte order does not
// matter: 4C 01 00 00 gives 76 + 1 * 256 = 332. A top byte of 80 or more gives a negative number.
std::int32_t mload_int32(const void* at) {
    const auto* b = static_cast<const unsigned char*>(at);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// The header fields the reader uses.
struct mload_header {
    std::int32_t frame_count = 0;
    std::int32_t first_record = 0;
    // One byte more than the four copied in, so the tag stays zero-terminated.
    char tag[5] = {};
    std::int32_t duration_micro = 0;
};

// Fills header only from a file whose magic and both version numbers fit; false also when the file
// is shorter than a header or its bytes could not be had.
bool mload_read_header(const kvn_memcachefile& file, mload_header& header) {
    const auto* bytes = static_cast<const char*>(file.get_pointer(0, fmt::header_size));
    if (!bytes) return false;
    const std::string magic(bytes, strnlen(bytes, 32));
    if (magic != fmt::magic) return false;
    if (mload_int32(bytes + 32) > fmt::format_version) return false;
    if (mload_int32(bytes + 36) < fmt::oldest_software_version) return false;
    header.frame_count = mload_int32(bytes + 44);
    header.first_record = mload_int32(bytes + 48);
    std::memcpy(header.tag, bytes + 52, 4);
    header.duration_micro = mload_int32(bytes + 64);
    if (header.first_record < fmt::header_size) return false;
    // More records than a chunk holds cannot be a file of this program.
    return header.frame_count >= 0 && header.frame_count <= fmt::chunk_frames;
}

// Sets all three flags for the whole media, not just this chunk. A tag not listed here keeps the
// defaults: alpha, not mt, stored with DXT. frame_format_code later reads them, so "kvn6" ends as
// lz4_dxt5 and "kvn4" as lzf_bgra.
void mload_apply_tag(kvn_cached_media& media, const mload_header& header) {
    const std::string tag(header.tag);
    bool alpha = true, mt = false, without_dxt = false;
    if (tag == "kvn1" || tag == "kvn2") {
        alpha = false;
    } else if (tag == "kvn4") {
        without_dxt = true;
    } else if (tag == "kvn5") {
        mt = true;
        without_dxt = true;
    } else if (tag == "kvn6") {
        mt = true;
    }
    media.set_alpha(alpha);
    media.set_mt_compressed(mt);
    media.set_stored_without_dxt(without_dxt);
}

// keep attaches the records and lists the chunk in loaded_chunks; keep_unlisted attaches without
// listing it; reject drops the file object; reject_and_delete also removes the file from disk.
enum class mload_walk { keep, keep_unlisted, reject, reject_and_delete };

// Walks the record chain into the file's lists; i: the records read.
mload_walk mload_walk_records(kvn_memcachefile& file, const kvn_cached_media& media, const mload_header& header,
                              std::int32_t first, std::int32_t& i, std::int32_t& data_total, const std::string& path) {
    const auto media_frames = static_cast<std::int64_t>(media.get_frame_count());
    const std::int64_t file_size = file.get_file_size();
    std::int64_t record = header.first_record;
    i = 0;
    data_total = 0;
    while (i < header.frame_count) {
        const std::int64_t frame = first + i;
        // Records beyond the media's last frame are ignored and those before them stay.
        if (frame >= media_frames) return mload_walk::keep;
        const std::int64_t data = record + 4;
        if (data > file_size) {
            // The chain ended before the header's count. With 120 media frames and first 100, last
            // is min(50, 20) - 1 = 19: ending at i = 19 lacks only the final frame and is kept,
            // ending at i = 10 deletes the file.
            const std::int64_t last = std::min<std::int64_t>(fmt::chunk_frames, media_frames - first) - 1;
            if (i >= last) return mload_walk::keep;
            wxLogGeneric(wxLOG_Debug, "!removed file cache (missin frames: %i) %s", static_cast<int>(last - i), path);
            return mload_walk::reject_and_delete;
        }
        const void* next_at = file.get_pointer(static_cast<std::int32_t>(record), 4);
        if (!next_at) return mload_walk::keep_unlisted;
        const std::int64_t next = static_cast<std::uint32_t>(mload_int32(next_at));
        // A chain running backwards or past the end is not a file of ours.
        if (next < data || next > file_size) return mload_walk::reject;
        // The link names the next record, so the length is a difference: a record at 333 linking
        // to 1333 has its data at 337 and 996 bytes of it.
        const std::int64_t length = next - data;
        // An empty record is accepted only as the last one counted: of 50 records, i = 49 keeps
        // the file and i = 48 rejects it.
        if (length == 0) return header.frame_count - i <= 1 ? mload_walk::keep : mload_walk::reject;
        file.add_record(static_cast<std::int32_t>(data), static_cast<std::int32_t>(length),
                        static_cast<std::int32_t>(frame));
        // The lengths are separate pieces of a file under 2 GB, so the sum fits 32 bits.
        data_total += static_cast<std::int32_t>(length);
        record = next;
        ++i;
    }
    return mload_walk::keep;
}

// Step 2 of the reader: the file exists, is free, readable and not stale.
bool mload_file_usable(kvn_cached_media& media, std::int32_t first, const std::string& path,
                       const kvn_cache_files& files) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    if (files.lock_names.is_locked(path)) return false;
    if (access(path.c_str(), R_OK) != 0) return false;
    const auto modified = kvn_file_times::modification_milliseconds(path.c_str());
    if (!modified) return false;
    // Without a valid source time the age check is skipped; equal times count as fresh. Both sides
    // are in milliseconds.
    const wxDateTime source_time = media.get_cache_chunk(static_cast<unsigned>(first));
    return !source_time.IsValid() || source_time.GetValue().GetValue() <= *modified;
}

}  // namespace

// Integer division drops the remainder: frame 73 gives 1 * 50 = 50, frame 49 gives 0.
std::int32_t cache_chunk_first_frame(std::int32_t frame) {
    return (frame / kvn_cache_file_format::chunk_frames) * kvn_cache_file_format::chunk_frames;
}

// Only the name and extension are replaced, the folder stays: frame 120 becomes "__100.kvc".
wxFileName cache_chunk_file_name(const kvn_cached_media& media, std::int32_t frame) {
    wxFileName name = media.get_source_filename();
    name.SetName(wxString::Format("__%i", static_cast<int>(cache_chunk_first_frame(frame))));
    name.SetExt("kvc");
    return name;
}

bool kvn_readcache(kvn_cached_media& media, std::int32_t frame, kvn_cache_files& files) {
    if (media.get_frame_count() == 0) return false;
    // Wrapped before the chunk is computed, so that the file name and the first frame belong to a
    // frame the media has.
    const auto wrapped = static_cast<std::int32_t>(media.wrap_frame_index(static_cast<float>(frame)));
    const std::int32_t first = cache_chunk_first_frame(wrapped);
    const std::string path = cache_chunk_file_name(media, wrapped).GetFullPath().utf8_string();
    if (!mload_file_usable(media, first, path, files)) return false;
    std::error_code error;
    const auto file_size = std::filesystem::file_size(path, error);
    if (error) return false;
    if (file_size == 0) {
        wxLogGeneric(wxLOG_Debug, "%s", "!removed file cache of 0 bytes");
        std::filesystem::remove(path, error);
        return false;
    }
    // Offsets are 32-bit: a larger file cannot be one of ours.
    if (file_size > 0x7fffffffu) return false;
    // The is_locked answer may be outdated by now, so the file is opened only when this call takes
    // the read lock.
    if (!files.lock_names.try_take_read_lock(path)) return false;
    const auto mode = files.optimize_ssd ? kvn_memcachefile::open_mode::mapped : kvn_memcachefile::open_mode::read;
    auto file =
        std::make_unique<kvn_memcachefile>(path, static_cast<std::int32_t>(file_size), &media, mode, &files.registry);
    // The lock spans just the opening; later reads go through the file object's own mapping or
    // heap block.
    files.lock_names.set_read_lock_name(kvn_cache_file_format::no_read_lock);

    mload_header header;
    // Leaving here changes nothing in the media and keeps the file on disk.
    if (!mload_read_header(*file, header)) return false;
    mload_apply_tag(media, header);
    media.set_frame_duration(static_cast<float>(header.duration_micro) / 1000.0f);

    std::int32_t read = 0;
    std::int32_t data_total = 0;
    const mload_walk walk = mload_walk_records(*file, media, header, first, read, data_total, path);
    // The range is inclusive: first 100 with 20 records read is listed as 100 to 119. data_total
    // leaves out the 4-byte links.
    if (walk == mload_walk::keep) files.loaded_chunks.append({&media, first, first + read - 1, data_total});
    if (walk == mload_walk::reject || walk == mload_walk::reject_and_delete || !file->has_records()) {
        // The mapping or heap block goes before the file is removed from disk.
        file.reset();
        if (walk == mload_walk::reject_and_delete) std::filesystem::remove(path, error);
        return false;
    }
    // attach_frames passes the object to the registry, which then owns it; a unique_ptr still
    // holding it would delete it a second time.
    file.release()->attach_frames();
    return true;
}
