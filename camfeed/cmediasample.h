// CMediaSample: a buffer of an allocator (or of a test) with the times and
// flags a source pin stamps on it.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>

#include "kvn_com_interfaces.h"

class CMediaSample : public IMediaSample {
public:
    // buffer may be null (a sample without memory); it outlives the sample.
    CMediaSample(std::uint8_t* buffer, std::int32_t size) : buffer_(buffer), size_(size), actual_(size) {}

    HRESULT GetPointer(std::uint8_t** buffer) override;
    std::int32_t GetSize() override { return size_; }
    std::int32_t GetActualDataLength() override { return actual_; }
    HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) override;
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetMediaTime(const std::int64_t* start, const std::int64_t* stop) override;
    HRESULT SetSyncPoint(bool sync_point) override;

    std::optional<std::pair<REFERENCE_TIME, REFERENCE_TIME>> Time() const { return time_; }
    std::optional<std::pair<std::int64_t, std::int64_t>> MediaTime() const { return media_time_; }
    bool IsSyncPoint() const { return sync_point_; }
    std::uint8_t* Buffer() const { return buffer_; }

private:
    std::uint8_t* buffer_;
    std::int32_t size_;
    std::int32_t actual_;
    std::optional<std::pair<REFERENCE_TIME, REFERENCE_TIME>> time_;
    std::optional<std::pair<std::int64_t, std::int64_t>> media_time_;
    bool sync_point_ = false;
};
