/*
 * Turns address tokens into a widget of the current preload bank, and a widget back into an
 * address text. Both directions look preloads up with find_preload and leave the part below a
 * layer to kvn_layer_address. Resolving goes through the preload's get_layer, while building
 * searches the own layer settings.
 */
#include "clips/addresses/kvn_address_preloadbank.h"

#include "clips/addresses/kvn_layer_address.h"
#include "control/kvn_parse_address_index.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

constexpr const char* fixture_keyword = "fixture";

}  // namespace

void kvn_address_preloadbank::enter_addresses(kvn_widgetregistry& registry) {
    registry.enter_address_resolver(fixture_keyword, kvn_wptr<kvn_address_subresolver>(this),
                                    {.any_case = true, .numbered = false, .names_before_parent = true});
}

kvn_address_preloadbank* kvn_address_preloadbank::entered_in(const kvn_widgetregistry& registry) {
    // The cast also gives null when the entered resolver is of another class.
    return dynamic_cast<kvn_address_preloadbank*>(registry.address_resolver(fixture_keyword).target());
}

kvn_wptr<kvn_widget> kvn_address_preloadbank::resolve_address(wxStringTokenizer& tokens, std::size_t) {
    const std::int32_t place = parse_address_index(tokens.GetNextToken());
    // Any negative result ends the lookup; there is no fallback to a current preload.
    if (place < 0) return {};
    const kvn_wptr<kvn_address_preload> preload = find_preload(place);
    if (!preload) return {};
    const wxString next = tokens.GetNextToken();
    if (is_address_keyword(next, "layer")) return kvn_layer_address::resolve_below(preload->get_layer(), tokens);
    return preload->get_child(next);
}

wxString kvn_address_preloadbank::address_below(const kvn_wptr<kvn_widget>& parent,
                                                const kvn_wptr<kvn_widget>& widget) const {
    for (std::int32_t place = 0; place < get_place_count(); ++place) {
        const kvn_wptr<kvn_address_preload> preload = find_preload(place);
        if (!preload) continue;
        // Places count from 0 and addresses from 1, so place 4 gives "/kvn/preload/5/layer/". The
        // text is made anew for each preload because build_below empties it on a miss.
        wxString address = wxString::Format("/kvn/preload/%u/layer/", static_cast<unsigned>(place + 1));
        kvn_layer_address::build_below(address, preload->get_own_layer(), parent, widget);
        if (!address.empty()) return address;
    }
    return {};
}
