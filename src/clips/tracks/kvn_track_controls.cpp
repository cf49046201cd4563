/*
 * Keeps the track's value, its Fader and its crossfade membership in step, and takes dropped
 * widgets and files. A value set on the track goes through store_fader_value to the Fader, while a
 * value set on the Fader comes in through receive_notification and goes on to setValue. The
 * writing_fader flag marks the track's own writes, so the two do not chase each other. Changes of
 * the toggle are passed to the manager, which holds the crossfade pair.
 */
#include <algorithm>

#include "clips/kvn_clip.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/system/kvn_no_index.h"
#include "media/cache/kvn_cached_media.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_media_opener.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/pivots/kvn_mapfacet.h"

void kvn_track::setValue(float value) {
    store_fader_value(value);
    if (!is_crossfade_on()) return;
    // The manager gets the value as get_value() reports it after storing, not the argument.
    owner.on_crossfade_value(this, get_value());
}

// Stores the value without reporting it to the crossfade pair, which setValue does while the
// toggle is on.
void kvn_track::set_fader_value(float value) { store_fader_value(value); }

void kvn_track::store_fader_value(float value) {
    writing_fader = true;
    try {
        Fader.setValue(value);
    } catch (...) {
        // The flag must fall on a throw too, or later values set on the Fader would be ignored.
        writing_fader = false;
        throw;
    }
    writing_fader = false;
    kvn_widget::setValue(value);
}

void kvn_track::set_crossfade_toggle(bool on) {
    // The empty target keeps this write from notifying the track, which could otherwise ask the
    // manager to change the pair.
    Crossfade.set_target({}, crossfade_index);
    Crossfade.setValue(on ? 1.0f : 0.0f);
    Crossfade.set_target(self(), crossfade_index);
}

bool kvn_track::is_crossfade_on() const { return Crossfade.get_value() > 0.5f; }

void kvn_track::receive_notification(const t_widget_notification& notification) {
    if (static_cast<std::int32_t>(notification.id) == mode_index) {
        if (notification.kind == kvn_combo::kind_chosen) services.request_composition_rebuild();
        return;
    }
    if (static_cast<std::int32_t>(notification.id) == fader_index) {
        // A value written to the Fader by anyone but the track itself.
        if (notification.kind == kvn_slider::kind_value_set && !writing_fader) setValue(notification.value);
        return;
    }
    if (static_cast<std::int32_t>(notification.id) == crossfade_index) {
        // The toggle notifies on press and release: only a change of state
        // joins or leaves the pair.
        const auto& pair = owner.get_crossfade_pair();
        const bool member = std::find(pair.begin(), pair.end(), this) != pair.end();
        if (member != is_crossfade_on()) owner.set_crossfade_member(this, is_crossfade_on());
        return;
    }
    kvn_widget::receive_notification(notification);
}

void kvn_track::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    if (event.kind != t_widget_mouse_event::kind_release) return;
    if (const kvn_widgetregistry* registry = services.registry()) {
        const kvn_wptr<kvn_widget> under = registry->drop_target;
        // A release over the widget that is already the active one is not a drop.
        if (under != registry->active_widget) accept_drop(under);
    }
}

bool kvn_track::accept_drop(const kvn_wptr<kvn_widget>& widget) {
    if (!widget || widget.target() == static_cast<kvn_widget*>(this)) return false;
    if (widget->get_type_id() == kvn_widget_kind::map_facet) {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(widget.target())) facet->connect_widget(self());
    }
    return true;
}

bool kvn_track::drop_files(const std::set<wxString>& names) {
    kvn_media_opener* opener = media_opener();
    for (const wxString& name : names) {
        // Without an opener, or when a name does not open as cached media, that file is passed
        // over and the loop goes on.
        auto* media = opener ? dynamic_cast<kvn_cached_media*>(opener->open_media(name, false, false)) : nullptr;
        if (!media) continue;
        const kvn_wptr<kvn_clip> clip = services.add_live_clip(media);
        owner.place_clip(clip, kvn_no_index, kvn_no_index);
    }
    return true;
}
