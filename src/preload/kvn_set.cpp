/*
 * Keeps an ordered list of references to patches and turns button presses, IO values and OSC
 * messages into actions on it. Buttons and IO receivers report back to the set, where
 * trigger_patch sorts them by kind and target index; osc_message acts on the patches directly. The
 * step methods share current_position, for which a value outside the list, such as -1 or
 * no_current, means no patch. remove_patch, move_patch and clear change the list first, then
 * renumber, then record the undo step; append_patch leaves the last two to its caller.
 */
#include "preload/kvn_set.h"

#include <algorithm>
#include <cmath>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_cut.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set_services.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgetkinds/buttons/kvn_stepfirstbutton.h"
#include "widgetkinds/buttons/kvn_stepnextbutton.h"
#include "widgetkinds/buttons/kvn_stepprevbutton.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_step.h"

kvn_set::kvn_set(kvn_set_services& set_services)
    : kvn_filesaveable(set_services.config(), set_services.dialogs(), "set", "*.kvs", translate("Select a Set File")),
      services(set_services) {
    kvn_config& cfg = services.config();
    template_name = wxString::FromUTF8(cfg.get(kvn_settings::windows_misc_set_last_name));
    template_fade_mode = wxString::FromUTF8(cfg.get(kvn_settings::windows_misc_set_last_fademode));
    template_fade_in_time = cfg.get(kvn_settings::windows_misc_set_last_fade_in_time);
    template_sequel = cfg.get(kvn_settings::windows_misc_set_last_keep_running);
    build_track_count_texts();
    build_children();
    set_address("/kvn/set");
    set_name(translate("set - drag from layermanager to create snapshots"));
    // The children and the set's own address are in place before the addresses are entered.
    if (kvn_widgetregistry* registry = services.registry()) enter_addresses(*registry);
    push_undo_state(kvn_undo_mode::initial_state);
}

kvn_set::~kvn_set() {
    kvn_config& cfg = services.config();
    if (!template_name.empty())
        cfg.set(kvn_settings::windows_misc_set_last_name, std::string(template_name.utf8_str()));
    // The fade-in time and the keep-running flag are saved only together with a fade mode; without
    // one, the stored values of all three stay.
    if (!template_fade_mode.empty()) {
        cfg.set(kvn_settings::windows_misc_set_last_fademode, std::string(template_fade_mode.utf8_str()));
        cfg.set(kvn_settings::windows_misc_set_last_fade_in_time, template_fade_in_time);
        cfg.set(kvn_settings::windows_misc_set_last_keep_running, template_sequel);
    }
    delete_all_patches();
}

// Entry i - 1 holds the text for i tracks: two tracks give "1 Track" and "2 Tracks". Without a
// track manager, or with no tracks, the list stays empty.
void kvn_set::build_track_count_texts() {
    const kvn_trackmanager* manager = services.track_manager();
    const int tracks = manager ? manager->track_count() : 0;
    for (int i = 1; i <= tracks; ++i)
        track_count_texts.Add(wxString::Format("%d ", i) + translate("Track") + (i > 1 ? "s" : ""));
}

void kvn_set::build_children() {
    own_receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(own_delay_ms);
    // The set's own receiver is not added as a child; setValue and set_value_from feed it, and its
    // result comes back through trigger_patch as index_own_value.
    own_receiver->set_target(self(), index_own_value);
    // The order must match the index constants, because the target index is 5 plus the position:
    // "pause_patch_indexed" at position 2 becomes 7, which is index_pause_indexed.
    const char* const receiver_names[] = {"play_patch_indexed", "stop_patch_indexed", "pause_patch_indexed",
                                          "active_patch_indexed", "active_patch_action_indexed"};
    for (std::size_t i = 0; i < indexed_receivers.size(); ++i) {
        indexed_receivers[i] = std::make_unique<kvn_ioreceiver_widget_indexed>(child_delay_ms);
        add_child(receiver_names[i], indexed_receivers[i].get());
        indexed_receivers[i]->set_target(self(), index_play_indexed + static_cast<int>(i));
    }
    // The play button is built apart because set_always_play_symbol is called on its own type,
    // before it moves into the array of plain buttons.
    auto play = std::make_unique<kvn_playbutton>();
    play->set_always_play_symbol(true);
    step_buttons[0] = std::make_unique<kvn_stepfirstbutton>();
    step_buttons[1] = std::move(play);
    step_buttons[2] = std::make_unique<kvn_stepprevbutton>();
    step_buttons[3] = std::make_unique<kvn_stepnextbutton>();
    // Positions 0 to 3 double as the target indexes index_first to index_next, so names and
    // buttons have to keep this order.
    const char* const step_names[] = {"first", "play", "prev", "next"};
    for (std::size_t i = 0; i < step_buttons.size(); ++i) {
        add_child(step_names[i], step_buttons[i].get());
        step_buttons[i]->set_target(self(), static_cast<int>(i));
    }
}

