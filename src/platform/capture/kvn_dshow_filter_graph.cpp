/*
 * Holds a capture graph's filters in joining order, connects their pins and passes run, pause and
 * stop on to them. The graph keeps no list of connections: ConnectDirect asks both pins, which ask
 * their filters, and then stores the result in the two pins. For state changes the filters are
 * split into sources, which have no input pin, and the rest, and the two groups are handled in
 * turn so that receivers run before samples start to flow.
 */
#include "platform/capture/kvn_dshow_filter_graph.h"

#include <algorithm>

namespace kvn_dshow {

namespace {
// A filter without pins counts as a source too, because none_of is true for an empty range.
bool filter_is_source(const IBaseFilter& filter) {
    const auto& pins = filter.EnumPins();
    return std::none_of(pins.begin(), pins.end(),
                        [](const auto& pin) { return pin->QueryDirection() == PINDIR_INPUT; });
}
}  // namespace

FilterGraph::~FilterGraph() { Stop(); }

HRESULT FilterGraph::AddFilter(const std::shared_ptr<IBaseFilter>& filter, const std::wstring& name) {
    if (!filter) return E_POINTER;
    // Identity is what must be unique here; names are not compared, so two filters may carry the
    // same one.
    if (std::find(filters_.begin(), filters_.end(), filter) != filters_.end()) return E_INVALIDARG;
    filter->JoinFilterGraph(name);
    filters_.push_back(filter);
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(const std::shared_ptr<IBaseFilter>& filter) {
    const auto found = std::find(filters_.begin(), filters_.end(), filter);
    if (found == filters_.end()) return E_INVALIDARG;
    (*found)->Stop();
    (*found)->JoinFilterGraph(L"");
    filters_.erase(found);
    return S_OK;
}

std::vector<std::shared_ptr<IBaseFilter>> FilterGraph::EnumFilters() const { return filters_; }

HRESULT FilterGraph::ConnectDirect(const std::shared_ptr<IPin>& output, const std::shared_ptr<IPin>& input,
                                   const AM_MEDIA_TYPE* type) {
    if (!output || !input) return E_POINTER;
    if (output->ConnectedTo() || input->ConnectedTo()) return VFW_E_ALREADY_CONNECTED;
    if (output->QueryDirection() != PINDIR_OUTPUT || input->QueryDirection() != PINDIR_INPUT) return E_INVALIDARG;
    std::vector<AM_MEDIA_TYPE> candidates;
    if (type)
        candidates.push_back(*type);
    else
        candidates = output->EnumMediaTypes();
    // Without a requested type, the first type in the output pin's order that the input accepts
    // wins.
    for (const AM_MEDIA_TYPE& candidate : candidates) {
        if (!input->QueryAccept(candidate)) continue;
        // A requested type must also be among the output's offers. Major type and subtype decide;
        // the format block is not compared.
        if (type) {
            const auto offered = output->EnumMediaTypes();
            const bool offers = std::any_of(offered.begin(), offered.end(), [&](const AM_MEDIA_TYPE& own) {
                return own.majortype == candidate.majortype && own.subtype == candidate.subtype;
            });
            if (!offers) return VFW_E_NO_ACCEPTABLE_TYPES;
        }
        // Each join also notifies that pin's filter, the output's filter first. A filter whose
        // offers depend on its input, such as the sample grabber, needs its input connected before
        // its output.
        output->join(input, candidate);
        input->join(output, candidate);
        return S_OK;
    }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT FilterGraph::Connect(const std::shared_ptr<IPin>& output, const std::shared_ptr<IPin>& input) {
    return ConnectDirect(output, input, nullptr);
}

HRESULT FilterGraph::Disconnect(const std::shared_ptr<IPin>& pin) {
    if (!pin) return E_POINTER;
    // Read before leave() clears it. The pin at the other end keeps its own link, so both ends
    // need a Disconnect before ConnectDirect takes them again.
    const bool connected = static_cast<bool>(pin->ConnectedTo());
    pin->leave();
    return connected ? S_OK : S_FALSE;
}

HRESULT FilterGraph::SetSyncSource(const void* clock) { return clock ? E_INVALIDARG : S_OK; }

HRESULT FilterGraph::Run() {
    // A failing filter does not end the loop: the others are still run, the last failure is
    // returned and state_ keeps its former value.
    HRESULT result = S_OK;
    for (const bool sources : {false, true})
        for (const auto& filter : filters_)
            if (filter_is_source(*filter) == sources)
                if (const HRESULT step = filter->Run(); step < 0) result = step;
    if (result >= 0) state_ = State_Running;
    return result;
}

HRESULT FilterGraph::Pause() {
    // Sources go first here, so that they cease to produce before the filters behind them are
    // paused.
    for (const bool sources : {true, false})
        for (const auto& filter : filters_)
            if (filter_is_source(*filter) == sources) filter->Pause();
    state_ = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::Stop() {
    for (const bool sources : {true, false})
        for (const auto& filter : filters_)
            if (filter_is_source(*filter) == sources) filter->Stop();
    state_ = State_Stopped;
    return S_OK;
}

HRESULT FilterGraph::StopWhenReady() { return Stop(); }

HRESULT FilterGraph::GetState(long, FILTER_STATE& state) const {
    state = state_;
    return S_OK;
}

}  // namespace kvn_dshow
