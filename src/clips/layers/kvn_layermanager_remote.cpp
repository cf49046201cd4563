/*
 * Connects the active track's layer slots to OSC. An incoming message selects a slot by number or
 * name, or clears the track, and whatever is not recognised goes to the widget base. The reply
 * gives the selected index and name, the slot count, the slot names and one chain flag per slot.
 */
#include <string>
#include <vector>

#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_cut.h"

bool kvn_layermanager::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // With a non-empty id the first argument is skipped and the command is looked for in the
    // second.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first < message.argument_count()) {
        if (osc_arg_is_number(message, first)) {
            const auto x = static_cast<float>(osc_arg_as_double(message, first));
            if (x > 0.0f) {
                const float count = static_cast<float>(layer_count());
                // Below 1 the number is a fraction of the stack, from 1 on a slot counted from 1.
                // With 4 layers 0.5 selects slot 2 and 3.0 also selects slot 2. Zero and negative
                // numbers select nothing but still count as handled.
                tracks.select_layer(x < 1.0f ? static_cast<int>(count * x) : static_cast<int>(x - 1.0f));
            }
            return true;
        }
        if (osc_arg_is_word(message, first, "clear")) {
            tracks.clear_active_track();
            return true;
        }
        if (osc_arg_is_word(message, first, "select") && first + 1 < message.argument_count() &&
            message.type_tag(first + 1) == 's') {
            int number = 0;
            if (parse_numbered_name(message.string_value(first + 1), "layer", number)) tracks.select_layer(number - 1);
            return true;
        }
    }
    return kvn_widget::osc_message(message, id);
}

void kvn_layermanager::osc_append_reply(kvn_osc_reply& reply) {
    const kvn_wptr<kvn_track> track = tracks.get_active_track();
    const kvn_track& active = *track;  // "Null pointer" without an active track
    const int selected = active.get_selected_layer_index();
    const int count = layer_count();
    reply.append_int32(selected);
    // The index as it stands: no selection (-33) reads as its unsigned value.
    reply.append_string("layer" + std::to_string(static_cast<unsigned>(selected)));
    reply.append_int32(count);
    std::vector<std::string> names;
    for (int m = 1; m <= count; ++m) names.push_back("layer" + std::to_string(m));
    // The list's type tag, the array's brackets and one tag per slot follow.
    const std::size_t rest_of_reply = 4 + 8 + static_cast<std::size_t>(count);
    // The space for the flags is set aside before the names are cut to length, so long names
    // cannot crowd them out.
    reply.append_string(osc_reply_cut_list(names, osc_reply_room_left(reply.packet_size() + rest_of_reply)));
    reply.begin_array();
    for (int slot = 0; slot < count; ++slot) {
        const kvn_wptr<kvn_layer> layer = active.get_layer(static_cast<unsigned>(slot));
        reply.append_bool(layer && layer->is_chained());
    }
    reply.end_array();
}