void kvn_set::setValue(float value) { own_receiver->setValue(value); }

void kvn_set::set_value_from(const kvn_io_event& event) { own_receiver->set_value_from(event); }

// ---- the list ------------------------------------------------------------------

kvn_wptr<kvn_widget> kvn_set::get_patch(std::int32_t index) const {
    kvn_patch* patch = patch_at(index);
    return patch ? kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(patch)) : kvn_wptr<kvn_widget>();
}

// Null means either an index outside the list or an entry whose patch is gone. That lets callers
// pass current_position unchecked, even when it is no_current.
kvn_patch* kvn_set::patch_at(int index) const {
    if (index < 0 || index >= patch_count()) return nullptr;
    return patches[static_cast<std::size_t>(index)].target();
}

int kvn_set::position_of(const kvn_patch* patch) const {
    for (int i = 0; i < patch_count(); ++i) {
        if (patches[static_cast<std::size_t>(i)].target() == patch) return i;
    }
    return -1;
}

// A patch that is not in the list leaves the position alone, yet the patch that is current still
// gets a scroll request.
void kvn_set::set_current_patch(const kvn_patch* patch) {
    const int found = position_of(patch);
    if (found >= 0) current_position = found;
    if (kvn_patch* current = current_patch()) current->request_scroll();
}

void kvn_set::append_patch(kvn_patch* patch) { patches.emplace_back(patch); }

void kvn_set::remove_patch(kvn_patch* patch) {
    const int found = position_of(patch);
    if (found < 0) return;
    // The patch is only queued for removal here, so it can still exist after its entry has left
    // the list.
    if (auto* registry = services.registry())
        registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(patch)));
    patches.erase(patches.begin() + found);
    renumber();
    record_undo_step();
}

void kvn_set::move_patch(kvn_patch* a, kvn_patch* b) {
    if (!a || !b) return;
    // Both positions are taken before the erase, which decides where a lands. In A B C D, moving A
    // onto C gives to = 2 and, after the erase, B C A D, behind the target; moving D onto B gives
    // to = 1 and A D B C, in front of it. A patch a that is not yet listed is inserted at b's
    // place.
    const int to = position_of(b);
    const int from = position_of(a);
    if (to < 0) return;
    if (from >= 0) patches.erase(patches.begin() + from);
    patches.insert(patches.begin() + std::min(to, patch_count()), kvn_wptr<kvn_patch>(a));
    renumber();
    record_undo_step();
}

wxString kvn_set::list_same_load_index(const kvn_patch* patch, int n) const {
    wxString lines;
    // Zero and negative numbers are not checked for duplicates and give an empty text.
    if (n <= 0) return lines;
    for (const kvn_wptr<kvn_patch>& other : patches) {
        if (!other || other.target() == patch || other->get_load_index() != n) continue;
        lines +=
            "  " + translate("Patch ") + "\"" + other->get_title() + "\" " + translate("has same IO load index") + "\n";
    }
    return lines;
}

void kvn_set::delete_all_patches() {
    while (!patches.empty()) {
        // The entry is copied and popped before its patch is destroyed, so code running during the
        // destruction no longer finds that patch in the list.
        kvn_wptr<kvn_patch> last = patches.back();
        patches.pop_back();
        last.destroy_target();
    }
}

