// CGraphImpl: the work behind the CGraph handle (see CGraph.h): the graph,
// its last result, the filters by name and their pin lists.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/CGraph.h"

// Holds one filter graph and lets callers work on it by name: a filter is addressed by a wide
// string, a pin by filter name, direction and position. Three maps share those names as keys, one
// leading to the filter and two to its input and output pin lists. The graph builder and media
// control accessors hand out the same graph object.
class CGraphImpl {
public:
    using filter_ref = CGraph::filter_ref;
    using pin_ref = CGraph::pin_ref;
    using GUID = kvn_dshow::GUID;

    explicit CGraphImpl(std::shared_ptr<kvn_capture_system> devices);
    ~CGraphImpl();

    filter_ref AddFilter(const GUID& class_id, const std::wstring& name);
    void AddFilter(const filter_ref& filter, const std::wstring& name);
    filter_ref AddSourceFilter(const std::wstring& file_name, const std::wstring& name, const GUID& class_id);
    filter_ref AddSinkFilter(const GUID& class_id, const std::wstring& file_name, const std::wstring& name);
    filter_ref AddDeviceFilter(std::size_t index, const std::wstring& name, const GUID& category);
    void GetDeviceNames(std::vector<std::string>& names, const GUID& category);
    // count looks the name up without inserting it, so asking about an unknown name leaves the map
    // as it was.
    bool HasFilter(const std::wstring& name) const { return filters.count(name) != 0; }
    void RemoveFilter(const std::wstring& name);
    filter_ref GetFilter(const std::wstring& name) { return filters[name]; }
    std::shared_ptr<kvn_dshow::FilterGraph> GetGraphBuilder() { return graph; }
    std::shared_ptr<kvn_dshow::FilterGraph> GetMediaControl() { return graph; }
    void RefreshPins(const std::wstring& name);
    std::map<std::wstring, filter_ref> RefreshFilters();
    std::size_t GetPinCount(const std::wstring& name, bool output);
    pin_ref GetPin(const std::wstring& name, std::size_t index, bool output);
    GUID GetPinMajorType(const std::wstring& name, std::size_t index, bool output);
    pin_ref ConnectedTo(const std::wstring& name, std::size_t index, bool output);
    // Direction follows from the argument here, not from a flag: output_index goes with
    // output_name, input_index with input_name.
    HRESULT Connect(const std::wstring& output_name, const std::wstring& input_name,
                    const kvn_dshow::AM_MEDIA_TYPE* type, std::size_t output_index, std::size_t input_index);
    pin_ref Disconnect(const std::wstring& name, std::size_t index, bool output);
    void ShowPropertyPages(const std::wstring& name, const CGraph::property_pages& show);

private:
    // Being const and returning nothing, it can report neither through a result nor through
    // last_result.
    void VerifyFilter(const std::wstring& name) const;
    const pin_ref& LookupPin(const std::wstring& name, std::size_t index, bool output);
    // The filter made for a class, or null with last_result set.
    filter_ref create_filter(const GUID& class_id);

    std::shared_ptr<kvn_capture_system> devices;
    std::shared_ptr<kvn_dshow::FilterGraph> graph;
    HRESULT last_result = S_OK;
    std::map<std::wstring, filter_ref> filters;
    // Positions count within one direction, so input 0 and output 0 of a filter are different
    // pins.
    std::map<std::wstring, std::vector<pin_ref>> input_pins;
    std::map<std::wstring, std::vector<pin_ref>> output_pins;
};
