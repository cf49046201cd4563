// Ckvn_Stream: the camera's one output pin. It offers one type (32-bit RGB,
// bottom-up rows, at the size and rate of the camera settings), opens the
// frame block when its buffers are sized, fills each sample with one frame
// copied under the block's lock and stamps it with its frame times, and
// answers the capture-pin category and stream configuration queries.
// Threads: the host's threads for connection and queries; FillBuffer and
// OnThreadCreate on the streaming thread. The pin's shared-state lock keeps
// a copy from overlapping the reader's close.
#pragma once
#include <cstdint>

#include "csourcestream.h"
#include "kvn_com_interfaces.h"
#include "platform/kvn_shared_frame_buffer.h"

class Ckvn_Stream : public CSourceStream, public IKsPropertySet, public IAMStreamConfig {
public:
    static constexpr std::uint32_t frame_timeout_ms = 5000;
    static constexpr int default_fps = 30;

    Ckvn_Stream(HRESULT* result, CSource* filter, const char* pin_name);
    ~Ckvn_Stream() override;

    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** out) override;

    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    // Quality messages are not acted on.
    HRESULT Notify(CUnknown* sender, std::int64_t quality) { return E_NOTIMPL; }

    HRESULT Set(const GUID& set, std::uint32_t id, void* instance, std::uint32_t instance_length, void* data,
                std::uint32_t data_length) override;
    HRESULT Get(const GUID& set, std::uint32_t id, void* instance, std::uint32_t instance_length, void* data,
                std::uint32_t data_length, std::uint32_t* returned) override;
    HRESULT QuerySupported(const GUID& set, std::uint32_t id, std::uint32_t* support) override;

    HRESULT SetFormat(const CMediaType* type) override;
    HRESULT GetFormat(CMediaType** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, CMediaType** type, std::uint8_t* capabilities) override;

    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    REFERENCE_TIME FrameInterval() const { return m_rtFrameLength; }
    const SharedFrameBuffer& Reader() const { return m_reader; }

    // A frame rate of 0 or below reads as the default.
    static int UsableFps(int fps) { return fps > 0 ? fps : default_fps; }
    // Bits per second of a stream, saturated at the 32-bit field's maximum.
    static std::int32_t BitsPerSecond(int width, int height, int fps);

private:
    CMediaType BuildMediaType() const;

    CCritSec m_cSharedState;
    SharedFrameBuffer m_reader;
    int m_iHeight = 240;
    int m_iWidth = 320;
    REFERENCE_TIME m_rtFrameLength = 333333;
    std::int64_t m_iFrameNumber = 0;
};
