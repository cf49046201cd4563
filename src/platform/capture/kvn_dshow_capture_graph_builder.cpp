/*
 * Connects a source to a sink, optionally through an intermediate filter, inside a graph that must
 * be set first. Each step joins the first unconnected output pin of one filter to the first
 * unconnected input pin of the next.
 */
#include "platform/capture/kvn_dshow_capture_graph_builder.h"

namespace kvn_dshow {

namespace {

std::shared_ptr<IPin> first_free_pin(const IBaseFilter& filter, PIN_DIRECTION direction) {
    for (const auto& pin : filter.EnumPins())
        if (pin->QueryDirection() == direction && !pin->ConnectedTo()) return pin;
    return nullptr;
}

}  // namespace

HRESULT CaptureGraphBuilder2::SetFiltergraph(const std::shared_ptr<FilterGraph>& graph) {
    if (!graph) return E_POINTER;
    graph_ = graph;
    return S_OK;
}

HRESULT CaptureGraphBuilder2::RenderStream(const GUID& category, const GUID& type,
                                           const std::shared_ptr<IBaseFilter>& source,
                                           const std::shared_ptr<IBaseFilter>& intermediate,
                                           const std::shared_ptr<IBaseFilter>& sink) {
    if (!graph_ || !source) return E_POINTER;
    if (category != PIN_CATEGORY_CAPTURE && category != PIN_CATEGORY_PREVIEW) return E_INVALIDARG;
    // GUID_NULL stands for no particular major type and is accepted like video.
    if (type != MEDIATYPE_Video && type != GUID_NULL) return VFW_E_CANNOT_RENDER;
    std::shared_ptr<IBaseFilter> upstream = source;
    for (const auto& next : {intermediate, sink}) {
        // A null filter is skipped and upstream stays put, so without an intermediate the source
        // connects straight to the sink.
        if (!next) continue;
        const auto output = first_free_pin(*upstream, PINDIR_OUTPUT);
        const auto input = first_free_pin(*next, PINDIR_INPUT);
        if (!output || !input) return VFW_E_CANNOT_RENDER;
        // Only negative codes are failures. A failure at the second step leaves the first
        // connection in place.
        if (const HRESULT result = graph_->Connect(output, input); result < 0) return result;
        upstream = next;
    }
    return S_OK;
}

}  // namespace kvn_dshow
