/*
 * Forwards the graph operations to CGraphImpl unchanged, so results and exceptions reach the
 * caller just as the implementation produced them. The work done here itself is the formatting of
 * a GUID as text and the two registration functions, which touch no graph.
 */
#include "platform/capture/CGraph.h"

#include <cstdio>

#include "platform/capture/CGraphImpl.h"

// The implementation builds its filter graph in its own constructor; if that throws, no CGraph
// comes into being.
CGraph::CGraph(std::shared_ptr<kvn_capture_system> devices) : impl_(std::make_unique<CGraphImpl>(std::move(devices))) {}
// Defined here and not in the header because unique_ptr needs the complete CGraphImpl to delete
// it.
CGraph::~CGraph() = default;

CGraph::filter_ref CGraph::AddFilter(const GUID& class_id, const std::wstring& name) {
    return impl_->AddFilter(class_id, name);
}
void CGraph::AddFilter(const filter_ref& filter, const std::wstring& name) { impl_->AddFilter(filter, name); }
CGraph::filter_ref CGraph::AddSourceFilter(const std::wstring& file_name, const std::wstring& name,
                                           const GUID& class_id) {
    return impl_->AddSourceFilter(file_name, name, class_id);
}
CGraph::filter_ref CGraph::AddSinkFilter(const GUID& class_id, const std::wstring& file_name,
                                         const std::wstring& name) {
    return impl_->AddSinkFilter(class_id, file_name, name);
}
CGraph::filter_ref CGraph::AddDeviceFilter(std::size_t index, const std::wstring& name, const GUID& category) {
    return impl_->AddDeviceFilter(index, name, category);
}
void CGraph::GetDeviceNames(std::vector<std::string>& names, const GUID& category) {
    impl_->GetDeviceNames(names, category);
}
bool CGraph::HasFilter(const std::wstring& name) const { return impl_->HasFilter(name); }
void CGraph::RemoveFilter(const std::wstring& name) { impl_->RemoveFilter(name); }
CGraph::filter_ref CGraph::GetFilter(const std::wstring& name) { return impl_->GetFilter(name); }
std::shared_ptr<kvn_dshow::FilterGraph> CGraph::GetGraphBuilder() { return impl_->GetGraphBuilder(); }
std::shared_ptr<kvn_dshow::FilterGraph> CGraph::GetMediaControl() { return impl_->GetMediaControl(); }
void CGraph::RefreshPins(const std::wstring& name) { impl_->RefreshPins(name); }
std::map<std::wstring, CGraph::filter_ref> CGraph::RefreshFilters() { return impl_->RefreshFilters(); }
std::size_t CGraph::GetPinCount(const std::wstring& name, bool output) { return impl_->GetPinCount(name, output); }
CGraph::pin_ref CGraph::GetPin(const std::wstring& name, std::size_t index, bool output) {
    return impl_->GetPin(name, index, output);
}
CGraph::GUID CGraph::GetPinMajorType(const std::wstring& name, std::size_t index, bool output) {
    return impl_->GetPinMajorType(name, index, output);
}
CGraph::pin_ref CGraph::ConnectedTo(const std::wstring& name, std::size_t index, bool output) {
    return impl_->ConnectedTo(name, index, output);
}
// A null type leaves the choice of media type to the graph, while a given one asks for a direct
// connection with that type.
HRESULT CGraph::Connect(const std::wstring& output_name, const std::wstring& input_name,
                        const kvn_dshow::AM_MEDIA_TYPE* type, std::size_t output_index, std::size_t input_index) {
    return impl_->Connect(output_name, input_name, type, output_index, input_index);
}
// Returns the pin that was at the other end, or null when there was no connection, so a caller can
// connect it again later.
CGraph::pin_ref CGraph::Disconnect(const std::wstring& name, std::size_t index, bool output) {
    return impl_->Disconnect(name, index, output);
}
void CGraph::ShowPropertyPages(const std::wstring& name, const property_pages& show) {
    impl_->ShowPropertyPages(name, show);
}

std::string CGraph::GuidToString(const GUID& guid) {
    // The text is 38 characters long, 32 hex digits, four hyphens and two braces, so with the
    // terminator it takes 39 of the 40 bytes.
    char text[40] = {};
    // Zero padding keeps the width fixed: a Data1 of 0x1F prints as 0000001F. The first two bytes
    // of Data4 form the fourth group and the other six the last.
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

// The cookie is set even though nothing is registered, so the caller has a defined value to hand
// to RevokeGraphRegistration.
HRESULT RegisterGraphForInspection(const void*, std::uint32_t& cookie) {
    cookie = 0;
    return S_OK;
}

HRESULT RevokeGraphRegistration(std::uint32_t) { return S_OK; }
