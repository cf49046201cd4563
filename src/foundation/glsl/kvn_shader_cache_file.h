// The bytes of one shader cache file, all integers little-endian:
//   version  u32  the build number (5014)
//   key      u32  the program key
//   five times, in stage order: length u32, then that many bytes of the
//   stage's source (UTF-8, no terminator).
// Pure byte work, no files and no GL.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/glsl/kvn_shader_stage_set.h"

namespace kvn_shader_cache_file {

std::string encode(std::uint32_t key, const shader_stage_set& stages);

enum class decode_status {
    ok,
    other_version,  // not written by this build: left alone
    truncated,      // shorter than its header or than a length it states
};

struct decoded {
    decode_status status = decode_status::truncated;
    std::uint32_t key = 0;
    shader_stage_set stages;  // default set with the five sources filled in
};

// Every length is checked against the bytes that remain, so a damaged
// length never makes the reader allocate or read beyond the file. Bytes
// after the fifth source are ignored.
decoded decode(std::string_view bytes);

}  // namespace kvn_shader_cache_file
