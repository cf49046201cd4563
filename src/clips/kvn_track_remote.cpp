// The track's remote control: its own OSC commands and the values it lists
// for the OSC synchronisation of several machines.
#include <wx/string.h>

#include <algorithm>
#include <string>

#include "clips/kvn_layer.h"
#include "clips/kvn_track.h"
#include "clips/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"

namespace {

bool track_remote_equals_ignoring_case(const std::string& text, const char* word) {
    return wxString::FromUTF8(text).CmpNoCase(wxString::FromUTF8(word)) == 0;
}

}  // namespace

bool kvn_track::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // A non-empty id means that argument 0 is taken by it, so the command is looked for in
    // argument 1.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first < message.argument_count() && message.type_tag(first) == 's') {
        const std::string command = message.string_value(first);
        if (track_remote_equals_ignoring_case(command, "preview")) {
            send_preview_image(message, id);
            return true;
        }
        if (track_remote_equals_ignoring_case(command, "clear")) {
            // clear_active_track takes no track, so this one has to be made active before the
            // call.
            owner.set_active_track(kvn_wptr<kvn_track>(this));
            owner.clear_active_track();
            return true;
        }
    }
    // Unknown words, and messages whose command argument is missing or not a string, fall through
    // to the base widget.
    return kvn_widget::osc_message(message, id);
}

void kvn_track::collect_values(const std::string& prefix, std::map<std::string, float>& values) const {
    values[prefix] = get_value();
    // The smaller count is the bound, which keeps the index within both.
    const int slots = std::min(layer_count(), slot_count());
    for (int i = 0; i < slots; ++i) {
        // An empty slot is skipped but keeps its number: if only index 1 is filled, its keys begin
        // with prefix + "layer/2/".
        if (const kvn_layer* layer = layer_slots[static_cast<std::size_t>(i)].target())
            layer->collect_values(prefix + "layer/" + std::to_string(i + 1) + "/", values);
    }
}
