// CGraph: one capture graph (kvn_dshow::FilterGraph) with its media
// control, worked with by filter name and pin index instead of by pointer.
// Every filter it adds is stored under a unique wide name together with its
// input and output pins, each list in the filter's pin order as it stood
// when the filter was added (RefreshPins). Failures throw kvn_dshow::Exception;
// operations with a trail put "In CGraph::<operation>()" before the message
// of any exception that passes through them, so a message reads from the
// outermost operation to the cause.
//
// The devices are the capture system's (the V4L2 nodes, or the fake list
// of KVN_V4L2_FAKE), in the category CLSID_VideoInputDeviceCategory; the
// filters that can be made by class are CLSID_SampleGrabber
// ("SampleGrabber"), CLSID_NullRenderer and CLSID_DSMemoryRenderer. No file
// source or sink filter exists on this system, and filters are not loaded
// from libraries by path.
//
// CGraph is a handle over CGraphImpl; it is neither copied nor shared.
// Threads: the owner's thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/kvn_capture_device.h"
#include "platform/capture/kvn_capture_system.h"
#include "platform/capture/kvn_dshow_exception.h"
#include "platform/capture/kvn_dshow_filter.h"
#include "platform/capture/kvn_dshow_filter_graph.h"

class CGraphImpl;

class CGraph {
public:
    using IBaseFilter = kvn_dshow::IBaseFilter;
    using IPin = kvn_dshow::IPin;
    using GUID = kvn_dshow::GUID;
    using filter_ref = std::shared_ptr<IBaseFilter>;
    using pin_ref = std::shared_ptr<IPin>;
    // Shows the settings of a filter's property pages (caption, settings,
    // how to change one) and returns when the user closes them.
    using property_pages =
        std::function<void(const std::string& caption, const std::vector<kvn_capture_control>& controls,
                           const std::function<int(std::uint32_t id, std::int32_t value)>& change)>;

    // The capture system the devices come from (the program's by default).
    explicit CGraph(std::shared_ptr<kvn_capture_system> devices = kvn_make_capture_system());
    ~CGraph();
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    filter_ref AddFilter(const GUID& class_id, const std::wstring& name);
    void AddFilter(const filter_ref& filter, const std::wstring& name);
    filter_ref AddSourceFilter(const std::wstring& file_name, const std::wstring& name, const GUID& class_id);
    filter_ref AddSinkFilter(const GUID& class_id, const std::wstring& file_name, const std::wstring& name);
    filter_ref AddDeviceFilter(std::size_t index, const std::wstring& name, const GUID& category);
    void GetDeviceNames(std::vector<std::string>& names, const GUID& category);
    bool HasFilter(const std::wstring& name) const;
    void RemoveFilter(const std::wstring& name);
    filter_ref GetFilter(const std::wstring& name);
    std::shared_ptr<kvn_dshow::FilterGraph> GetGraphBuilder();
    std::shared_ptr<kvn_dshow::FilterGraph> GetMediaControl();
    void RefreshPins(const std::wstring& name);
    std::map<std::wstring, filter_ref> RefreshFilters();
    std::size_t GetPinCount(const std::wstring& name, bool output);
    pin_ref GetPin(const std::wstring& name, std::size_t index, bool output);
    GUID GetPinMajorType(const std::wstring& name, std::size_t index, bool output);
    pin_ref ConnectedTo(const std::wstring& name, std::size_t index, bool output);
    HRESULT Connect(const std::wstring& output_name, const std::wstring& input_name,
                    const kvn_dshow::AM_MEDIA_TYPE* type, std::size_t output_index, std::size_t input_index);
    pin_ref Disconnect(const std::wstring& name, std::size_t index, bool output);
    void ShowPropertyPages(const std::wstring& name, const property_pages& show);
    static std::string GuidToString(const GUID& guid);

private:
    std::unique_ptr<CGraphImpl> impl_;
};

// Registration of a graph for inspection by outside tools: nothing to do on
// this system; both answer S_OK (the cookie 0).
HRESULT RegisterGraphForInspection(const void* graph, std::uint32_t& cookie);
HRESULT RevokeGraphRegistration(std::uint32_t cookie);
