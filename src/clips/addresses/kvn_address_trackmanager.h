// kvn_address_trackmanager: the track manager as the remote-control
// addresses see it (implemented by the track manager of the clips
// subsystem), and the grammar of the addresses below "/kvn/track":
// "/kvn/track", "/kvn/track/t", "/kvn/track/t/name" and
// "/kvn/track/t/layer/l/..." (kvn_layer_address below the layer). A track or
// layer token that is not a number selects the active track or the track's
// selected layer. Tracks are plain widgets here; their named children
// ("crossfade", "fader", ...) are reached through kvn_widget::get_child.
//
// Track and layer indexes count from 0. Nothing here creates a track or a
// layer.
//
// Threads: GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include <wx/string.h>
#include <wx/tokenzr.h>

#include "clips/addresses/kvn_address_layer.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/kvn_widget.h"

class kvn_widgetregistry;

class kvn_address_trackmanager : public kvn_address_subresolver {
public:
    virtual std::int32_t get_track_count() const = 0;
    // -1 when no track is active.
    virtual std::int32_t get_active_track_index() const = 0;
    // Empty for an index below 0 or past the last track.
    virtual kvn_wptr<kvn_widget> get_track_widget(std::int32_t index) const = 0;
    // The number of layers of the track. Throws std::runtime_error
    // "Null pointer" for an empty track reference.
    virtual std::int32_t get_layer_count_of(const kvn_wptr<kvn_widget>& track) const = 0;
    // The track's selected layer index, -1 when none is selected. Throws
    // std::runtime_error "Null pointer" for an empty track reference.
    virtual std::int32_t get_selected_layer_index_of(const kvn_wptr<kvn_widget>& track) const = 0;
    // The track's layer at the index; empty below 0 or past its last layer.
    // Throws std::runtime_error "Null pointer" for an empty track reference.
    virtual kvn_wptr<kvn_address_layer> get_layer_of(const kvn_wptr<kvn_widget>& track, std::int32_t index) const = 0;

    // The track's selected layer; empty when none is selected.
    kvn_wptr<kvn_address_layer> get_selected_layer_of(const kvn_wptr<kvn_widget>& track) const {
        return get_layer_of(track, get_selected_layer_index_of(track));
    }

    // Enters the manager into the registry: "/kvn/trackmanager" names it,
    // it resolves the addresses below "/kvn/track" (any case) and names the
    // widgets of its layers after a parent's own address.
    void enter_addresses(kvn_widgetregistry& registry);
    // The manager the registry resolves "/kvn/track" with; null when none.
    static kvn_address_trackmanager* entered_in(const kvn_widgetregistry& registry);

    // kvn_address_subresolver: the tokens after "track".
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;
    // "/kvn/track/t/layer/l/..." for the first layer of a track that holds
    // the widget; empty text when none does.
    wxString address_below(const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget) const override;

    // A layer slot that holds no layer, as a layer address names it
    // ("/kvn/track/t/layer/l", either number "active" or any other
    // non-number as in resolution, nothing after the layer): its track and
    // its index from 0.
    struct free_layer_slot {
        kvn_wptr<kvn_widget> track;
        std::int32_t index = 0;
    };
    // The free slot the address names after the registry's fixture
    // translation, through the manager entered there; nullopt for every
    // other address, a slot beyond the track's, one that holds a layer and
    // while no manager is entered. Call it with the address context held.
    static std::optional<free_layer_slot> resolve_free_layer_slot(const kvn_widgetregistry& registry,
                                                                  const wxString& address);
};
