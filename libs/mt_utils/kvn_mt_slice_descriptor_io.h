// Reading and writing slice descriptors at unaligned stream positions. The
// stream is little-endian, like every machine this library is built for.
#pragma once

#include <bit>
#include <cstring>

#include "kvn_mt_utils.h"

namespace kvn_mt {

static_assert(std::endian::native == std::endian::little, "slice streams are little-endian");

inline t_slicedescriptor read_descriptor(const char* at) {
    t_slicedescriptor d;
    std::memcpy(&d, at, sizeof d);
    return d;
}

inline void write_descriptor(char* at, const t_slicedescriptor& d) { std::memcpy(at, &d, sizeof d); }

}  // namespace kvn_mt
