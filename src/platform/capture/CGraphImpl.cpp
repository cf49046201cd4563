/*
 * Keeps three maps keyed by filter name, one of filters and two of their pins, in step with a
 * filter graph. Adding a filter stores it, lists its pins through RefreshPins and then hands it to
 * the graph; removing it cuts its connections before the entries go. Pin lookups read the stored
 * lists and do not ask the filter again, so RefreshPins has to run after a filter's pins change. A
 * negative last_result means failure. Methods with a return value rely on Rethrow not returning.
 */
#include "platform/capture/CGraphImpl.h"

#include <set>

#include "platform/capture/kvn_dshow_capture_source.h"
#include "platform/capture/kvn_dshow_null_renderer.h"
#include "platform/capture/kvn_dshow_sample_grabber.h"

using kvn_dshow::Exception;

namespace {

// A wide name as narrow (UTF-8) text for messages.
std::string graph_narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t wide : text) {
        const auto code = static_cast<std::uint32_t>(wide);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3
            // A9. With three bytes, U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Reached only where wchar_t holds a whole code point, as on Linux; surrogate pairs
            // are not joined.
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

const char* direction_text(bool output) { return output ? "Output" : "Input"; }

}  // namespace

// A null device system is accepted here and reported only when devices are listed or opened; the
// other operations work without one.
CGraphImpl::CGraphImpl(std::shared_ptr<kvn_capture_system> capture_devices) : devices(std::move(capture_devices)) {
    try {
        graph = std::make_shared<kvn_dshow::FilterGraph>();
        last_result = S_OK;
        if (!graph) throw Exception(last_result, "Unable to create filter graph");
    } catch (const Exception& e) {
        e.Rethrow("CGraph::CGraphImpl");
    }
}

CGraphImpl::~CGraphImpl() {
    // The graph is stopped first so that it is not running while its pins are being disconnected.
    if (graph) graph->Stop();
    while (!filters.empty()) {
        // A copy, because the key is destroyed together with its map entry and the handler below
        // still needs the name.
        const std::wstring name = filters.begin()->first;
        try {
            RemoveFilter(name);
        } catch (const Exception&) {
            // Nothing may escape a destructor, and erasing the entry directly makes sure the loop
            // moves on to the next filter.
            filters.erase(name);
        }
    }
}

// Guards the later uses of filters[name], which would otherwise insert an empty entry for an
// unknown name. The message starts with a space because it reads on from the operation name that
// Rethrow puts before it.
void CGraphImpl::VerifyFilter(const std::wstring& name) const {
    if (!filters.count(name)) throw Exception(0, " failed - Filter '%s' not found", graph_narrow(name).c_str());
}

// Returns a reference into the stored list, good only until RefreshPins or RemoveFilter touches
// that filter. With two pins, indexes 0 and 1 are accepted and 2 throws.
const CGraphImpl::pin_ref& CGraphImpl::LookupPin(const std::wstring& name, std::size_t index, bool output) {
    VerifyFilter(name);
    // Static, so a filter without a list can share the code below: the reference binds to this
    // empty vector and the range check rejects whatever index was asked for.
    static const std::vector<pin_ref> no_pins;
    const auto& lists = output ? output_pins : input_pins;
    const auto found = lists.find(name);
    const std::vector<pin_ref>& pins = found == lists.end() ? no_pins : found->second;
    if (index >= pins.size())
        throw Exception(0, " failed for Filter '%s'- %s Pin index '%d' out of range", graph_narrow(name).c_str(),
                        direction_text(output), static_cast<int>(index));
    if (!pins[index])
        throw Exception(0, " failed for Filter '%s'- %s Pin at index '%d' seems to be NULL", graph_narrow(name).c_str(),
                        direction_text(output), static_cast<int>(index));
    return pins[index];
}

