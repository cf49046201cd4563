// Resolution of remote-control addresses: the fixed addresses, the fixture
// translation, the token grammar over the show's structure and, for
// everything else, the exact-address table.
#include <cstddef>
#include <cstdint>
#include <optional>

#include <wx/tokenzr.h>

#include "control/kvn_address_translation.h"
#include "control/kvn_parse_address_index.h"
#include "foundation/config/kvn_config.h"
#include "widgets/addresses/kvn_address_show.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

namespace {

// The whole address, exactly and case-sensitively; nullopt when it is none
// of the fixed addresses.
std::optional<kvn_wptr<kvn_widget>> resolve_fixed_address(const wxString& address, const kvn_address_show& show) {
    if (address == "/kvn/editor") return show.editor;
    if (address == "/kvn/trackmanager") return show.trackmanager;
    if (address == "/kvn/layermanager") return show.layermanager;
    if (address == "/kvn/render") return show.render;
    if (address == "/kvn/javascript") return kvn_addresscontext_ref()->get_javascript_widget();
    return std::nullopt;
}

// F of the fixture translation: the active track's selected layer as a
// fixture, numbered track after track from 1. Throws std::runtime_error
// "Null pointer" when there is no track manager, layer manager or active
// track.
std::uint32_t active_fixture_number(const kvn_address_show& show) {
    const kvn_address_trackmanager& tracks = *show.trackmanager;
    const std::int32_t track_index = tracks.get_active_track_index();
    const std::int32_t selected = tracks.get_selected_layer_index_of(tracks.get_track_widget(track_index));
    return static_cast<std::uint32_t>(track_index * show.layermanager->get_layers_per_track() + selected + 1);
}

// "/kvn/set", "/kvn/set/name".
kvn_wptr<kvn_widget> resolve_set(wxStringTokenizer& tokens, const kvn_address_show& show) {
    if (!show.set) return {};
    if (!tokens.HasMoreTokens()) return show.set;
    return show.set->get_child(tokens.GetNextToken());
}

// "/kvn/patch/n", n from 1.
kvn_wptr<kvn_widget> resolve_patch(wxStringTokenizer& tokens, const kvn_address_show& show) {
    const std::int32_t index = parse_address_index(tokens.GetNextToken());
    if (index < 0 || !show.set) return {};
    return show.set->get_patch(index);
}

kvn_wptr<kvn_widget> resolve_below(const kvn_wptr<kvn_address_subresolver>& resolver, wxStringTokenizer& tokens,
                                   std::size_t token_count) {
    if (!resolver) return {};
    return resolver->resolve_address(tokens, token_count);
}

// "/kvn/fixture/n/layer/...", "/kvn/fixture/n/name": preload n of the bank
// as it stands; a number past the bank names nothing.
kvn_wptr<kvn_widget> resolve_fixture(wxStringTokenizer& tokens, const kvn_address_show& show) {
    const std::int32_t place = parse_address_index(tokens.GetNextToken());
    if (place < 0 || !show.preloads) return {};
    const kvn_wptr<kvn_address_preload> preload = show.preloads->find_preload(place);
    if (!preload) return {};
    const wxString next = tokens.GetNextToken();
    if (is_address_keyword(next, "layer"))
        return kvn_widgetregistry::resolve_layer_subaddress(preload->get_layer(), tokens);
    return preload->get_child(next);
}

// The track a track token names: a token that is not a number names the
// active track.
kvn_wptr<kvn_widget> track_of_token(const wxString& token, const kvn_address_trackmanager& tracks) {
    std::int32_t track_index = parse_address_index(token);
    if (track_index == no_address_index) track_index = tracks.get_active_track_index();
    return tracks.get_track_widget(track_index);
}

// The layer index a layer token names in the track: a token that is not a
// number names the track's selected layer (-1 when none is selected).
std::int32_t layer_index_of_token(const wxString& token, const kvn_address_trackmanager& tracks,
                                  const kvn_wptr<kvn_widget>& track) {
    const std::int32_t layer_index = parse_address_index(token);
    return layer_index == no_address_index ? tracks.get_selected_layer_index_of(track) : layer_index;
}

// "/kvn/track", "/kvn/track/t", "/kvn/track/t/name", "/kvn/track/t/layer/l/...";
// a track or layer token that is not a number selects the active track or
// the track's selected layer.
kvn_wptr<kvn_widget> resolve_track(wxStringTokenizer& tokens, const kvn_address_show& show) {
    if (!show.trackmanager) return {};
    const kvn_address_trackmanager& tracks = *show.trackmanager;
    const kvn_wptr<kvn_widget> track = track_of_token(tokens.GetNextToken(), tracks);
    if (!track || !tokens.HasMoreTokens()) return track;

    const wxString next = tokens.GetNextToken();
    if (!is_address_keyword(next, "layer")) return track->get_child(next);
    const kvn_wptr<kvn_address_layer> layer =
        tracks.get_layer_of(track, layer_index_of_token(tokens.GetNextToken(), tracks, track));
    return kvn_widgetregistry::resolve_layer_subaddress(layer, tokens);
}

}  // namespace

