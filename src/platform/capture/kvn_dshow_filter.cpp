/*
 * Supplies the neutral behaviour of a filter: state changes are just recorded, no type is offered
 * or accepted, and samples are ignored. A derived filter overrides what it needs and calls the
 * base Run, Pause or Stop to record the state.
 */
#include "platform/capture/kvn_dshow_filter.h"

#include <cerrno>

namespace kvn_dshow {

HRESULT IBaseFilter::Run() {
    state_ = State_Running;
    return S_OK;
}

HRESULT IBaseFilter::Pause() {
    state_ = State_Paused;
    return S_OK;
}

HRESULT IBaseFilter::Stop() {
    state_ = State_Stopped;
    return S_OK;
}

std::vector<AM_MEDIA_TYPE> IBaseFilter::offered_types(const IPin&) const { return {}; }

bool IBaseFilter::accepts(const IPin&, const AM_MEDIA_TYPE&) const { return false; }

void IBaseFilter::on_connected(IPin&, const AM_MEDIA_TYPE&) {}

void IBaseFilter::receive(const IPin&, const std::uint8_t*, std::size_t, REFERENCE_TIME) {}

std::vector<kvn_capture_control> IBaseFilter::property_controls() const { return {}; }

int IBaseFilter::set_property_control(std::uint32_t, std::int32_t) { return EINVAL; }

IPin& IBaseFilter::add_pin(PIN_DIRECTION direction, const std::wstring& name) {
    // Call order becomes enumeration order. The returned reference stays valid as the vector
    // grows, because the pin itself lives on the heap.
    pins_.push_back(std::make_shared<IPin>(*this, direction, name));
    return *pins_.back();
}

}  // namespace kvn_dshow
