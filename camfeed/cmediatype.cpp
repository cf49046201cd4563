/*
 * Copies and compares format blocks by their bytes.
 */
#include "cmediatype.h"

#include <cstring>

// Null data with a size leaves a block of that many zeros.
void CMediaType::SetFormat(const void* data, std::size_t size) {
    format.assign(size, 0);
    if (data && size) std::memcpy(format.data(), data, size);
}

bool CMediaType::MatchesFormat(const CMediaType& other) const {
    return majortype == other.majortype && subtype == other.subtype && formattype == other.formattype &&
           format == other.format;
}
