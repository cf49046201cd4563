#include "foundation/files/kvn_file_identity.h"

#include <sys/stat.h>

#include <cstring>

#include <wx/filename.h>

#include "foundation/math/kvn_murmur_hash2.h"

namespace {

constexpr std::int64_t unreadable_time = -1;
constexpr std::int64_t time_limit = 2147483647;  // 2^31 - 1, excluded

std::int64_t modification_seconds(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return unreadable_time;
    // Whole seconds of the time in milliseconds, as the system clock has it.
    const std::int64_t milliseconds =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    const std::int64_t seconds = milliseconds / 1000;
    if (seconds < 0 || seconds >= time_limit) return unreadable_time;
    return seconds;
}

}  // namespace

std::uint64_t file_identity_number(const wxFileName& file) {
    const wxCharBuffer narrow = file.GetFullPath().fn_str();
    const char* path = narrow.data() ? narrow.data() : "";
    const std::uint32_t hash = murmur_hash2(path, static_cast<std::int32_t>(std::strlen(path)), 0);
    const std::int64_t seconds = narrow.data() ? modification_seconds(path) : unreadable_time;
    return static_cast<std::uint64_t>(seconds) ^ static_cast<std::uint64_t>(hash);
}
