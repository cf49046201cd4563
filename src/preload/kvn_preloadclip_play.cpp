// The preload clip's playing: the trigger controls, placing copies onto
// tracks, taking the held layer off, the preview layer, remote "play" and
// "stop", and drops.
#include <wx/string.h>

#include <cmath>
#include <string>

#include "clips/kvn_clip_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_services.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/kvn_widget_notification.h"

namespace {

// The track manager's index for "the active track" and "the first free
// slot".
constexpr int preloadplay_no_index = -33;
constexpr int preloadplay_kind_press = 0;
constexpr int preloadplay_kind_release = 1;
constexpr int preloadplay_kind_value = 4;
constexpr float preloadplay_kind_title_edited = 17.0f;
constexpr int preloadplay_preload_button_kind = 16;
constexpr int preloadplay_layermanager_kind = 6;

// Placement numbers count from 1 and the manager's indices from 0, so 3 becomes 2. Zero means no
// explicit choice and becomes the -33 index.
int preloadplay_manager_index(int number) { return number == 0 ? preloadplay_no_index : number - 1; }

}  // namespace

kvn_wptr<kvn_layer> kvn_preloadclip::play(int track, int layer) { return place(1, track, layer); }

// Goes through the same branch as a press of the trigger control, so a layer that is already held
// is kept and returned instead of a second one being placed. No release follows, so the layer
// stays until something else calls release. The result is empty when nothing could be placed.
kvn_wptr<kvn_layer> kvn_preloadclip::trigger() {
    receive_notification({static_cast<float>(trigger_id), 0.0f, 0.0f, static_cast<float>(preloadplay_kind_press)});
    return held_layer;
}

// Makes a live copy of this clip and plays it through play_to. Mode 0 leaves held_layer alone, so
// release will not take that layer off; modes 1 and 2 both store the result, even an empty one.
// Callers that must not lose a held layer test held_layer first.
kvn_wptr<kvn_layer> kvn_preloadclip::place(int mode, int track, int layer) {
    kvn_trackmanager* manager = preload_services.track_manager();
    if (!get_media() || !manager || !manager->get_active_track()) return {};
    // These checks come before the copy is made, so a full or missing track leaves no unused clip
    // in the Live Editor.
    if (manager->free_layer_count() <= 0) return {};
    if (mode < 0 || mode > 2) return {};
    const kvn_wptr<kvn_clip> copy = preload_services.add_live_clip_from(kvn_wptr<kvn_clip>(this));
    if (!copy) return {};
    const kvn_wptr<kvn_layer> placed = play_to(copy, track, layer);
    if (mode != 0) held_layer = placed;
    // The button is toggled while nothing is held, the inverse of held_layer; release sets it back
    // to true.
    if (flipflop_play_button) flipflop_play_button->set_toggled(!held_layer);
    return placed;
}

// A mapping-element name switches the stored track and layer choices off, except in fixture mode,
// where they apply regardless.
bool kvn_preloadclip::use_choices() const { return keystone_target_name.empty() || fixture_mode; }

// Puts the given clip on a layer and dresses that layer with the preload's own settings. A nonzero
// argument wins over the stored choice: track 0 with a stored choice of 3 reaches the manager as
// index 2, while 0 with no stored choice reaches it as -33.
kvn_wptr<kvn_layer> kvn_preloadclip::play_to(const kvn_wptr<kvn_clip>& clip, int track, int layer) {
    kvn_trackmanager* manager = preload_services.track_manager();
    if (!manager || !clip) return {};
    if (use_choices()) {
        if (track == 0) track = get_track_placement();
        if (layer == 0) layer = get_layer_placement();
    }
    const kvn_wptr<kvn_layer> placed =
        manager->place_clip(clip, preloadplay_manager_index(track), preloadplay_manager_index(layer));
    kvn_layer* target = placed.target();
    if (!target) {
        // The copy made by place has no layer to live on and is removed again. set_preview_layer
        // passes this preload itself, which must survive a failed placement.
        if (clip.target() != this) get_services().remove_live_clip(clip);
        return {};
    }
    target->copy_settings_from(*own_layer);
    target->set_preload(kvn_wptr<kvn_layer_preload>(this));
    // The answer is not checked: if no element has the name, the layer still stays where it was
    // placed.
    if (!keystone_target_name.empty()) preload_services.assign_layer_to_mapping_element(keystone_target_name, placed);
    // In fixture mode the opacity is tied to this preload under fixture_opacity_id and no fade is
    // started. Otherwise only a layer above position 0 fades in.
    if (fixture_mode)
        target->Opacity.set_target(self(), fixture_opacity_id);
    else if (target->position_in_stack > 0)
        target->start_default_fadein(preloadplay_no_index);
    return placed;
}

