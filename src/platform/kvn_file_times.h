// The times the file system keeps for a file.
//
// Threads: any thread; nothing is kept between calls.
#pragma once
#include <cstdint>
#include <optional>

class kvn_file_times {
public:
    // The last modification of the file (links followed) in milliseconds
    // since 1970 UTC: whole seconds times 1000 plus the whole milliseconds
    // of the fraction. Nothing when the file's status cannot be read.
    static std::optional<std::int64_t> modification_milliseconds(const char* path);
};