void CGraphImpl::RefreshPins(const std::wstring& name) {
    try {
        VerifyFilter(name);
        const filter_ref& filter = filters[name];
        // A caller can hand AddFilter a null filter, which is stored before it gets here; this
        // turns it into an exception.
        if (!filter) throw Exception(0, "Filter '%s' not found!", graph_narrow(name).c_str());
        std::vector<pin_ref>& inputs = input_pins[name];
        std::vector<pin_ref>& outputs = output_pins[name];
        inputs.clear();
        outputs.clear();
        last_result = S_OK;
        // Each list counts on its own: pins enumerated as input, output, input become inputs 0 and
        // 1 and output 0.
        for (const pin_ref& pin : filter->EnumPins())
            (pin->QueryDirection() == kvn_dshow::PINDIR_INPUT ? inputs : outputs).push_back(pin);
    } catch (const Exception& e) {
        e.Rethrow("CGraph::RefreshPins");
    }
}

// Returns null for a class it cannot make and leaves the reason in last_result, which the caller
// puts into its exception.
CGraphImpl::filter_ref CGraphImpl::create_filter(const GUID& class_id) {
    last_result = S_OK;
    if (class_id == kvn_dshow::CLSID_SampleGrabber) return std::make_shared<kvn_dshow::sample_grabber_filter>();
    if (class_id == kvn_dshow::CLSID_NullRenderer) return std::make_shared<kvn_dshow::null_renderer_filter>();
    last_result = kvn_dshow::REGDB_E_CLASSNOTREG;
    return nullptr;
}

CGraphImpl::filter_ref CGraphImpl::AddFilter(const GUID& class_id, const std::wstring& name) {
    try {
        // The entry exists before the filter does, so each failure below finds something under
        // this name to take back.
        filter_ref& entry = filters[name];
        entry = create_filter(class_id);
        if (!entry) throw Exception(last_result, "Unable to create filter %s", graph_narrow(name).c_str());
        // Pins are listed before the graph gets the filter, since RemoveFilter needs the lists to
        // disconnect it.
        RefreshPins(name);
        last_result = graph->AddFilter(filters[name], name);
        // Only negative results are failures; positive ones are successes with extra information
        // and pass.
        if (last_result < 0)
            throw Exception(last_result, "Unable to add filter %s to graph", graph_narrow(name).c_str());
        return filters[name];
    } catch (const Exception& e) {
        // Also works when creation failed: the entry then holds null and has no pin lists, so
        // RemoveFilter just erases it.
        if (filters.count(name)) RemoveFilter(name);
        e.Rethrow("CGraph::AddFilter");
    }
}

void CGraphImpl::AddFilter(const filter_ref& filter, const std::wstring& name) {
    try {
        filters[name] = filter;
        RefreshPins(name);
        last_result = graph->AddFilter(filter, name);
        if (last_result < 0)
            throw Exception(last_result, "Unable to add filter %s to graph", graph_narrow(name).c_str());
    } catch (const Exception& e) {
        if (filters.count(name)) RemoveFilter(name);
        e.Rethrow("CGraph::AddFilter");
    }
}

CGraphImpl::filter_ref CGraphImpl::AddSourceFilter(const std::wstring& file_name, const std::wstring& name,
                                                   const GUID& class_id) {
    try {
        last_result = S_OK;
        // No filter of this system reads files: the graph finds no source,
        // and a filter made by class takes no file name.
        if (class_id == kvn_dshow::GUID_NULL) {
            last_result = kvn_dshow::VFW_E_CANNOT_RENDER;
            throw Exception(last_result, "Unable to add a source filter to graph for %s",
                            graph_narrow(file_name).c_str());
        }
        // Adding the filter first lets an unknown class fail with its own error. A known class
        // gets as far as the throw below and is removed again, so this method never returns a
        // filter.
        AddFilter(class_id, name);
        throw Exception(kvn_dshow::E_INVALIDARG, "Unable to add a source filter to graph for %s",
                        graph_narrow(file_name).c_str());
    } catch (const Exception& e) {
        // The check is needed because a failed AddFilter has already removed the entry, and
        // RemoveFilter would then throw and hide the first error.
        if (filters.count(name)) RemoveFilter(name);
        e.Rethrow("CGraph::AddSourceFilter");
    }
}

