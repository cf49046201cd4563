// kvn_address_trackmanager: what the remote-control address grammar needs of
// the track manager (implemented by the track manager of the clips
// subsystem). Tracks are plain widgets here; their named children
// ("crossfade", "fader", ...) are reached through kvn_widget::get_child.
//
// Track and layer indexes count from 0. Nothing here creates a track or a
// layer.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_address_layer.h"
#include "widgets/kvn_widget.h"

class kvn_address_trackmanager : public virtual kvn_widget {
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
};
