// CMediaType: a media type with its own copy of the format block.
#pragma once
#include <cstdint>
#include <vector>

#include "kvn_guid.h"

class CMediaType {
public:
    GUID majortype;
    GUID subtype;
    bool bFixedSizeSamples = false;
    bool bTemporalCompression = false;
    std::uint32_t lSampleSize = 0;
    GUID formattype;
    std::vector<std::uint8_t> format;  // the format block (cbFormat = size)

    // Replaces the format block with a copy of size bytes at data.
    void SetFormat(const void* data, std::size_t size);
    std::size_t FormatLength() const { return format.size(); }
    std::uint8_t* Format() { return format.data(); }
    const std::uint8_t* Format() const { return format.data(); }

    // Same major type, subtype, format type, format length and format bytes.
    bool MatchesFormat(const CMediaType& other) const;
};
