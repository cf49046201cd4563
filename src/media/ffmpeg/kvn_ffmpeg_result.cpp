/*
 * Turns result codes into fixed texts and prints debug lines for the enabled mask bits.
 */
#include "media/ffmpeg/kvn_ffmpeg_result.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Indexed by the code's value, so the order must match kvn_ffmpeg_code: a new code needs its text
// at the same place.
constexpr std::array<const char*, 19> kvn_ffmpeg_result_texts = {
    "Ok",
    "Codec generic error",
    "Format is not supported",
    "No video stream found",
    "Codec unsupported",
    "Video end reached",
    "Frame action error",
    "Decoder generic error",
    "Encoder generic error",
    "Frame buffer is empty",
    "Memory error",
    "Not initialized",
    "Generic error",
    "File open error",
    "Incorrect arguments",
    "Already initialized",
    "File write error",
    "No media stream found",
    "No frame",
};

std::atomic<std::uint32_t> kvn_ffmpeg_debug_mask{0};

}  // namespace

const char* kvn_ffmpeg_result_text(kvn_ffmpeg_result code) {
    // The code is unsigned, so one comparison covers every bad value: 18 gives "No frame", 19 the
    // fallback.
    if (code >= kvn_ffmpeg_result_texts.size()) return "Unknown error";
    return kvn_ffmpeg_result_texts[code];
}

void kvn_ffmpeg_set_debug_mask(std::uint32_t mask) { kvn_ffmpeg_debug_mask.store(mask); }

void kvn_ffmpeg_debug_print(std::uint32_t mask, const char* format, ...) {
    // One shared bit is enough; the initial mask 0 silences everything.
    if ((kvn_ffmpeg_debug_mask.load() & mask) == 0) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
