#include "preload/kvn_preloadtab.h"

#include <tinyxml.h>

#include <memory>
#include <utility>

#include <wx/tokenzr.h>

#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"

kvn_preloadtab::kvn_preloadtab(wxString title_text, bool is_custom, float zoom_value)
    : title(std::move(title_text)), custom(is_custom), zoom(zoom_value) {}

void kvn_preloadtab::store_xml(TiXmlElement& parent) const {
    auto element = std::make_unique<TiXmlElement>("tab");
    element->SetAttribute("title", title.utf8_string().c_str());
    wxString indexes;
    for (const kvn_wptr<kvn_preloadspacebase>& place : places)
        if (place) indexes << place->get_index() << ",";
    if (!indexes.empty()) element->SetAttribute("indexes", indexes.utf8_string().c_str());
    parent.LinkEndChild(element.release());
}

void kvn_preloadtab::load_xml(const TiXmlElement& element, kvn_preloadscanvas& canvas) {
    const char* indexes = element.Attribute("indexes");
    if (!indexes) return;
    wxStringTokenizer tokens(wxString::FromUTF8(indexes), ",", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        long number = -1;
        if (!tokens.GetNextToken().Trim().Trim(false).ToLong(&number)) continue;
        if (number < 0 || number >= canvas.place_count()) continue;
        canvas.add_to_tab(*this, canvas.find_place(static_cast<std::int32_t>(number)));
    }
}