void kvn_set::clear() {
    delete_all_patches();
    renumber();
    record_undo_step();
}

// Every patch gets its list position as its index, and the show is marked modified even when no
// index changed.
void kvn_set::renumber() {
    for (int i = 0; i < patch_count(); ++i) {
        if (kvn_patch* patch = patch_at(i)) patch->set_index(i);
    }
    services.mark_show_modified(true);
}

void kvn_set::record_undo_step() {
    undo_group_scope scope(undo_step::needs_every_object);
    push_undo_state(kvn_undo_mode::record);
}

// ---- steps -----------------------------------------------------------------------

void kvn_set::step_first() {
    // Making the first patch current serves to scroll to it; the position then goes to -1, so that
    // the next step_play or step_next lands on patch 0 rather than 1.
    if (kvn_patch* first = patch_at(0)) set_current_patch(first);
    current_position = -1;
    for (const kvn_wptr<kvn_patch>& patch : patches) {
        if (patch) patch->prepare_media();
    }
}

void kvn_set::step_prev() {
    // From -1 or no_current this goes to 0, and at the first patch it stays there.
    current_position = std::max(current_position - 1, 0);
    if (kvn_patch* patch = patch_at(current_position)) set_current_patch(patch);
}

void kvn_set::step_next() {
    // no_current is -33, so without this mapping the next position would be -32 instead of 0. At
    // the end the step is clamped: with three patches, position 2 stays 2. An empty list gives -1.
    const int from = current_position == no_current ? -1 : current_position;
    current_position = std::min(from + 1, patch_count() - 1);
    if (kvn_patch* patch = patch_at(current_position)) set_current_patch(patch);
}

// Advances like step_next and then loads the patch, so at the end of the list each further call
// loads the last patch again.
void kvn_set::step_play() {
    const int from = current_position == no_current ? -1 : current_position;
    current_position = std::min(from + 1, patch_count() - 1);
    kvn_patch* patch = patch_at(current_position);
    if (!patch) return;
    set_current_patch(patch);
    kvn_trackmanager* manager = services.track_manager();
    if (!manager) return;
    // A patch that is no sequel and plays out to the "active" track moves the selection on first,
    // wrapping around: with three tracks and track 2 active, (2 + 1) % 3 selects track 0. The
    // check for tracks keeps the modulo from dividing by zero. The selection must precede
    // load_patch, as the playout track is asked for only then.
    if (!patch->is_sequel() && patch->get_playout_text() == translate("active") && manager->track_count() > 0)
        manager->select_track((manager->active_track_index() + 1) % manager->track_count());
    manager->load_patch(kvn_wptr<kvn_track_patch>(static_cast<kvn_track_patch*>(patch)), patch->get_playout_track());
}

// ---- notifications -----------------------------------------------------------

void kvn_set::play_onto_active_track(kvn_patch& patch) {
    kvn_trackmanager* manager = services.track_manager();
    if (!manager) return;
    manager->load_patch(kvn_wptr<kvn_track_patch>(static_cast<kvn_track_patch*>(&patch)), manager->get_active_track());
}

// Action 0 stops, 1 plays and 2 toggles pause; other values do nothing. Only the first patch in
// list order with this load index is acted on, even if others share it.
void kvn_set::act_on_load_index(int load_index, int action) {
    for (const kvn_wptr<kvn_patch>& ref : patches) {
        kvn_patch* patch = ref.target();
        if (!patch || patch->get_load_index() != load_index) continue;
        if (action == 0)
            patch->stop();
        else if (action == 1)
            patch->play();
        else if (action == 2)
            patch->toggle_pause();
        return;
    }
}

