/*
 * Converts a record to and from its compressed disk form. save builds the plain bytes with encode,
 * packs them in memory and writes them through the atomic writer. Reading takes two steps in a
 * fixed order: load_header fills the fields and notes where the header ends, then load opens the
 * file again, skips that far and reads the pixels. The order of fields in encode and load_header
 * must stay the same, and a change to it needs a new current_version.
 */
#include "browser/kvn_fileinfo.h"

#include <filesystem>
#include <system_error>

#include <zlib.h>

#include "browser/kvn_fileinfo_reader.h"
#include "platform/kvn_atomic_file_writer.h"

namespace {

// Low byte first, whatever the machine's own order: 5014 (0x1396) becomes 0x96, 0x13 and six zero
// bytes.
void put_number(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_text(std::vector<std::uint8_t>& out, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
}

// A failure to remove is ignored, since load_header returns false either way.
void remove_record(const std::string& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

bool sizes_in_bounds(const kvn_fileinfo& record) {
    return record.thumbnail_size == kvn_fileinfo::thumbnail_bytes &&
           record.thumbnail_width == kvn_fileinfo::thumbnail_side &&
           record.thumbnail_height == kvn_fileinfo::thumbnail_side;
}

}  // namespace

std::vector<std::uint8_t> kvn_fileinfo::encode() const {
    std::vector<std::uint8_t> out;
    put_number(out, version);
    put_text(out, media_path);
    put_text(out, thumbnail_path);
    put_number(out, static_cast<std::uint64_t>(modified));
    put_number(out, width);
    put_number(out, height);
    put_number(out, frame_rate);
    put_number(out, frame_count);
    put_text(out, video_codec);
    put_text(out, audio_codec);
    put_text(out, reserved_text);
    put_number(out, thumbnail_width);
    put_number(out, thumbnail_height);
    put_number(out, reserved_number);
    put_text(out, size_text);
    put_number(out, thumbnail_size);
    // thumbnail_size is written even when there are no pixels. Such a record still passes the size
    // check in load_header, and load then finds the stream ended and leaves thumbnail empty.
    if (thumbnail && thumbnail_size != 0) out.insert(out.end(), thumbnail->begin(), thumbnail->end());
    return out;
}

bool kvn_fileinfo::save() const {
    if (thumbnail_path.empty()) return false;
    const std::vector<std::uint8_t> plain = encode();
    // compressBound gives the largest possible result, so compress2 cannot run out of room.
    // packed_size goes in as the capacity and comes back as the bytes really used.
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(plain.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packed_size, plain.data(), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return false;
    kvn_atomic_file_writer writer{std::filesystem::path(thumbnail_path)};
    if (writer.stream() == nullptr) return false;
    if (std::fwrite(packed.data(), 1, packed_size, writer.stream()) != packed_size) return false;
    // Reached only after the whole packed record was written, so a short write never gets
    // committed.
    return writer.commit();
}

bool kvn_fileinfo::load_header(const std::string& record_file) {
    std::error_code error;
    if (!std::filesystem::exists(record_file, error)) return false;
    if (std::filesystem::file_size(record_file, error) == 0 || error) {
        remove_record(record_file);
        return false;
    }
    kvn_fileinfo_reader in(record_file);
    version = in.number();
    media_path = in.text(longest_text);
    thumbnail_path = in.text(longest_text);
    modified = static_cast<std::int64_t>(in.number());
    width = in.number();
    height = in.number();
    frame_rate = in.number();
    frame_count = in.number();
    video_codec = in.text(longest_text);
    audio_codec = in.text(longest_text);
    reserved_text = in.text(longest_text);
    thumbnail_width = in.number();
    thumbnail_height = in.number();
    reserved_number = in.number();
    size_text = in.text(longest_text);
    thumbnail_size = in.number();
    // One test of ok() is enough for all the reads above, because a failed reader returns 0 or an
    // empty text from then on. The fields may hold partial values here, so valid must be false.
    // The size check also limits the buffer that load allocates to 196608 bytes.
    if (!in.ok() || version != current_version || !sizes_in_bounds(*this)) {
        remove_record(record_file);
        valid = false;
        return false;
    }
    // Counts decompressed bytes, not file bytes, so load can only use it through the reader's
    // skip.
    header_length = in.position();
    valid = true;
    return true;
}

bool kvn_fileinfo::load() {
    std::error_code error;
    if (!valid || thumbnail_path.empty() || thumbnail_size == 0 || !std::filesystem::exists(thumbnail_path, error))
        return false;
    kvn_fileinfo_reader in(thumbnail_path);
    if (!in.ok() || !in.skip(header_length)) return false;
    std::vector<std::uint8_t> bytes(thumbnail_size);
    if (in.bytes(bytes.data(), bytes.size())) {
        thumbnail = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    } else {
        thumbnail.reset();
    }
    return true;
}

bool kvn_fileinfo::set_thumbnail(std::vector<std::uint8_t> bytes) {
    if (bytes.size() != thumbnail_size || thumbnail_size == 0) return false;
    // A new buffer is made instead of writing into the old one, so copies of the record that share
    // the old pixels keep them unchanged.
    thumbnail = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return true;
}

void kvn_fileinfo::free_thumbnail() {
    thumbnail.reset();
    // With a size of 0, load and set_thumbnail both return false until thumbnail_size is set
    // again.
    thumbnail_size = 0;
}
