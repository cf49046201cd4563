// kvn_fileinfo_reader: reads a compressed file-information record from its
// decompressed byte stream (zlib or gzip, found by the stream's header),
// piece by piece, so that the header is read without inflating the
// thumbnail. Every read is bounded: a short stream, a text above the
// record's limit or a damaged stream makes the reader fail, and a failed
// reader stays failed.
//
// Threads: one object per user.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

class kvn_fileinfo_reader {
public:
    explicit kvn_fileinfo_reader(const std::string& file);
    ~kvn_fileinfo_reader();
    kvn_fileinfo_reader(const kvn_fileinfo_reader&) = delete;
    kvn_fileinfo_reader& operator=(const kvn_fileinfo_reader&) = delete;

    bool ok() const { return ok_; }
    // Decompressed bytes taken so far.
    std::uint64_t position() const { return position_; }

    std::uint64_t number();
    std::string text(std::uint32_t longest);
    // Fills the buffer; false (and failed) when the stream holds fewer bytes.
    bool bytes(std::uint8_t* out, std::size_t count);
    // Skips decompressed bytes.
    bool skip(std::uint64_t count);

private:
    bool fill();

    std::FILE* file_ = nullptr;
    z_stream stream_{};
    bool inflating_ = false;
    bool ended_ = false;
    bool ok_ = false;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> input_;
};