CGraphImpl::filter_ref CGraphImpl::AddSinkFilter(const GUID& class_id, const std::wstring& file_name,
                                                 const std::wstring& name) {
    try {
        // Same scheme as AddSourceFilter: an unknown class fails here, a known one at the file
        // name, and the handler removes what was added.
        AddFilter(class_id, name);
        // No filter of this system writes files.
        last_result = kvn_dshow::E_INVALIDARG;
        throw Exception(last_result, "Unable to set the filename %s", graph_narrow(file_name).c_str());
    } catch (const Exception& e) {
        if (filters.count(name)) RemoveFilter(name);
        e.Rethrow("CGraph::AddSinkFilter");
    }
}

// Null means there is no such device, for another category or an index past the end (index 2 with
// two devices), while a device that exists but cannot be opened throws. Callers have to handle
// both.
CGraphImpl::filter_ref CGraphImpl::AddDeviceFilter(std::size_t index, const std::wstring& name, const GUID& category) {
    if (!devices) throw Exception(kvn_dshow::E_POINTER, "Unable to create device enumerator");
    if (category != kvn_dshow::CLSID_VideoInputDeviceCategory) return nullptr;
    const std::size_t count = devices->device_names().size();
    if (index >= count) return nullptr;
    int reason = 0;
    std::unique_ptr<kvn_capture_device> device = devices->open(index, reason);
    // When open fails without giving a reason, ENODEV stands in, so a failure is not turned into a
    // result made from error 0.
    last_result = device ? S_OK : kvn_dshow::result_from_errno(reason ? reason : ENODEV);
    if (!device) throw Exception(last_result, "Unable to bind filter");
    filters[name] = std::make_shared<kvn_dshow::capture_source_filter>(std::move(device));
    RefreshPins(name);
    last_result = graph->AddFilter(filters[name], name);
    if (last_result < 0) throw Exception(last_result, "Unable to add filter to graph");
    return filters[name];
}

void CGraphImpl::GetDeviceNames(std::vector<std::string>& names, const GUID& category) {
    // Emptied before the checks, so the caller's old names are gone even when this throws or the
    // category is another one.
    names.clear();
    if (!devices) throw Exception(kvn_dshow::E_POINTER, "Unable to create device enumerator");
    if (category != kvn_dshow::CLSID_VideoInputDeviceCategory) return;
    names = devices->device_names();
    last_result = S_OK;
}

void CGraphImpl::RemoveFilter(const std::wstring& name) {
    VerifyFilter(name);
    // Disconnecting comes first because it finds the pins through the lists erased below.
    // Unconnected pins are passed over by Disconnect, and the lists keep their length during the
    // loops.
    for (std::size_t index = 0; index < GetPinCount(name, false); ++index) Disconnect(name, index, false);
    for (std::size_t index = 0; index < GetPinCount(name, true); ++index) Disconnect(name, index, true);
    input_pins.erase(name);
    output_pins.erase(name);
    // The entry may hold null after a failed creation, and then there is nothing to take out of
    // the graph.
    if (const filter_ref& filter = filters[name]) graph->RemoveFilter(filter);
    filters.erase(name);
}

std::map<std::wstring, CGraphImpl::filter_ref> CGraphImpl::RefreshFilters() {
    std::map<std::wstring, filter_ref> found;
    try {
        // Filters are compared by address because the name in the graph need not be the name used
        // here. What remains are filters that entered the graph by another way than AddFilter.
        std::set<const kvn_dshow::IBaseFilter*> known;
        for (const auto& [name, filter] : filters) known.insert(filter.get());
        for (const filter_ref& filter : graph->EnumFilters())
            if (!known.count(filter.get())) found.emplace(filter->graph_name(), filter);
        // All new filters are stored before any pins are listed, since RefreshPins throws for a
        // name that is not in the map. An entry already stored under the same name is kept.
        for (const auto& [name, filter] : found) filters.emplace(name, filter);
        for (const auto& [name, filter] : found) RefreshPins(name);
    } catch (const Exception& e) {
        e.Rethrow("CGraph::RefreshFilters");
    }
    return found;
}

