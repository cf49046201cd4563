// kvn_dshow::FilterGraph: a capture graph's filter graph manager: the
// filters in the graph by name, connections between their pins (direct,
// with a media type, or intelligent, trying the output pin's types in
// order), and the media control that runs, pauses and stops every filter
// (sources last on the way up, first on the way down). The graph has no
// reference clock: samples pass as the device delivers them.
//
// Threads: the owner's thread; filters stream on their devices' threads.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/kvn_dshow_filter.h"

namespace kvn_dshow {

class FilterGraph {
public:
    FilterGraph() = default;
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // IGraphBuilder / IFilterGraph
    HRESULT AddFilter(const std::shared_ptr<IBaseFilter>& filter, const std::wstring& name);
    HRESULT RemoveFilter(const std::shared_ptr<IBaseFilter>& filter);
    // The filters in the order they joined.
    std::vector<std::shared_ptr<IBaseFilter>> EnumFilters() const;
    HRESULT ConnectDirect(const std::shared_ptr<IPin>& output, const std::shared_ptr<IPin>& input,
                          const AM_MEDIA_TYPE* type);
    HRESULT Connect(const std::shared_ptr<IPin>& output, const std::shared_ptr<IPin>& input);
    HRESULT Disconnect(const std::shared_ptr<IPin>& pin);
    // IMediaFilter: only "no clock" is known here.
    HRESULT SetSyncSource(const void* clock);

    // IMediaControl
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    HRESULT StopWhenReady();
    HRESULT GetState(long timeout_ms, FILTER_STATE& state) const;

private:
    std::vector<std::shared_ptr<IBaseFilter>> filters_;
    FILTER_STATE state_ = State_Stopped;
};

}  // namespace kvn_dshow
