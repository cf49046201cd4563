/*
 * Feeds a file through inflate in chunks and hands out the decompressed bytes in the sizes the
 * caller asks for. number, text and skip all go through bytes, which calls fill when the input
 * runs dry and is where position_ grows. ok_ is set only when the constructor fully succeeds and
 * is never set again after a failure, so a caller may read many fields and test ok() once at the
 * end.
 */
#include "browser/kvn_fileinfo_reader.h"

#include <array>

namespace {
constexpr std::size_t input_chunk = 64 * 1024;
// inflateInit2's window bits: 15, plus 32 to take a zlib or a gzip header.
constexpr int any_header_window = 15 + 32;
}  // namespace

kvn_fileinfo_reader::kvn_fileinfo_reader(const std::string& file) : input_(input_chunk) {
    file_ = std::fopen(file.c_str(), "rb");
    if (file_ == nullptr) return;
    if (inflateInit2(&stream_, any_header_window) != Z_OK) return;
    inflating_ = true;
    ok_ = true;
}

kvn_fileinfo_reader::~kvn_fileinfo_reader() {
    // inflateEnd may run only on a stream that inflateInit2 has set up.
    if (inflating_) inflateEnd(&stream_);
    if (file_ != nullptr) std::fclose(file_);
}

bool kvn_fileinfo_reader::fill() {
    // Called only when the input is used up, so no unread bytes are overwritten. Zero bytes can
    // mean the end of the file or a read error; both count as failure.
    const std::size_t got = std::fread(input_.data(), 1, input_.size(), file_);
    if (got == 0) return false;
    stream_.next_in = input_.data();
    stream_.avail_in = static_cast<uInt>(got);
    return true;
}

bool kvn_fileinfo_reader::bytes(std::uint8_t* out, std::size_t count) {
    if (!ok_) return false;
    stream_.next_out = out;
    stream_.avail_out = static_cast<uInt>(count);
    while (stream_.avail_out > 0) {
        if (ended_ || (stream_.avail_in == 0 && !fill())) {
            ok_ = false;
            return false;
        }
        const int result = inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Not a failure in itself, since the last wanted byte may arrive together with the
            // end. If more is still wanted, the next round fails.
            ended_ = true;
        } else if (result != Z_OK) {
            ok_ = false;
            return false;
        }
    }
    position_ += count;
    return true;
}

bool kvn_fileinfo_reader::skip(std::uint64_t count) {
    // A compressed stream cannot be sought, so skipped bytes are inflated and thrown away: 10000
    // go as 4096, 4096 and 1808.
    std::array<std::uint8_t, 4096> scratch{};
    while (count > 0 && ok_) {
        const std::size_t part = count < scratch.size() ? static_cast<std::size_t>(count) : scratch.size();
        if (!bytes(scratch.data(), part)) return false;
        count -= part;
    }
    return ok_;
}

std::uint64_t kvn_fileinfo_reader::number() {
    std::array<std::uint8_t, 8> raw{};
    if (!bytes(raw.data(), raw.size())) return 0;
    std::uint64_t value = 0;
    // Starts at the highest byte, the last one stored, so 0x96, 0x13 and six zeros give 0x1396 =
    // 5014.
    for (std::size_t i = raw.size(); i-- > 0;) value = (value << 8) | raw[i];
    return value;
}

std::string kvn_fileinfo_reader::text(std::uint32_t longest) {
    std::array<std::uint8_t, 4> raw{};
    if (!bytes(raw.data(), raw.size())) return {};
    const std::uint32_t length = static_cast<std::uint32_t>(raw[0]) | (static_cast<std::uint32_t>(raw[1]) << 8) |
                                 (static_cast<std::uint32_t>(raw[2]) << 16) |
                                 (static_cast<std::uint32_t>(raw[3]) << 24);
    // Checked before the string is made, so a damaged length cannot cause a huge allocation.
    if (length > longest) {
        ok_ = false;
        return {};
    }
    std::string value(length, '\0');
    if (length > 0 && !bytes(reinterpret_cast<std::uint8_t*>(value.data()), length)) return {};
    return value;
}