// Takes the held layer off through its track. With nothing held, the opacity and button steps
// still run, which set_preview_layer uses to reset both before it plays.
void kvn_preloadclip::release() {
    if (kvn_layer* held = held_layer.target()) {
        if (kvn_layer_track* track = held->get_track().target()) track->release_layer(*held);
    }
    // Zero is the value on_fixture_opacity treats as not playing, so the control matches the
    // removed layer.
    if (fixture_mode) set_own_opacity_quietly(0.0);
    if (flipflop_play_button) flipflop_play_button->set_toggled(true);
}

// Shows or hides the preload on a layer without making a copy: the clip itself is played.
// preview_layer_active records that the held layer came from here, so switching off leaves a layer
// started by the trigger or flip-flop alone.
void kvn_preloadclip::set_preview_layer(bool on) {
    if (on && !held_layer && get_media()) {
        release();
        held_layer = play_to(kvn_wptr<kvn_clip>(this), 0, 0);
        preview_layer_active = true;
        return;
    }
    if (preload_services.is_playlist_tab_active()) {
        if (on && held_layer) {
            // With the Playlist tab current, switching on while a layer is held turns it into an
            // ordinary held layer, so a later switch-off no longer releases it.
            preview_layer_active = false;
            return;
        }
        if (on) return;
    } else if (on) {
        return;
    }
    if (held_layer && preview_layer_active) {
        release();
        preview_layer_active = false;
    }
}

// ---- notifications ------------------------------------------------------------

void kvn_preloadclip::receive_notification(const t_widget_notification& notification) {
    const auto id = static_cast<std::int32_t>(notification.id);
    const auto kind = static_cast<int>(notification.kind);
    switch (id) {
        case add_id:
            if (kind == preloadplay_kind_release) place(0, 0, 0);
            return;
        case once_id:
            if (kind == preloadplay_kind_release && !held_layer) {
                place(2, 0, 0);
                if (kvn_layer* held = held_layer.target()) {
                    // The condition sits on the playing copy and reports back to this preload as
                    // once_end_id when progress reaches the end, which releases the layer.
                    if (kvn_clip* copy = held->get_clip().target())
                        copy->parse_condition("(progress_as_ms)>=(end_as_ms)", self(), once_end_id, true);
                }
            }
            return;
        case trigger_id:
            if (kind == preloadplay_kind_press && !held_layer)
                place(1, 0, 0);
            else if (kind == preloadplay_kind_release)
                release();
            return;
        case flipflop_id:
            if (kind != preloadplay_kind_release) return;
            if (!held_layer)
                place(2, 0, 0);
            else
                release();
            return;
        case once_end_id: release(); return;
        case title_id:
            if (notification.kind == preloadplay_kind_title_edited) preload_services.invalidate_names();
            return;
        case track_number_id:
        case layer_number_id:
            if (kind == preloadplay_kind_value) on_io_number(id);
            return;
        case fixture_opacity_id:
            if (kind == preloadplay_kind_value && fixture_mode) on_fixture_opacity(notification.value);
            return;
        default: kvn_clip::receive_notification(notification);
    }
}

