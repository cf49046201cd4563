// The interfaces the camera filter offers and uses, reduced to the calls the
// filter and its host make. Who calls: the host's threads; Receive and
// EndOfStream come from the pin's streaming thread.
#pragma once
#include <cstdint>

#include "cmediatype.h"
#include "kvn_com_codes.h"
#include "kvn_video_formats.h"

// One buffer on its way downstream, with its times.
class IMediaSample {
public:
    virtual ~IMediaSample() = default;
    virtual HRESULT GetPointer(std::uint8_t** buffer) = 0;  // null buffer: none
    virtual std::int32_t GetSize() = 0;
    virtual std::int32_t GetActualDataLength() = 0;
    virtual HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) = 0;
    // E_FAIL when the sample carries no time.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT SetMediaTime(const std::int64_t* start, const std::int64_t* stop) = 0;
    virtual HRESULT SetSyncPoint(bool sync_point) = 0;
};

// Hands out the buffers of a connection.
class IMemAllocator {
public:
    virtual ~IMemAllocator() = default;
    virtual HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT Commit() = 0;
    // Wakes a waiting GetBuffer, which then fails.
    virtual HRESULT Decommit() = 0;
    // A free sample (owned by the allocator, valid until it is handed back).
    virtual HRESULT GetBuffer(IMediaSample** sample) = 0;
    virtual void ReleaseBuffer(IMediaSample* sample) = 0;
};

// The downstream pin a source pin connects to.
class IMemInputPin {
public:
    virtual ~IMemInputPin() = default;
    // S_OK when the type is acceptable.
    virtual HRESULT ReceiveConnection(const CMediaType& type) = 0;
    virtual void GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0;
    // S_OK to go on; anything else stops the stream.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT EndOfStream() = 0;
};

// Property queries on a pin (its category).
class IKsPropertySet {
public:
    virtual ~IKsPropertySet() = default;
    virtual HRESULT Set(const GUID& set, std::uint32_t id, void* instance, std::uint32_t instance_length, void* data,
                        std::uint32_t data_length) = 0;
    virtual HRESULT Get(const GUID& set, std::uint32_t id, void* instance, std::uint32_t instance_length, void* data,
                        std::uint32_t data_length, std::uint32_t* returned) = 0;
    virtual HRESULT QuerySupported(const GUID& set, std::uint32_t id, std::uint32_t* support) = 0;
};

inline constexpr std::uint32_t AMPROPERTY_PIN_CATEGORY = 0;
inline constexpr std::uint32_t KSPROPERTY_SUPPORT_GET = 1;

// The format a capture pin offers and its capabilities.
class IAMStreamConfig {
public:
    virtual ~IAMStreamConfig() = default;
    virtual HRESULT SetFormat(const CMediaType* type) = 0;
    // A new copy the caller deletes.
    virtual HRESULT GetFormat(CMediaType** type) = 0;
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    virtual HRESULT GetStreamCaps(int index, CMediaType** type, std::uint8_t* capabilities) = 0;
};
