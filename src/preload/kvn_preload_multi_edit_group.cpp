/*
 * Carries edits made in one open preload over to the other selected ones by swapping the place
 * number inside each control's address. rebuild takes the members and marks their places, apply
 * copies the values across, and clear removes the marks. A member is tested at each use, since its
 * place can vanish while the group holds it.
 */
#include "preload/kvn_preload_multi_edit_group.h"

#include <wx/regex.h>

#include "preload/kvn_preloadspacebase.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"

// The index counts from 0 and the address from 1: "/kvn/preload/3/x" with place_index 6 gives
// "/kvn/preload/7/x".
wxString kvn_preload_multi_edit_group::rewrite_address(const wxString& address, int place_index) {
    static const wxRegEx pattern("(/kvn/preload/)([0-9]{1,5})(/.+)", wxRE_EXTENDED);
    if (!pattern.Matches(address)) return {};
    return pattern.GetMatch(address, 1) + wxString::Format("%u", static_cast<unsigned>(place_index + 1)) +
           pattern.GetMatch(address, 3);
}

void kvn_preload_multi_edit_group::rebuild(const std::vector<kvn_wptr<kvn_preloadspacebase>>& selected,
                                           const kvn_wptr<kvn_preloadspacebase>& open) {
    // Old marks must come off before the list is refilled. selected must not be members() itself,
    // which this empties.
    clear();
    for (const kvn_wptr<kvn_preloadspacebase>& place : selected) {
        if (!place || place == open) continue;
        place->set_multi_edit_mark(true);
        places.push_back(place);
    }
    // Set even when no member was taken.
    valid = true;
}

void kvn_preload_multi_edit_group::clear() {
    for (const kvn_wptr<kvn_preloadspacebase>& place : places)
        if (place) place->set_multi_edit_mark(false);
    places.clear();
    valid = false;
}

void kvn_preload_multi_edit_group::apply(const std::vector<std::string>& addresses, kvn_widgetregistry& registry) {
    if (places.empty()) return;
    const kvn_addresscontext_ref context;
    for (const std::string& text : addresses) {
        const wxString address = wxString::FromUTF8(text);
        const kvn_wptr<kvn_widget> source = registry.resolve_address(address);
        if (!source) continue;
        for (const kvn_wptr<kvn_preloadspacebase>& place : places) {
            if (!place) continue;
            const wxString rewritten = rewrite_address(address, place->get_index());
            if (rewritten.empty()) continue;
            if (const kvn_wptr<kvn_widget> target = registry.resolve_address(rewritten))
                target->setValue(source->get_value());
        }
    }
}
