/*
 * Combines a file's path hash and modification time into one number.
 */
#include "foundation/files/kvn_file_identity.h"

#include <cstring>

#include <wx/filename.h>

#include "foundation/math/kvn_murmur_hash2.h"
#include "platform/kvn_file_times.h"

namespace {

constexpr std::int64_t unreadable_time = -1;
constexpr std::int64_t time_limit = 2147483647;  // 2^31 - 1, excluded

std::int64_t modification_seconds(const char* path) {
    const auto milliseconds = kvn_file_times::modification_milliseconds(path);
    if (!milliseconds) return unreadable_time;
    // Whole seconds of the time in milliseconds, as the system clock has it.
    const std::int64_t seconds = *milliseconds / 1000;
    // The lower bound keeps real times apart from -1, the mark for an unreadable one.
    if (seconds < 0 || seconds >= time_limit) return unreadable_time;
    return seconds;
}

}  // namespace

std::uint64_t file_identity_number(const wxFileName& file) {
    const wxCharBuffer narrow = file.GetFullPath().fn_str();
    // path points into narrow, which must therefore live until the last use below.
    const char* path = narrow.data() ? narrow.data() : "";
    const std::uint32_t hash = murmur_hash2(path, static_cast<std::int32_t>(std::strlen(path)), 0);
    const std::int64_t seconds = narrow.data() ? modification_seconds(path) : unreadable_time;
    // Seconds 0x6553F100 and hash 0x12345678 give 0x7767A778, with the upper half zero; seconds -1
    // and the same hash give 0xFFFFFFFFEDCBA987.
    return static_cast<std::uint64_t>(seconds) ^ static_cast<std::uint64_t>(hash);
}
