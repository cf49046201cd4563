/*
 * Stores one end of a connection and carries samples across it; questions about media types go to
 * the owning filter. The lock covers just the link and its type and is released before a filter is
 * called.
 */
#include "platform/capture/kvn_dshow_pin.h"

#include <utility>

#include "platform/capture/kvn_dshow_filter.h"

namespace kvn_dshow {

IPin::IPin(IBaseFilter& filter, PIN_DIRECTION direction, std::wstring name)
    : filter_(filter), direction_(direction), name_(std::move(name)) {}

std::vector<AM_MEDIA_TYPE> IPin::EnumMediaTypes() const { return filter_.offered_types(*this); }

bool IPin::QueryAccept(const AM_MEDIA_TYPE& type) const { return filter_.accepts(*this, type); }

std::shared_ptr<IPin> IPin::ConnectedTo() const {
    std::lock_guard lock(lock_);
    // The link is weak, so two connected pins do not keep each other alive.
    return connected_.lock();
}

HRESULT IPin::ConnectionMediaType(AM_MEDIA_TYPE& type) const {
    std::lock_guard lock(lock_);
    if (connected_.expired()) return VFW_E_NOT_CONNECTED;
    type = connection_type_;
    return S_OK;
}

void IPin::join(const std::shared_ptr<IPin>& other, const AM_MEDIA_TYPE& type) {
    {
        std::lock_guard lock(lock_);
        connected_ = other;
        connection_type_ = type;
    }
    // Called after the lock is released: the filter gets this pin and may query its connection,
    // which would lock the same non-recursive mutex again.
    filter_.on_connected(*this, type);
}

void IPin::leave() {
    std::lock_guard lock(lock_);
    connected_.reset();
    connection_type_ = {};
}

void IPin::deliver(const std::uint8_t* data, std::size_t length, REFERENCE_TIME time) const {
    std::shared_ptr<IPin> input;
    {
        std::lock_guard lock(lock_);
        // The shared pointer keeps the input pin alive during receive, while leave() can proceed
        // without waiting for the sample to be processed.
        input = connected_.lock();
    }
    if (input) input->filter().receive(*input, data, length, time);
}

}  // namespace kvn_dshow
