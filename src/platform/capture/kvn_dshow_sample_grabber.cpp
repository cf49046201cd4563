/*
 * Shows passing video samples to a callback and forwards them, turning YUV into 32-bit RGB first
 * when that was asked for. SetMediaType fills wanted_, which decides what the input accepts;
 * connecting the input fills input_type_, from which the output's offers and the conversion of
 * samples follow. So the media type has to be set before connecting, and the input connected
 * before the output.
 */
#include "platform/capture/kvn_dshow_sample_grabber.h"

#include "platform/capture/kvn_dshow_pixel_conversion.h"
#include "platform/capture/kvn_dshow_video_types.h"

namespace kvn_dshow {

namespace {
constexpr double grabber_seconds_per_sample = 1.0 / 30.0;
}

sample_grabber_filter::sample_grabber_filter() {
    // The order matters: receive delivers through EnumPins()[1], which has to be the output.
    add_pin(PINDIR_INPUT, L"Input");
    add_pin(PINDIR_OUTPUT, L"Output");
}

HRESULT sample_grabber_filter::SetCallback(ISampleGrabberCB* callback, int method) {
    if (method != 0 && method != 1) return E_INVALIDARG;
    // A null callback turns the calls off; samples still go to the output pin.
    callback_ = callback;
    method_ = method;
    return S_OK;
}

HRESULT sample_grabber_filter::SetMediaType(const AM_MEDIA_TYPE& type) {
    wanted_ = type;
    return S_OK;
}

bool sample_grabber_filter::converts(const AM_MEDIA_TYPE& input) const {
    return wanted_.subtype == MEDIASUBTYPE_RGB32 &&
           (input.subtype == MEDIASUBTYPE_YUY2 || input.subtype == MEDIASUBTYPE_NV12);
}

bool sample_grabber_filter::accepts(const IPin& pin, const AM_MEDIA_TYPE& type) const {
    if (pin.QueryDirection() != PINDIR_INPUT) return false;
    VIDEOINFOHEADER header;
    // A type without a readable video header is refused, because the conversion later takes the
    // frame size from it.
    if (type.majortype != MEDIATYPE_Video || !type.video_info(header)) return false;
    if (wanted_.majortype != GUID_NULL && wanted_.majortype != type.majortype) return false;
    if (wanted_.subtype == GUID_NULL) return true;
    return type.subtype == wanted_.subtype || converts(type);
}

std::vector<AM_MEDIA_TYPE> sample_grabber_filter::offered_types(const IPin& pin) const {
    // Nothing is offered until the input is connected, since the output type derives from it.
    if (pin.QueryDirection() != PINDIR_OUTPUT || input_type_.majortype == GUID_NULL) return {};
    if (!converts(input_type_)) return {input_type_};
    kvn_capture_format format = format_of_type(input_type_);
    format.fourcc = kvn_fourcc_bgr32;
    // The height is positive because the converters write the bottom row first: 640x480 YUY2 comes
    // out as RGB32 with height 480.
    return {video_type(format, true)};
}

void sample_grabber_filter::on_connected(IPin& pin, const AM_MEDIA_TYPE& type) {
    if (pin.QueryDirection() == PINDIR_INPUT) input_type_ = type;
}

void sample_grabber_filter::receive(const IPin&, const std::uint8_t* data, std::size_t length, REFERENCE_TIME time) {
    if (converts(input_type_)) {
        const kvn_capture_format format = format_of_type(input_type_);
        // A short sample is dropped before the converters could read past its end; neither the
        // callback nor the output pin gets it.
        if (length < format.frame_bytes()) return;
        converted_.resize(static_cast<std::size_t>(format.width) * format.height * 4);
        if (input_type_.subtype == MEDIASUBTYPE_YUY2)
            yuyv_to_bgra(data, format.width, format.height, converted_.data());
        else
            nv12_to_bgra(data, format.width, format.height, converted_.data());
        // From here on the callback and the next filter see the converted frame. It lives in
        // converted_, which the next sample overwrites, so receivers must copy what they want to
        // keep.
        data = converted_.data();
        length = converted_.size();
    }
    const double seconds = static_cast<double>(time) * grabber_seconds_per_sample;
    if (callback_ && method_ == 0) {
        IMediaSample sample(data, length);
        callback_->SampleCB(seconds, &sample);
    } else if (callback_) {
        callback_->BufferCB(seconds, data, static_cast<long>(length));
    }
    EnumPins()[1]->deliver(data, length, time);
}

}  // namespace kvn_dshow
