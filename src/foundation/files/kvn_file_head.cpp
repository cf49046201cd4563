/*
 * Reads a file in 64 KiB blocks until it ends or the bound is passed, then cuts the result to one
 * byte past the bound.
 */
#include "foundation/files/kvn_file_head.h"

#include <cstdio>
#include <memory>

bool read_file_head(const std::string& utf8_path, std::size_t max_bytes, std::string& bytes) {
    bytes.clear();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(utf8_path.c_str(), "rb"), &std::fclose);
    if (!stream) return false;
    char buffer[65536];
    // With max_bytes 100000 two full blocks give 131072 bytes, later cut to 100001. A size equal
    // to the bound must read on, to see whether more follows.
    while (bytes.size() <= max_bytes) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, stream.get());
        bytes.append(buffer, count);
        if (count < sizeof buffer) break;
    }
    // A short block means the end of the file or an error; only ferror tells them apart.
    if (std::ferror(stream.get()) != 0) {
        bytes.clear();
        return false;
    }
    if (bytes.size() > max_bytes + 1) bytes.resize(max_bytes + 1);
    return true;
}
