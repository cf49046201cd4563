// kvn_dshow::IPin: one pin of a capture graph filter, input or output. A
// pin knows its filter, the pin it is connected to and the media type of
// that connection; an output pin hands each sample to the filter of the
// input pin it is connected to.
//
// Threads: connections change on the graph owner's thread while the graph
// is not running; deliver runs on a streaming thread. The connection is
// read and changed under the pin's lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/capture/kvn_dshow_types.h"

namespace kvn_dshow {

class IBaseFilter;

class IPin {
public:
    IPin(IBaseFilter& filter, PIN_DIRECTION direction, std::wstring name);

    PIN_DIRECTION QueryDirection() const { return direction_; }
    IBaseFilter& filter() const { return filter_; }
    const std::wstring& name() const { return name_; }
    // The media types the pin offers, in its order (its filter's answer).
    std::vector<AM_MEDIA_TYPE> EnumMediaTypes() const;
    // Whether the pin takes that type (its filter's answer).
    bool QueryAccept(const AM_MEDIA_TYPE& type) const;
    // The pin at the other end, empty when unconnected.
    std::shared_ptr<IPin> ConnectedTo() const;
    // The type of the connection; VFW_E_NOT_CONNECTED when there is none.
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE& type) const;

    // Both ends are joined by the graph.
    void join(const std::shared_ptr<IPin>& other, const AM_MEDIA_TYPE& type);
    void leave();
    // An output pin: the sample to the filter of the connected input pin.
    void deliver(const std::uint8_t* data, std::size_t length, REFERENCE_TIME time) const;

private:
    IBaseFilter& filter_;
    PIN_DIRECTION direction_;
    std::wstring name_;
    mutable std::mutex lock_;
    std::weak_ptr<IPin> connected_;
    AM_MEDIA_TYPE connection_type_;
};

}  // namespace kvn_dshow
