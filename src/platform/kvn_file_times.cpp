/*
 * Joins stat's seconds and nanoseconds into one millisecond count: 3 s and 250999999 ns give 3250.
 */
#include "platform/kvn_file_times.h"

#include <sys/stat.h>

std::optional<std::int64_t> kvn_file_times::modification_milliseconds(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}
