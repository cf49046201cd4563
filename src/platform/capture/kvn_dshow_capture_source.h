// kvn_dshow::capture_source_filter: a capture device as the source filter of
// a capture graph: one output pin "Capture" that offers the device's
// formats; connecting it sets the device to the connection's format.
// Running streams the device's frames out of the pin; pausing and stopping
// stop the device (its streaming thread is joined). The stream
// configuration (GetFormat, SetFormat) is the device's format and rate;
// the property pages are the device's controls.
//
// Threads: the graph owner's thread; samples leave on the device's thread.
#pragma once
#include <memory>

#include "platform/capture/kvn_capture_device.h"
#include "platform/capture/kvn_dshow_filter.h"

namespace kvn_dshow {

class capture_source_filter final : public IBaseFilter {
public:
    explicit capture_source_filter(std::unique_ptr<kvn_capture_device> device);
    ~capture_source_filter() override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    std::vector<AM_MEDIA_TYPE> offered_types(const IPin& pin) const override;
    void on_connected(IPin& pin, const AM_MEDIA_TYPE& type) override;
    std::vector<kvn_capture_control> property_controls() const override;
    int set_property_control(std::uint32_t id, std::int32_t value) override;

    // The stream configuration: the device's current format as a video
    // type, and a new format and rate (VIDIOC_S_FMT, VIDIOC_S_PARM).
    HRESULT GetFormat(AM_MEDIA_TYPE& type) const;
    HRESULT SetFormat(const AM_MEDIA_TYPE& type);

    kvn_capture_device& device() { return *device_; }

private:
    std::unique_ptr<kvn_capture_device> device_;
};

}  // namespace kvn_dshow
