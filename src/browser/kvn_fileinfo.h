// kvn_fileinfo: the file information of one media file for the file browser
// and the CITP media server: size text, picture size, frame rate, frame
// count, codec names and a 256 x 256 thumbnail (blue-green-red bytes, bottom
// row first), with the compressed record on disk that carries it from one
// run to the next.
//
// The thumbnail pixels are shared and never changed once made: a copy of a
// record shares them, and every copy holds its own reference.
//
// Disk record: one zlib stream holding, in this order, version, media path,
// record path, modification time, width, height, frame rate, frame count,
// video codec, audio codec, an empty text, thumbnail width, thumbnail height,
// 0, size text and thumbnail byte count (the header), then the thumbnail
// bytes when there is a thumbnail. Numbers are 8 bytes little-endian, texts a
// 4-byte little-endian byte count and UTF-8 bytes.
//
// Threads: a record is one thread's own; the worker hands out copies.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class kvn_fileinfo {
public:
    static constexpr std::uint64_t current_version = 5014;
    static constexpr std::uint64_t thumbnail_side = 256;
    static constexpr std::uint64_t thumbnail_bytes = thumbnail_side * thumbnail_side * 3;
    // Longest text a disk record may hold; a longer one makes it corrupt.
    static constexpr std::uint32_t longest_text = 64 * 1024;

    using pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

    bool valid = false;
    bool from_disk = false;
    std::uint64_t version = 0;
    std::string media_path;
    std::string thumbnail_path;
    std::int64_t modified = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t frame_rate = 0;
    std::uint64_t frame_count = 0;
    std::string video_codec;
    std::string audio_codec;
    std::string reserved_text;
    std::uint64_t thumbnail_width = 0;
    std::uint64_t thumbnail_height = 0;
    std::uint64_t reserved_number = 0;
    std::string size_text;
    std::uint64_t thumbnail_size = 0;
    pixels thumbnail;
    // In memory only: the byte count of the header in the decompressed record.
    std::uint64_t header_length = 0;

    // Writes the record to thumbnail_path in one step (a new file renamed
    // over the old one). False when the file could not be written.
    bool save() const;
    // Reads the header of the record file into this record. A missing file
    // gives false; an empty, undecodable, truncated or foreign-version file,
    // or one whose texts or thumbnail sizes are out of bounds, is deleted and
    // gives false.
    bool load_header(const std::string& record_file);
    // Reads the thumbnail of a record whose header was read. A record
    // written without thumbnail keeps none and still gives true.
    bool load();
    // Takes exactly thumbnail_size bytes as the thumbnail; false otherwise.
    bool set_thumbnail(std::vector<std::uint8_t> bytes);
    // Drops this record's reference to the pixels; thumbnail_size becomes 0.
    void free_thumbnail();

    // The decompressed bytes of the record as save() writes them.
    std::vector<std::uint8_t> encode() const;
};
