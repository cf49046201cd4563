// The track's remote control: its own OSC commands and the values it lists
// for the OSC synchronisation of several machines.
#include <algorithm>
#include <string>

#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"

bool kvn_track::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // A non-empty id moves the command word from argument 0 to argument 1.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first < message.argument_count()) {
        if (osc_arg_is_word(message, first, "preview")) {
            send_preview_image(message, id);
            return true;
        }
        if (osc_arg_is_word(message, first, "clear")) {
            // clear_active_track works on the manager's active track, so this track has to become
            // the active one first.
            owner.set_active_track(kvn_wptr<kvn_track>(this));
            owner.clear_active_track();
            return true;
        }
    }
    return kvn_widget::osc_message(message, id);
}

// Returns true once the message is a load for a free slot, even when no clip comes of it; false
// leaves the message to the caller.
bool kvn_track::load_into_free_slot(int slot, const kvn_osc_received_message& message, const std::string& id) {
    const std::size_t first = id.empty() ? 0 : 1;
    if (slot < 0 || slot >= slot_count() || layer_slots[static_cast<std::size_t>(slot)] ||
        first >= message.argument_count() || !osc_arg_is_string(message, first, "load"))
        return false;
    const kvn_wptr<kvn_layer> layer = create_layer(slot, {});
    layer->osc_message(message, id);
    // The layer was made just to receive the message, so without a clip it goes again and the slot
    // is free.
    if (!layer->get_clip()) remove_layer_at(slot);
    return true;
}

void kvn_track::collect_values(const std::string& prefix, std::map<std::string, float>& values) const {
    values[prefix] = get_value();
    const int slots = std::min(layer_count(), slot_count());
    for (int i = 0; i < slots; ++i) {
        // Names count layers from 1: with the prefix "a/", slot 0 reports under "a/layer/1/".
        // Empty slots add nothing.
        if (const kvn_layer* layer = layer_slots[static_cast<std::size_t>(i)].target())
            layer->collect_values(prefix + "layer/" + std::to_string(i + 1) + "/", values);
    }
}