kvn_wptr<kvn_widget> kvn_widgetregistry::resolve_address(const wxString& address) {
    const kvn_address_show& show = address_show_;
    if (auto fixed = resolve_fixed_address(address, show)) return *fixed;

    const wxString translated = translate_active_address(kvn_app_context::current().config(), address,
                                                         [&show] { return active_fixture_number(show); });
    wxStringTokenizer tokens(translated, "/", wxTOKEN_STRTOK);
    const std::size_t token_count = tokens.CountTokens();
    if (token_count < 2 || !is_address_keyword(tokens.GetNextToken(), "kvn")) return {};

    const wxString keyword = tokens.GetNextToken();
    if (keyword == "set") return resolve_set(tokens, show);
    if (keyword == "patch") return resolve_patch(tokens, show);
    if (is_address_keyword(keyword, "keystone")) return resolve_below(show.keystone, tokens, token_count);
    if (is_address_keyword(keyword, "render")) return resolve_below(show.render, tokens, token_count);
    if (is_address_keyword(keyword, "playlist")) return resolve_below(show.playlist, tokens, token_count);
    if (is_address_keyword(keyword, "preload")) return resolve_below(show.editor, tokens, token_count);
    if (is_address_keyword(keyword, "fixture")) return resolve_fixture(tokens, show);
    if (is_address_keyword(keyword, "track")) return resolve_track(tokens, show);
    return find_by_address(translated);
}

std::optional<kvn_widgetregistry::free_layer_slot> kvn_widgetregistry::resolve_free_layer_slot(
    const wxString& address) {
    const kvn_address_show& show = address_show_;
    if (!show.trackmanager) return std::nullopt;
    const wxString translated = translate_active_address(kvn_app_context::current().config(), address,
                                                         [&show] { return active_fixture_number(show); });
    wxStringTokenizer tokens(translated, "/", wxTOKEN_STRTOK);
    if (tokens.CountTokens() != 5 || !is_address_keyword(tokens.GetNextToken(), "kvn") ||
        !is_address_keyword(tokens.GetNextToken(), "track"))
        return std::nullopt;
    const kvn_address_trackmanager& tracks = *show.trackmanager;
    const kvn_wptr<kvn_widget> track = track_of_token(tokens.GetNextToken(), tracks);
    if (!track || !is_address_keyword(tokens.GetNextToken(), "layer")) return std::nullopt;
    const std::int32_t slot = layer_index_of_token(tokens.GetNextToken(), tracks, track);
    if (slot < 0 || slot >= tracks.get_layer_count_of(track) || tracks.get_layer_of(track, slot)) return std::nullopt;
    return free_layer_slot{track, slot};
}
