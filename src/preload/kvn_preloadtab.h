// kvn_preloadtab: one tab of the Preload panel: the main tab, which lists
// every place, or a custom tab with chosen places (one place may be on
// several tabs). Its element in the tabs' state is "tab" with the title and
// the place numbers ("indexes", each followed by a comma).
//
// GUI thread only.
#pragma once
#include <vector>

#include <wx/string.h>

#include "widgets/kvn_wptr.h"

class TiXmlElement;
class kvn_preloadscanvas;
class kvn_preloadspacebase;

class kvn_preloadtab {
public:
    kvn_preloadtab(wxString title, bool custom, float zoom);

    const wxString& get_title() const { return title; }
    void set_title(const wxString& text) { title = text; }
    bool is_custom() const { return custom; }
    float get_zoom() const { return zoom; }
    void set_zoom(float value) { zoom = value; }

    // The places in tab order.
    std::vector<kvn_wptr<kvn_preloadspacebase>> places;

    // Appends the tab's "tab" element to parent.
    void store_xml(TiXmlElement& parent) const;
    // Adds the places the element's "indexes" name; a token that is no
    // number or names no place is skipped.
    void load_xml(const TiXmlElement& element, kvn_preloadscanvas& canvas);

private:
    wxString title;
    bool custom;
    float zoom;
};
