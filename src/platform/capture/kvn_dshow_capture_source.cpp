/*
 * Wraps a capture device as a graph source with a single output pin. Running starts the device
 * with a callback that pushes each frame out of that pin, and pausing or stopping halts the device
 * before the filter state changes. Formats pass through as media types in both directions, and
 * device errno values become result codes.
 */
#include "platform/capture/kvn_dshow_capture_source.h"

#include <utility>

#include "platform/capture/kvn_dshow_video_types.h"

namespace kvn_dshow {

// The device must not be null: the destructor and the other methods use it unchecked.
capture_source_filter::capture_source_filter(std::unique_ptr<kvn_capture_device> device) : device_(std::move(device)) {
    add_pin(PINDIR_OUTPUT, L"Capture");
}

// The callback refers to the output pin, which the base class owns, so streaming has to end before
// the base is destroyed.
capture_source_filter::~capture_source_filter() { device_->stop(); }

HRESULT capture_source_filter::Run() {
    if (!device_->is_streaming()) {
        const IPin& output = *EnumPins().front();
        // The counter lives in the callback and is passed as the sample time: 0, 1, 2 and so on,
        // from 0 again after each start.
        const int error = device_->start(
            [&output, counter = REFERENCE_TIME{0}](const std::uint8_t* data, std::size_t length) mutable {
                output.deliver(data, length, counter++);
            });
        // Returning here leaves the filter state as it was.
        if (error != 0) return result_from_errno(error);
    }
    return IBaseFilter::Run();
}

HRESULT capture_source_filter::Pause() {
    device_->stop();
    return IBaseFilter::Pause();
}

HRESULT capture_source_filter::Stop() {
    device_->stop();
    return IBaseFilter::Stop();
}

std::vector<AM_MEDIA_TYPE> capture_source_filter::offered_types(const IPin&) const {
    std::vector<AM_MEDIA_TYPE> types;
    for (const kvn_capture_format& format : device_->formats()) types.push_back(video_type(format));
    return types;
}

void capture_source_filter::on_connected(IPin&, const AM_MEDIA_TYPE& type) {
    const kvn_capture_format wanted = format_of_type(type);
    if (wanted.fourcc != 0) device_->set_format(wanted.fourcc, wanted.width, wanted.height);
}

std::vector<kvn_capture_control> capture_source_filter::property_controls() const { return device_->controls(); }

int capture_source_filter::set_property_control(std::uint32_t id, std::int32_t value) {
    return device_->set_control(id, value);
}

HRESULT capture_source_filter::GetFormat(AM_MEDIA_TYPE& type) const {
    type = video_type(device_->current_format());
    return S_OK;
}

HRESULT capture_source_filter::SetFormat(const AM_MEDIA_TYPE& type) {
    const kvn_capture_format wanted = format_of_type(type);
    if (wanted.width <= 0 || wanted.height <= 0) return E_INVALIDARG;
    // A type without a known pixel code changes just the size and keeps the device's current code.
    const std::uint32_t fourcc = wanted.fourcc ? wanted.fourcc : device_->current_format().fourcc;
    if (const int error = device_->set_format(fourcc, wanted.width, wanted.height)) return result_from_errno(error);
    // A rate that is not positive leaves the device's rate alone. If setting the rate fails, the
    // new format stays set.
    if (wanted.fps > 0)
        if (const int error = device_->set_rate(wanted.fps)) return result_from_errno(error);
    return S_OK;
}

}  // namespace kvn_dshow
