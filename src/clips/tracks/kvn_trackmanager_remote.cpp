/*
 * Connects the tracks to remote control and to state kept outside them. osc_message selects or
 * clears tracks and passes what it does not handle to the base class, osc_append_reply describes
 * the current selection, and collect_values gathers values under path-like names. Incoming track
 * numbers and collected names count from 1, the tracks vector from 0.
 */
#include <charconv>
#include <string>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_cut.h"
#include "foundation/system/kvn_shell_state.h"

// True only when the rest of the text is one whole number: "track12" gives 12, while "track" and
// "track1x" fail. On failure number may already be overwritten, so use it only after true.
bool parse_numbered_name(const std::string& text, const char* prefix, int& number) {
    const std::string start(prefix);
    if (text.compare(0, start.size(), start) != 0) return false;
    const char* first = text.data() + start.size();
    const char* last = text.data() + text.size();
    if (first == last) return false;
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last;
}

bool kvn_trackmanager::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // With an id, argument 0 is skipped and the command is read from argument 1.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first < message.argument_count()) {
        if (osc_arg_is_number(message, first)) {
            const auto x = static_cast<float>(osc_arg_as_double(message, first));
            if (x > 0.0f) {
                const float count = static_cast<float>(track_count());
                // Below 1 the number is a share of the tracks: with 4 tracks, 0.5 selects index 2.
                // From 1 on it is a track number, so 1.0 selects index 0 and 3.0 index 2.
                select_track(x < 1.0f ? static_cast<int>(count * x) : static_cast<int>(x - 1.0f));
                return true;
            }
        } else if (osc_arg_is_word(message, first, "clear")) {
            for (const kvn_wptr<kvn_track>& track : tracks) track->clear_layers();
            return true;
        } else if (osc_arg_is_word(message, first, "select") && first + 1 < message.argument_count() &&
                   message.type_tag(first + 1) == 's') {
            int number = 0;
            // A name that does not parse selects nothing, yet the message counts as handled.
            if (parse_numbered_name(message.string_value(first + 1), "track", number)) select_track(number - 1);
            return true;
        }
    }
    return kvn_widget::osc_message(message, id);
}

void kvn_trackmanager::osc_append_reply(kvn_osc_reply& reply) {
    const int active = active_track_index();
    reply.append_int32(active + 1);
    // The active index as it stands (0-based), beside the 1-based list.
    reply.append_string("track" + std::to_string(static_cast<unsigned>(active)));
    reply.append_int32(track_count());
    std::vector<std::string> names;
    for (int n = 1; n <= track_count(); ++n) names.push_back("track" + std::to_string(n));
    // The list's type tag may take four more bytes.
    reply.append_string(osc_reply_cut_list(names, osc_reply_room_left(reply.packet_size() + 4)));
}

void kvn_trackmanager::collect_values(const std::string& prefix, std::map<std::string, float>& values) const {
    // With an empty prefix the keys are "trackmanager" and, for the first track, those starting
    // with "track/1/".
    values[prefix + "trackmanager"] = get_value();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i]->collect_values(prefix + "track/" + std::to_string(i + 1) + "/", values);
}

void kvn_trackmanager::store_active_track_layers(TiXmlElement& element) {
    required_active_track().store_layers_xml(element);
}

void kvn_trackmanager::load_active_track_xml(const TiXmlElement& element) {
    required_active_track().load_xml(&element, static_cast<std::int32_t>(kvn_shell::engine_time_ms()));
}
