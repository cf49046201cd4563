/*
 * Offers camera frames from a named frame block as one fixed video format. The constructor turns
 * the settings into a size, a frame interval and the media type m_mt, which the connection checks
 * and format queries then read. DecideBufferSize opens the block, so it has to succeed before
 * FillBuffer can copy from it on the streaming thread. Where both locks are needed, m_pLock is
 * taken before m_cSharedState; FillBuffer takes only the latter.
 */
#include "ckvn_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "cautolock.h"
#include "csource.h"
#include "kvn_virtual_camera_settings.h"

namespace {

// Widens before multiplying, so the product is formed in 64 bits. Four bytes per pixel leave no
// row padding: 320 x 240 gives 307200.
std::int64_t stream_frame_bytes(int width, int height) { return std::int64_t{width} * height * 4; }

// The positive height marks the rows as bottom-up. Fields not set here stay zero, which matters
// because CheckMediaType compares the whole block byte by byte.
VIDEOINFOHEADER stream_video_info(int width, int height, REFERENCE_TIME interval) {
    VIDEOINFOHEADER info{};
    info.AvgTimePerFrame = interval;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<std::uint32_t>(stream_frame_bytes(width, height));
    return info;
}

}  // namespace

// Negative sizes count as 0. 1920 x 1080 has 66355200 bits per frame: 30 frames give 1990656000,
// while 60 would exceed 2147483647 and return that maximum.
std::int32_t Ckvn_Stream::BitsPerSecond(int width, int height, int fps) {
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    const std::int64_t frame_bits = stream_frame_bytes(std::max(0, width), std::max(0, height)) * 8;
    // Leaving here keeps the product with fps below within 64 bits.
    if (frame_bits > most) return static_cast<std::int32_t>(most);
    return static_cast<std::int32_t>(std::min(most, frame_bits * fps));
}

Ckvn_Stream::Ckvn_Stream(HRESULT* result, CSource* filter, const char* pin_name)
    : CSourceStream(nullptr, result, filter, pin_name) {
    CAutoLock hold(&m_cSharedState);
    const kvn_virtual_camera_settings settings = ReadVirtualCameraSettings();
    // Both dimensions must be usable; otherwise the pair stays at the 320 x 240 defaults instead
    // of mixing one setting with one default.
    if (settings.width > 0 && settings.height > 0) {
        m_iWidth = settings.width;
        m_iHeight = settings.height;
    }
    // The interval is in units of 100 ns: 25 frames per second give 400000, and a setting of 0
    // reads as 30 and gives 333333. UsableFps also prevents a division by zero.
    m_rtFrameLength = 10'000'000 / UsableFps(settings.fps);
    // Comes last because BuildMediaType reads the size and interval set above.
    m_mt = BuildMediaType();
}

Ckvn_Stream::~Ckvn_Stream() {
    // The streaming thread ends before the reader it copies from closes.
    Inactive();
    // Taken only after Inactive has joined the thread: FillBuffer takes this lock too, so joining
    // while holding it could wait forever.
    CAutoLock hold(&m_cSharedState);
    m_reader.Close();
}

CMediaType Ckvn_Stream::BuildMediaType() const {
    CMediaType type;
    const VIDEOINFOHEADER info = stream_video_info(m_iWidth, m_iHeight, m_rtFrameLength);
    type.SetFormat(&info, sizeof info);
    type.majortype = MEDIATYPE_Video;
    type.formattype = FORMAT_VideoInfo;
    type.bTemporalCompression = false;
    type.subtype = MEDIASUBTYPE_RGB32;
    type.bFixedSizeSamples = true;
    type.lSampleSize = static_cast<std::uint32_t>(stream_frame_bytes(m_iWidth, m_iHeight));
    return type;
}

// The casts select the right base subobject, since a void pointer can't be adjusted later. The
// reference goes through AddRef and so to the pin's owner.
HRESULT Ckvn_Stream::NonDelegatingQueryInterface(const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IAMStreamConfig) {
        *out = static_cast<IAMStreamConfig*>(this);
    } else if (iid == IID_IKsPropertySet) {
        *out = static_cast<IKsPropertySet*>(this);
    } else {
        return CSourceStream::NonDelegatingQueryInterface(iid, out);
    }
    AddRef();
    return S_OK;
}

// Position 0 is the single type. The position is tested before the pointer, so asking past the end
// reports no more items even with a null type.
HRESULT Ckvn_Stream::GetMediaType(int position, CMediaType* type) {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    if (!type) return E_POINTER;
    *type = m_mt;
    return S_OK;
}

// The format block must match exactly, so a type with another size or frame interval is refused.
HRESULT Ckvn_Stream::CheckMediaType(const CMediaType* type) {
    return type && type->MatchesFormat(m_mt) ? S_OK : E_INVALIDARG;
}

HRESULT Ckvn_Stream::SetMediaType(const CMediaType* type) { return CSourceStream::SetMediaType(type); }

HRESULT Ckvn_Stream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    CAutoLock hold(m_pLock);
    if (!allocator || !request) return E_POINTER;
    {
        CAutoLock shared(&m_cSharedState);
        // A reconnection keeps the block opened by the first connection.
        if (!m_reader.IsOpen() && !m_reader.Open(SharedFrameBuffer::CameraBlockName(CLSID_Camfeed.text()),
                                                 stream_frame_bytes(m_iWidth, m_iHeight), frame_timeout_ms))
            return E_OUTOFMEMORY;
    }
    // One buffer is enough for the streaming loop, which hands each sample back before it asks for
    // the next.
    request->cBuffers = 1;
    request->cbBuffer = static_cast<std::int32_t>(stream_frame_bytes(m_iWidth, m_iHeight));
    ALLOCATOR_PROPERTIES actual{};
    if (const HRESULT set = allocator->SetProperties(request, &actual); !kvn_succeeded(set)) return set;
    // The allocator may grant less than requested; a buffer too small for a whole frame fails the
    // connection.
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