// In fixture mode either number leads to apply_fixture_placement; otherwise the receiver's raw
// value becomes the stored choice, cut to a whole number, so 2.9 gives 2.
void kvn_preloadclip::on_io_number(std::int32_t id) {
    const bool track = id == track_number_id;
    if (fixture_mode) {
        apply_fixture_placement();
        return;
    }
    const kvn_ioreceiver_widget_indexed& receiver = track ? *track_number_receiver : *layer_number_receiver;
    const float raw = receiver.get_last_event().raw_value;
    // The range is tested before the cast because converting NaN or a float too large for int is
    // undefined.
    if (!std::isfinite(raw) || raw < 0.0f || raw > 65535.0f) return;
    const int index = static_cast<int>(raw);
    if (track)
        set_track_placement(index);
    else
        set_layer_placement(index);
}

// Opacity acts as the play control: going 0, 0.4, 0.8 places one layer at 0.4 and does nothing
// more at 0.8, since one is held. A value within 0.000001 of zero releases it, and other negative
// values are ignored.
void kvn_preloadclip::on_fixture_opacity(float value) {
    if (std::fabs(value) <= 1e-6f)
        release();
    else if (value > 0.0f && !held_layer)
        place(1, 0, 0);
}

// ---- remote control and drops ----------------------------------------------------

bool kvn_preloadclip::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // The type tag is tested before the string is read. Commands match in any letter case, and
    // "play" or "stop" counts as handled even if there was nothing to do; everything else goes to
    // the base clip.
    if (message.argument_count() > 0 && message.type_tag(0) == 's') {
        const wxString command = wxString::FromUTF8(message.string_value(0)).Lower();
        if (command == "play") {
            if (!held_layer) place(2, 0, 0);
            return true;
        }
        if (command == "stop") {
            if (held_layer) release();
            return true;
        }
    }
    return kvn_clip::osc_message(message, id);
}

void kvn_preloadclip::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    if (event.kind == t_widget_mouse_event::kind_release) {
        const kvn_widgetregistry* registry = preload_services.registry();
        const kvn_wptr<kvn_widget> under = registry ? registry->drop_target : kvn_wptr<kvn_widget>();
        // A release that counts as a drop ends here, so the clip's own target is not notified of
        // it.
        if (accept_drop(under, 0)) return;
    }
    if (const kvn_wptr<kvn_widget> target = get_target())
        target->receive_notification(
            {static_cast<float>(get_target_index()), 0.0f, 0.0f, static_cast<float>(event.kind)});
}

// Answers false only for an empty target or this preload itself. Any other widget takes the drop,
// including kinds that have no action below.
bool kvn_preloadclip::accept_drop(const kvn_wptr<kvn_widget>& target_ref, std::int32_t index) {
    kvn_widget* target = target_ref.target();
    if (!target || target == static_cast<kvn_widget*>(this)) return false;
    const int kind_number = target->get_type_id();
    if (kind_number == preloadplay_layermanager_kind || kind_number == kvn_widget_kind::layer) {
        // A nonzero index is raised by one to a layer number, so 4 becomes 5; 0 stays 0 and leaves
        // the choice to play_to.
        play(0, index != 0 ? index + 1 : 0);
    } else if (kind_number == kvn_widget_kind::preload_clip) {
        // Nothing is copied yet: the partner only remembers who was dropped on it. A drop on a
        // preload's button, below, copies at once.
        if (auto* partner = dynamic_cast<kvn_preloadclip*>(target))
            partner->set_drop_partner(kvn_wptr<kvn_preloadclip>(this));
    } else if (kind_number == preloadplay_preload_button_kind) {
        if (auto* owner = dynamic_cast<kvn_preloadclip*>(target->get_parent().target()))
            copy_to(kvn_wptr<kvn_preloadclip>(owner));
    }
    return true;
}
