// Reading the descriptor list of a slice stream before anything is written.
#pragma once

#include <cstdint>
#include <vector>

#include "kvn_mt_utils.h"

namespace kvn_mt {

// The descriptors of the stream's slices, in stream order, or an empty list
// when the stream has no slice or breaks what mt_compress guarantees: every
// descriptor and payload lies inside in_len bytes and the terminator is
// there; compressed_offset is the descriptor's offset + 16; payloads hold
// at most LZF_SLICE bytes (a stored one exactly its uncompressed_len);
// slice k starts at k * LZF_SLICE, is no longer than the first slice and
// ends inside out_len bytes.
std::vector<t_slicedescriptor> walk_slices(const char* in_data, std::int32_t in_len, std::int32_t out_len);

}  // namespace kvn_mt
