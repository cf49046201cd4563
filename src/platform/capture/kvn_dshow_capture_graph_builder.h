// kvn_dshow::CaptureGraphBuilder2: builds the capture stream of a graph:
// the source's first output pin through an intermediate filter into a sink,
// each step an intelligent connection.
#pragma once
#include <memory>

#include "platform/capture/kvn_dshow_filter_graph.h"

namespace kvn_dshow {

class CaptureGraphBuilder2 {
public:
    HRESULT SetFiltergraph(const std::shared_ptr<FilterGraph>& graph);
    // category and type: the pin category and major type asked for (video
    // capture and preview are the same stream here).
    HRESULT RenderStream(const GUID& category, const GUID& type, const std::shared_ptr<IBaseFilter>& source,
                         const std::shared_ptr<IBaseFilter>& intermediate, const std::shared_ptr<IBaseFilter>& sink);

private:
    std::shared_ptr<FilterGraph> graph_;
};

}  // namespace kvn_dshow
