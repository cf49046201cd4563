// The records a video media type and its stream capabilities carry, laid out
// byte for byte as capture hosts read them (little-endian, natural
// alignment), with their sizes checked.
#pragma once
#include <cstdint>

#include "kvn_guid.h"

using REFERENCE_TIME = std::int64_t;  // units of 100 ns

struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SIZE {
    std::int32_t cx = 0, cy = 0;
};

inline constexpr std::uint32_t BI_RGB = 0;

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // above 0: rows run bottom-up
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    std::uint32_t dwBitRate = 0;
    std::uint32_t dwBitErrorRate = 0;
    REFERENCE_TIME AvgTimePerFrame = 0;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);

struct VIDEO_STREAM_CONFIG_CAPS {
    GUID guid;
    std::uint32_t VideoStandard = 0;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    std::int32_t CropGranularityX = 0, CropGranularityY = 0;
    std::int32_t CropAlignX = 0, CropAlignY = 0;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    std::int32_t OutputGranularityX = 0, OutputGranularityY = 0;
    std::int32_t StretchTapsX = 0, StretchTapsY = 0;
    std::int32_t ShrinkTapsX = 0, ShrinkTapsY = 0;
    REFERENCE_TIME MinFrameInterval = 0;
    REFERENCE_TIME MaxFrameInterval = 0;
    std::int32_t MinBitsPerSecond = 0;
    std::int32_t MaxBitsPerSecond = 0;
};
static_assert(sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128);

// What a downstream pin asks of the buffers and what the allocator grants.
struct ALLOCATOR_PROPERTIES {
    std::int32_t cBuffers = 0;
    std::int32_t cbBuffer = 0;
    std::int32_t cbAlign = 0;
    std::int32_t cbPrefix = 0;
};
