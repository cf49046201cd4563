// The value types of the capture graph layer (kvn_dshow): class and type
// identifiers, media types with their video format block, pin directions,
// graph states and the result codes its operations answer. They carry the
// names and layouts that the graph's callers are written against.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kvn_com_result.h"

namespace kvn_dshow {

// A default-constructed value is all zeros and so equals GUID_NULL. The defaulted comparisons go
// field by field in declaration order, which also lets identifiers serve as keys of ordered
// containers.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};
    bool operator==(const GUID& other) const = default;
    auto operator<=>(const GUID& other) const = default;
};
using CLSID = GUID;
using REFERENCE_TIME = std::int64_t;

// Stands for "not set": the sample grabber takes it in its wanted type as no restriction and in
// its input type as not connected, and subtype_of_fourcc returns it for a pixel code it does not
// know.
inline constexpr GUID GUID_NULL{};
inline constexpr GUID CLSID_VideoInputDeviceCategory{
    0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_SampleGrabber{0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
inline constexpr GUID CLSID_NullRenderer{0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
inline constexpr GUID CLSID_DSMemoryRenderer{
    0xD7A2CE2F, 0x8221, 0x4B80, {0xB0, 0x86, 0xB7, 0x95, 0xD9, 0xC8, 0x45, 0xF5}};
inline constexpr GUID MEDIATYPE_Video{0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIATYPE_Audio{0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// The one RGB subtype that the fourcc mapping knows and that the sample grabber converts to; RGB24
// and ARGB32 map to no pixel code.
inline constexpr GUID MEDIASUBTYPE_RGB32{0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB24{0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_ARGB32{0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}};
inline constexpr GUID MEDIASUBTYPE_YUY2{0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIASUBTYPE_NV12{0x3231564E, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID FORMAT_VideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_VideoInfo2{0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID PIN_CATEGORY_CAPTURE{
    0xFB6C4281, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID PIN_CATEGORY_PREVIEW{
    0xFB6C4282, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};

// The failure codes have the top bit set and are therefore negative as HRESULT, which is what the
// sign tests in FilterGraph::Run rely on.
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// Positive, so it passes a ">= 0" test as success; Disconnect answers it for a pin that had no
// connection.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<HRESULT>(0x80040207u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760091u);

// A system error number in result form.
constexpr HRESULT result_from_errno(int error) {
    // Zero is handled apart because it would otherwise become 0x80070000, a failure. The mask
    // keeps the number out of the upper half: error 16 becomes 0x80070010.
    return error == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

#pragma pack(push, 1)
// video_type fills this with 0, 0, width, height, so right and bottom lie one past the last pixel.
struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct BITMAPINFOHEADER {
    // The size of this structure itself, without anything that follows it.
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    // For RGB the sign tells the row order: positive is bottom row first, negative top row first.
    // Code that needs the number of rows must take the absolute value, as format_of_type does.
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    // Zero for plain RGB; video_type puts the pixel code here for YUV.
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    std::uint32_t dwBitRate = 0;
    std::uint32_t dwBitErrorRate = 0;
    // The duration of a frame in units of 100 ns: 30 frames per second give 333333. Zero means
    // that the rate is not known.
    REFERENCE_TIME AvgTimePerFrame = 0;
    BITMAPINFOHEADER bmiHeader;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
// Two rectangles of 16 bytes, two 4-byte rates, an 8-byte time and the 40-byte bitmap header make
// 88. The structure is copied to and from format blocks as raw bytes, so a change of its layout
// changes what those blocks mean.
static_assert(sizeof(VIDEOINFOHEADER) == 88);

// The format block is held by value, so a copied media type shares nothing with its source. The
// block has to be read according to formattype.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    GUID formattype;
    std::vector<std::uint8_t> format;  // the format block (cbFormat bytes)

    // The video header of the format block, when it is one of at least 88
    // bytes of FORMAT_VideoInfo.
    bool video_info(VIDEOINFOHEADER& header) const {
        // On false the caller's header is left as it was. A longer block is accepted and the bytes
        // after the header are ignored.
        if (formattype != FORMAT_VideoInfo || format.size() < sizeof(VIDEOINFOHEADER)) return false;
        // Copied rather than cast, so the byte vector is not accessed through a pointer to another
        // type.
        std::memcpy(&header, format.data(), sizeof(header));
        return true;
    }
    void set_video_info(const VIDEOINFOHEADER& header) {
        formattype = FORMAT_VideoInfo;
        // Cuts a longer block down to the header; whatever followed it is lost.
        format.resize(sizeof(header));
        std::memcpy(format.data(), &header, sizeof(header));
    }
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

}  // namespace kvn_dshow
