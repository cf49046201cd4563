// Result codes of the FFmpeg decoding core: every operation of
// kvn_ffmpeg_decoder_core answers one of these instead of throwing. 0 is
// success; every other value is a failure or a condition the caller decides
// on (the movie unpacker treats video_end as the end of the file).
//
// kvn_ffmpeg_debug_print writes a formatted line to standard error when any
// of its mask bits is enabled by kvn_ffmpeg_set_debug_mask.
//
// Threads: any thread; the debug mask is one atomic word.
#pragma once
#include <cstdint>

using kvn_ffmpeg_result = std::uint32_t;

namespace kvn_ffmpeg_code {
inline constexpr kvn_ffmpeg_result ok = 0;
inline constexpr kvn_ffmpeg_result codec_generic = 1;
inline constexpr kvn_ffmpeg_result format_unsupported = 2;
inline constexpr kvn_ffmpeg_result no_video_stream = 3;
inline constexpr kvn_ffmpeg_result codec_unsupported = 4;
inline constexpr kvn_ffmpeg_result video_end = 5;
inline constexpr kvn_ffmpeg_result frame_action = 6;
inline constexpr kvn_ffmpeg_result decoder_generic = 7;
inline constexpr kvn_ffmpeg_result encoder_generic = 8;
inline constexpr kvn_ffmpeg_result buffer_empty = 9;
inline constexpr kvn_ffmpeg_result memory = 10;
inline constexpr kvn_ffmpeg_result not_initialized = 11;
inline constexpr kvn_ffmpeg_result generic = 12;
inline constexpr kvn_ffmpeg_result file_open = 13;
inline constexpr kvn_ffmpeg_result incorrect_arguments = 14;
inline constexpr kvn_ffmpeg_result already_initialized = 15;
inline constexpr kvn_ffmpeg_result file_write = 16;
inline constexpr kvn_ffmpeg_result no_media_stream = 17;
inline constexpr kvn_ffmpeg_result no_frame = 18;
}  // namespace kvn_ffmpeg_code

// The text of a result code; "Unknown error" for a value outside the table.
const char* kvn_ffmpeg_result_text(kvn_ffmpeg_result code);

void kvn_ffmpeg_set_debug_mask(std::uint32_t mask);
void kvn_ffmpeg_debug_print(std::uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
