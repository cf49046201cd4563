// kvn_dshow::sample_grabber_filter: the filter "SampleGrabber" of a capture
// graph: one input and one output pin; every sample that arrives goes to its
// callback (ISampleGrabberCB::SampleCB) and then out of its output pin. Its
// media type (SetMediaType) decides what its input takes: video of that
// subtype; asked for 32-bit RGB it also takes YUYV and NV12 and converts
// them (rows bottom row first, as 32-bit RGB video is stored). Without a media type it takes any video.
//
// Threads: set-up on the graph owner's thread; samples on the streaming
// thread.
#pragma once
#include <vector>

#include "platform/capture/kvn_dshow_filter.h"
#include "platform/capture/kvn_dshow_media_sample.h"

namespace kvn_dshow {

class sample_grabber_filter final : public IBaseFilter {
public:
    sample_grabber_filter();

    // method 0: SampleCB, 1: BufferCB; the callback must outlive the
    // filter's streaming.
    HRESULT SetCallback(ISampleGrabberCB* callback, int method);
    HRESULT SetMediaType(const AM_MEDIA_TYPE& type);

    bool accepts(const IPin& pin, const AM_MEDIA_TYPE& type) const override;
    std::vector<AM_MEDIA_TYPE> offered_types(const IPin& pin) const override;
    void on_connected(IPin& pin, const AM_MEDIA_TYPE& type) override;
    void receive(const IPin& pin, const std::uint8_t* data, std::size_t length, REFERENCE_TIME time) override;

private:
    bool converts(const AM_MEDIA_TYPE& input) const;

    ISampleGrabberCB* callback_ = nullptr;
    int method_ = 0;
    AM_MEDIA_TYPE wanted_;
    AM_MEDIA_TYPE input_type_;
    std::vector<std::uint8_t> converted_;  // streaming thread only
};

}  // namespace kvn_dshow
