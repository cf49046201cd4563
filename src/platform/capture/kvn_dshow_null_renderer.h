// kvn_dshow::null_renderer_filter: the filter "NullRenderer" that ends a
// capture graph: one input pin that takes any video and drops its samples.
#pragma once
#include "platform/capture/kvn_dshow_filter.h"

namespace kvn_dshow {

class null_renderer_filter final : public IBaseFilter {
public:
    null_renderer_filter() { add_pin(PINDIR_INPUT, L"In"); }
    bool accepts(const IPin& pin, const AM_MEDIA_TYPE& type) const override {
        return pin.QueryDirection() == PINDIR_INPUT && type.majortype == MEDIATYPE_Video;
    }
};

}  // namespace kvn_dshow