void kvn_set::trigger_patch(const t_widget_notification& notification) {
    const int index = static_cast<int>(notification.id);
    const int kind_of = static_cast<int>(notification.kind);
    // Kind 1 comes from the step buttons and kind 4 from the IO receivers; other kinds are
    // ignored.
    if (kind_of == 1) {
        if (index == index_first) step_first();
        if (index == index_play) step_play();
        if (index == index_prev) step_prev();
        if (index == index_next) step_next();
        return;
    }
    if (kind_of != 4) return;
    const float v = notification.value;
    switch (index) {
        case index_own_value:
            // The value is a 0-based list position, rounded down: 2.7 plays the patch at position
            // 2. With three patches, 3.0 is already outside and is only reported.
            if (v >= 0.0f && v < static_cast<float>(patch_count())) {
                play_onto_active_track(*patch_at(static_cast<int>(std::floor(v))));
            } else {
                KVN_INFO(wxString("SP002: Patch with this index does not exist") +
                         wxString::Format(": %d", static_cast<int>(v)));
            }
            break;
        case index_play_indexed: act_on_load_index(static_cast<int>(v), 1); break;
        case index_stop_indexed: act_on_load_index(static_cast<int>(v), 0); break;
        case index_pause_indexed: act_on_load_index(static_cast<int>(v), 2); break;
        // This only remembers the load index; a later action value uses it. Sending 12 here and
        // then 1 to the action receiver plays the patch with load index 12.
        case index_active_indexed: active_load_index = static_cast<int>(v); break;
        case index_active_action: act_on_load_index(active_load_index, static_cast<int>(v)); break;
        default: break;
    }
}

// ---- OSC ---------------------------------------------------------------------------

bool kvn_set::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // With a non-empty id the set's own arguments start after the first one.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first >= message.argument_count()) return kvn_widget::osc_message(message, id);
    if (osc_arg_is_number(message, first)) {
        // Numbers count from 1 here, unlike IO values: 3 plays position 2. The range is checked as
        // a double, before the cast, so a huge number cannot overflow the int. A number outside
        // the range still counts as handled.
        const double x = osc_arg_as_double(message, first) - 1.0;
        if (x >= 0.0 && x <= static_cast<double>(patch_count() - 1)) {
            if (kvn_patch* patch = patch_at(static_cast<int>(x))) patch->play();
        }
        return true;
    }
    if (osc_arg_is_string(message, first, "clear")) {
        clear();
        return true;
    }
    if (osc_arg_is_string(message, first, "play") && first + 1 < message.argument_count() &&
        message.type_tag(first + 1) == 's') {
        const wxString wanted = wxString::FromUTF8(message.string_value(first + 1));
        // The first patch with exactly this title plays. An unknown title is also treated as
        // handled, while "play" without a string after it goes on to the base class.
        for (const kvn_wptr<kvn_patch>& patch : patches) {
            if (patch && patch->get_title() == wanted) {
                patch->play();
                break;
            }
        }
        return true;
    }
    return kvn_widget::osc_message(message, id);
}

void kvn_set::osc_append_reply(kvn_osc_reply& reply) {
    const kvn_patch* current = current_patch();
    // The number sent is 1-based, which leaves 0 free to mean that there is no current patch.
    reply.append_int32(current ? current_position + 1 : 0);
    // Room for the current title: what is left after its own type tag, the
    // count with its tag and the shortest list ("..." with its tag).
    constexpr std::size_t rest_of_reply = 4 + 4 + 4 + 4 + 4;
    // The title is cut before the count and the list are written, so the space they need is set
    // aside now: 4 bytes for the title's tag, 8 for the count and 8 for the shortest list, 20 in
    // all. Otherwise a long title could use up the packet.
    const std::string title = current ? std::string(current->get_title().utf8_str()) : std::string();
    reply.append_string(osc_reply_cut_text(title, osc_reply_room_left(reply.packet_size() + rest_of_reply)));
    reply.append_int32(patch_count());
    std::vector<std::string> titles;
    for (const kvn_wptr<kvn_patch>& patch : patches) {
        // Entries whose patch is gone are left out of the titles but still counted in patch_count,
        // so the list can be shorter than the count.
        if (patch) titles.emplace_back(patch->get_title().utf8_str());
    }
    // The list's type tag may take four more bytes.
    reply.append_string(osc_reply_cut_list(titles, osc_reply_room_left(reply.packet_size() + 4)));
}