std::size_t CGraphImpl::GetPinCount(const std::wstring& name, bool output) {
    try {
        VerifyFilter(name);
        const auto& lists = output ? output_pins : input_pins;
        const auto found = lists.find(name);
        // A known filter without a list counts as having no pins, while an unknown name throws.
        return found == lists.end() ? 0 : found->second.size();
    } catch (const Exception& e) {
        e.Rethrow("CGraph::GetPinCount");
    }
}

CGraphImpl::pin_ref CGraphImpl::GetPin(const std::wstring& name, std::size_t index, bool output) {
    try {
        return LookupPin(name, index, output);
    } catch (const Exception& e) {
        e.Rethrow("CGraph::GetPin");
    }
}

kvn_dshow::GUID CGraphImpl::GetPinMajorType(const std::wstring& name, std::size_t index, bool output) {
    try {
        // Takes the first type the pin lists as its main one; a pin that lists none gives
        // GUID_NULL instead of an error.
        const std::vector<kvn_dshow::AM_MEDIA_TYPE> types = LookupPin(name, index, output)->EnumMediaTypes();
        return types.empty() ? kvn_dshow::GUID_NULL : types.front().majortype;
    } catch (const Exception& e) {
        e.Rethrow("CGraph::GetPinMajorType");
    }
}

CGraphImpl::pin_ref CGraphImpl::ConnectedTo(const std::wstring& name, std::size_t index, bool output) {
    try {
        return LookupPin(name, index, output)->ConnectedTo();
    } catch (const Exception& e) {
        e.Rethrow("CGraph::ConnectedTo");
    }
}

HRESULT CGraphImpl::Connect(const std::wstring& output_name, const std::wstring& input_name,
                            const kvn_dshow::AM_MEDIA_TYPE* type, std::size_t output_index, std::size_t input_index) {
    try {
        VerifyFilter(output_name);
        VerifyFilter(input_name);
        // Copies, not references, so both pins stay alive while the graph connects them.
        const pin_ref output = LookupPin(output_name, output_index, true);
        const pin_ref input = LookupPin(input_name, input_index, false);
        last_result = type ? graph->ConnectDirect(output, input, type) : graph->Connect(output, input);
        if (last_result < 0)
            throw Exception(last_result, "Connect output pin %d of '%s' to input pin %d of '%s' failed\n%s",
                            static_cast<int>(output_index), graph_narrow(output_name).c_str(),
                            static_cast<int>(input_index), graph_narrow(input_name).c_str(),
                            "No combination of intermediate filters could be found to make the connection.");
        return last_result;
    } catch (const Exception& e) {
        e.Rethrow("CGraph::Connect");
    }
}

CGraphImpl::pin_ref CGraphImpl::Disconnect(const std::wstring& name, std::size_t index, bool output) {
    try {
        const pin_ref& pin = LookupPin(name, index, output);
        // Taken before the calls below, because a disconnected pin can no longer name its partner.
        // Each end is then released with its own call.
        pin_ref other = pin->ConnectedTo();
        if (other) {
            graph->Disconnect(other);
            graph->Disconnect(pin);
        }
        return other;
    } catch (const Exception& e) {
        e.Rethrow("CGraph::Disconnect");
    }
}

void CGraphImpl::ShowPropertyPages(const std::wstring& name, const CGraph::property_pages& show) {
    VerifyFilter(name);
    // The local copy is captured by the callback below, so the filter lives as long as the
    // callback even if it is removed from the graph while the pages are open.
    const filter_ref filter = filters[name];
    // Calling an empty std::function would throw, so without a way to show the pages nothing
    // happens.
    if (!filter || !show) return;
    const std::vector<kvn_capture_control> controls = filter->property_controls();
    if (controls.empty()) return;
    show("Properties", controls,
         [filter](std::uint32_t id, std::int32_t value) { return filter->set_property_control(id, value); });
}
