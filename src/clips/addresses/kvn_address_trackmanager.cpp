/*
 * Resolves track addresses to widgets, builds such addresses for widgets, and finds layer slots
 * that are still free. Resolution and the free slot search read track and layer tokens through the
 * same two helpers, so both treat non-numbers alike. What follows a layer is left to
 * kvn_layer_address.
 */
#include "clips/addresses/kvn_address_trackmanager.h"

#include "clips/addresses/kvn_layer_address.h"
#include "control/kvn_parse_address_index.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

constexpr const char* track_keyword = "track";

// The track a track token names: a token that is not a number names the
// active track.
kvn_wptr<kvn_widget> track_of_token(const wxString& token, const kvn_address_trackmanager& tracks) {
    std::int32_t track_index = parse_address_index(token);
    // Only a non-number falls back to the active track. Without one the index is -1, for which
    // get_track_widget gives an empty reference, so callers have to check the result.
    if (track_index == no_address_index) track_index = tracks.get_active_track_index();
    return tracks.get_track_widget(track_index);
}

// The layer index a layer token names in the track: a token that is not a
// number names the track's selected layer (-1 when none is selected).
std::int32_t layer_index_of_token(const wxString& token, const kvn_address_trackmanager& tracks,
                                  const kvn_wptr<kvn_widget>& track) {
    // The result is not checked against the track's layer count; get_layer_of answers an index
    // outside it with an empty reference, and resolve_free_layer_slot tests the range itself.
    const std::int32_t layer_index = parse_address_index(token);
    return layer_index == no_address_index ? tracks.get_selected_layer_index_of(track) : layer_index;
}

}  // namespace

void kvn_address_trackmanager::enter_addresses(kvn_widgetregistry& registry) {
    registry.enter_show_object("/kvn/trackmanager", self());
    registry.enter_address_resolver(track_keyword, kvn_wptr<kvn_address_subresolver>(this));
}

kvn_address_trackmanager* kvn_address_trackmanager::entered_in(const kvn_widgetregistry& registry) {
    return dynamic_cast<kvn_address_trackmanager*>(registry.address_resolver(track_keyword).target());
}

kvn_wptr<kvn_widget> kvn_address_trackmanager::resolve_address(wxStringTokenizer& tokens, std::size_t) {
    const kvn_wptr<kvn_widget> track = track_of_token(tokens.GetNextToken(), *this);
    // An empty track must leave here, because the layer lookups below throw for one.
    if (!track || !tokens.HasMoreTokens()) return track;

    const wxString next = tokens.GetNextToken();
    if (!is_address_keyword(next, "layer")) return track->get_child(next);
    const kvn_wptr<kvn_address_layer> layer =
        get_layer_of(track, layer_index_of_token(tokens.GetNextToken(), *this, track));
    return kvn_layer_address::resolve_below(layer, tokens);
}

wxString kvn_address_trackmanager::address_below(const kvn_wptr<kvn_widget>& parent,
                                                 const kvn_wptr<kvn_widget>& widget) const {
    for (std::int32_t t = 0; t < get_track_count(); ++t) {
        const kvn_wptr<kvn_widget> track = get_track_widget(t);
        if (!track) continue;
        for (std::int32_t l = 0; l < get_layer_count_of(track); ++l) {
            // Track index 1 and layer index 2 give "/kvn/track/2/layer/3/"; build_below then
            // appends the rest or empties the text, which moves the search on to the next layer.
            wxString address = wxString::Format("/kvn/track/%d/layer/%d/", t + 1, l + 1);
            kvn_layer_address::build_below(address, get_layer_of(track, l), parent, widget);
            if (!address.empty()) return address;
        }
    }
    return {};
}

std::optional<kvn_address_trackmanager::free_layer_slot> kvn_address_trackmanager::resolve_free_layer_slot(
    const kvn_widgetregistry& registry, const wxString& address) {
    const kvn_address_trackmanager* tracks = entered_in(registry);
    if (!tracks) return std::nullopt;
    const wxString translated = registry.translate_address(address);
    wxStringTokenizer tokens(translated, "/", wxTOKEN_STRTOK);
    // CountTokens counts the tokens still to be read, so it has to come before the first
    // GetNextToken. The leading "/" yields no token in this mode: "/kvn/track/2/layer/3" has
    // exactly 5.
    if (tokens.CountTokens() != 5 || !is_address_keyword(tokens.GetNextToken(), "kvn") ||
        !is_address_keyword(tokens.GetNextToken(), track_keyword))
        return std::nullopt;
    const kvn_wptr<kvn_widget> track = track_of_token(tokens.GetNextToken(), *tracks);
    if (!track || !is_address_keyword(tokens.GetNextToken(), "layer")) return std::nullopt;
    const std::int32_t slot = layer_index_of_token(tokens.GetNextToken(), *tracks, track);
    // get_layer_of is empty for a free slot and for an index outside the track alike, so the range
    // test is what tells the two apart.
    if (slot < 0 || slot >= tracks->get_layer_count_of(track) || tracks->get_layer_of(track, slot)) return std::nullopt;
    return free_layer_slot{track, slot};
}