// Runs at the start of each streaming thread, before its first FillBuffer, so the time stamps of a
// new run begin at 0 again.
HRESULT Ckvn_Stream::OnThreadCreate() {
    m_iFrameNumber = 0;
    return S_OK;
}

HRESULT Ckvn_Stream::FillBuffer(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    std::uint8_t* buffer = nullptr;
    sample->GetPointer(&buffer);
    // A sample without memory counts as filled, but gets no times and does not advance the frame
    // number.
    if (!buffer) return S_OK;
    CAutoLock hold(&m_cSharedState);
    const std::uint8_t* payload = m_reader.Lock();
    // This failure makes the streaming loop end the stream and report an abort to the filter.
    if (!payload) return E_FAIL;
    // The smaller of the two sizes bounds the copy, so it neither reads past the payload nor
    // writes past the sample.
    const std::int64_t bytes = std::min<std::int64_t>(sample->GetSize(), m_reader.PayloadSize());
    if (bytes > 0) std::memcpy(buffer, payload, static_cast<std::size_t>(bytes));
    // Released right after the copy, so the block is not held while the sample is stamped.
    m_reader.Unlock();
    // Each stop equals the next start. With an interval of 333333, frame 3 runs from 999999 to
    // 1333332.
    REFERENCE_TIME start = m_iFrameNumber * m_rtFrameLength;
    REFERENCE_TIME stop = start + m_rtFrameLength;
    sample->SetTime(&start, &stop);
    // Media time counts frames rather than time: frame 3 spans 3 to 4.
    std::int64_t media_start = m_iFrameNumber;
    std::int64_t media_stop = m_iFrameNumber + 1;
    sample->SetMediaTime(&media_start, &media_stop);
    ++m_iFrameNumber;
    // Uncompressed frames don't depend on earlier ones, so each is a valid starting point.
    sample->SetSyncPoint(true);
    return S_OK;
}

HRESULT Ckvn_Stream::Set(const GUID&, std::uint32_t, void*, std::uint32_t, void*, std::uint32_t) { return E_NOTIMPL; }

// Supports a size query: with null data only the length is returned. The length is also written
// before the size check, so a caller whose buffer is too short learns what it needs.
HRESULT Ckvn_Stream::Get(const GUID& set, std::uint32_t id, void*, std::uint32_t, void* data, std::uint32_t data_length,
                         std::uint32_t* returned) {
    if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (!data && !returned) return E_POINTER;
    if (returned) *returned = sizeof(GUID);
    if (!data) return S_OK;
    if (data_length < sizeof(GUID)) return E_UNEXPECTED;
    std::memcpy(data, &PIN_CATEGORY_CAPTURE, sizeof(GUID));
    return S_OK;
}

// Reports the category as readable only, in line with Set, which answers E_NOTIMPL.
HRESULT Ckvn_Stream::QuerySupported(const GUID& set, std::uint32_t id, std::uint32_t* support) {
    if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (support) *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}

HRESULT Ckvn_Stream::SetFormat(const CMediaType*) { return S_OK; }

// The copy has its own format block, so the caller may change or delete it without touching m_mt.
HRESULT Ckvn_Stream::GetFormat(CMediaType** type) {
    if (!type) return E_POINTER;
    *type = new CMediaType(m_mt);
    return S_OK;
}

// The size is the number of bytes GetStreamCaps writes, so the caller's capabilities buffer must
// hold at least that many.
HRESULT Ckvn_Stream::GetNumberOfCapabilities(int* count, int* size) {
    if (!count || !size) return E_POINTER;
    *count = 1;
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT Ckvn_Stream::GetStreamCaps(int, CMediaType** type, std::uint8_t* capabilities) {
    if (!type || !capabilities) return E_POINTER;
    // Held by a unique_ptr until the end, so an exception on the way does not leak it and *type is
    // set only on success.
    auto copy = std::make_unique<CMediaType>(m_mt);
    VIDEOINFOHEADER info{};
    // Relies on the format block holding a whole VIDEOINFOHEADER, as BuildMediaType stores it.
    std::memcpy(&info, copy->Format(), sizeof info);
    const REFERENCE_TIME per_frame = info.AvgTimePerFrame;
    info = stream_video_info(m_iWidth, m_iHeight, per_frame);
    copy->SetFormat(&info, sizeof info);
    copy->majortype = MEDIATYPE_Video;
    copy->subtype = MEDIASUBTYPE_RGB32;
    copy->formattype = FORMAT_VideoInfo;
    copy->bTemporalCompression = false;
    copy->bFixedSizeSamples = false;
    copy->lSampleSize = info.bmiHeader.biSizeImage;

    const int fps = UsableFps(ReadVirtualCameraSettings().fps);
    VIDEO_STREAM_CONFIG_CAPS caps{};
    caps.guid = FORMAT_VideoInfo;
    caps.VideoStandard = 0;
    const SIZE size{m_iWidth, m_iHeight};
    caps.InputSize = caps.MinCroppingSize = caps.MaxCroppingSize = size;
    // Equal minimum and maximum tell the host that the size can't be changed.
    caps.MinOutputSize = caps.MaxOutputSize = size;
    caps.MinFrameInterval = caps.MaxFrameInterval = REFERENCE_TIME{1000 / fps} * 10000;
    caps.MinBitsPerSecond = caps.MaxBitsPerSecond = BitsPerSecond(m_iWidth, m_iHeight, 25);
    std::memcpy(capabilities, &caps, sizeof caps);
    *type = copy.release();
    return S_OK;
}
