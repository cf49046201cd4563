// kvn_dshow::IMediaSample: one sample as a filter hands it on: its buffer
// (valid only during the call) and the bytes it holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/capture/kvn_dshow_types.h"

namespace kvn_dshow {

class IMediaSample {
public:
    IMediaSample(const std::uint8_t* data, std::size_t length) : data_(data), length_(length) {}
    HRESULT GetPointer(const std::uint8_t** data) const {
        if (!data) return E_POINTER;
        *data = data_;
        return S_OK;
    }
    long GetActualDataLength() const { return static_cast<long>(length_); }

private:
    const std::uint8_t* data_;
    std::size_t length_;
};

// The receiver of a sample grabber's samples (method 0: SampleCB, 1:
// BufferCB). It runs on the streaming thread.
class ISampleGrabberCB {
public:
    virtual ~ISampleGrabberCB() = default;
    virtual HRESULT SampleCB(double time, IMediaSample* sample) = 0;
    virtual HRESULT BufferCB(double time, const std::uint8_t* buffer, long length) = 0;
};

}  // namespace kvn_dshow
