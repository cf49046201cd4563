/*
 * Owns a clip's controls and its link to a cached media, and reacts to what those controls report.
 * Files, library numbers, pending names and copies of other clips all end in set_media, which
 * moves the clip's registration from the old media to the new one and brings ranges, label and
 * audio routing into line. The media is not owned: mark_user and set_user_active must be undone
 * before the pointer is dropped. Control changes arrive in receive_notification, which sorts them
 * by child index and kind. Children and references to the clip itself depend on a strong owner,
 * hence the many strong_count checks.
 */
#include "clips/kvn_clip.h"

#include <wx/filename.h>

#include <tinyxml.h>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/kvn_clip_play_modes.h"
#include "clips/kvn_clip_playbutton.h"
#include "clips/kvn_clip_services.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_panel.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_app_media_opener.h"
#include "widgets/kvn_textbutton.h"

namespace {

constexpr std::int32_t clip_receiver_delay_ms = 10;
constexpr std::int32_t clip_indexed_receiver_delay_ms = 100;

// Names the child and makes the clip its target. A clip made outside a
// widget registry has no strong owner and cannot take children: they stay
// detached (it can still hold media).
template <typename Child>
void attach_clip_child(kvn_clip& clip, const wxString& name, Child& child, std::int32_t index) {
    if (clip.strong_count() <= 0) return;
    clip.add_child(name, &child);
    child.set_target(clip.self(), index);
}

// The media of that file from the process's media cache; null when there is
// no cache or it cannot open the file (the cache reports that itself).
kvn_cached_media* clip_open_media(const wxString& name) {
    kvn_media_opener* opener = media_opener();
    // The cast also gives null when the opener returns some other kind of media, so callers have
    // one failure value to check.
    return opener ? dynamic_cast<kvn_cached_media*>(opener->open_media(name, false, false)) : nullptr;
}

}  // namespace

kvn_clip::kvn_clip(kvn_clip_services& clip_services) : kvn_pivot(false), services(clip_services) {
    // reset writes to the sliders made here, so the children must exist first. The remembered mode
    // is read afterwards, to hold the value reset has set.
    create_children();
    reset();
    remembered_mode_value = mode->get_value();
}

void kvn_clip::create_children() {
    play_button = std::make_unique<kvn_clip_playbutton>();
    mode = std::make_unique<kvn_slider>();
    speed = std::make_unique<kvn_slider>();
    // The range first: every Speed change compares the value in range units.
    speed->set_range(-5.0, 5.0);
    key_in = std::make_unique<kvn_slider>();
    key_out = std::make_unique<kvn_slider>();
    position = std::make_unique<kvn_slider>();
    attach_clip_child(*this, "Play", *play_button, play_index);
    attach_clip_child(*this, "Mode", *mode, mode_index);
    attach_clip_child(*this, "Speed", *speed, speed_index);
    attach_clip_child(*this, "KeyIn", *key_in, key_in_index);
    attach_clip_child(*this, "KeyOut", *key_out, key_out_index);
    attach_clip_child(*this, "Position", *position, position_index);
    // The receivers register for per-frame updates, which needs the registry.
    if (strong_count() > 0) create_receivers();
    cascading = std::make_unique<kvn_choice>(kvn_skin_elements::choice);
    if (strong_count() > 0) add_child("Cascading", cascading.get());
    if (strong_count() > 0 && get_main_frame()) create_screen_children();
    audio_fade = std::make_unique<kvn_slider>();
    audio_fade->set_range(0.0, 2.0);
    // The default is a slider value, not a scaled one: 0.5 is the middle of 0 .. 2 and so matches
    // the scaled start value 1.0 below.
    audio_fade->set_default_value(0.5f);
    audio_fade->set_scaled_value(1.0, true);
    attach_clip_child(*this, "AudioFade", *audio_fade, audio_fade_index);
}

void kvn_clip::create_receivers() {
    // The order is fixed by the child indices, which run on from red_index: "Blur" gets red_index
    // + 3.
    const char* const finalizer_names[] = {"Red", "Green", "Blue", "Blur"};
    for (int i = 0; i < 4; ++i) {
        // The vector holds pointers, so its growth does not move receivers that are already
        // attached as children.
        finalizer_receivers.push_back(std::make_unique<kvn_ioreceiver_widget>(clip_receiver_delay_ms));
        attach_clip_child(*this, finalizer_names[i], *finalizer_receivers.back(), red_index + i);
    }
    effectbank = std::make_unique<kvn_ioreceiver_widget_indexed>(clip_indexed_receiver_delay_ms);
    library_file = std::make_unique<kvn_ioreceiver_widget_indexed>(clip_indexed_receiver_delay_ms);
    library_folder = std::make_unique<kvn_ioreceiver_widget_indexed>(clip_indexed_receiver_delay_ms);
    attach_clip_child(*this, "Effectbank", *effectbank, effectbank_index);
    attach_clip_child(*this, "File", *library_file, file_index);
    attach_clip_child(*this, "Folder", *library_folder, folder_index);
}

kvn_clip::~kvn_clip() {
    const bool owned = strong_count() > 0;
    if (media) {
        // Normally the registry still holds the clip here. When its owner has
        // let go first, the media's references to it are already empty: an
        // empty reference makes the media drop those.
        const kvn_wptr<kvn_clip> self_ref = owned ? kvn_wptr<kvn_clip>(this) : kvn_wptr<kvn_clip>();
        media->mark_user(false, self_ref);
        media->set_user_active(false, self_ref);
        media = nullptr;
    }
    if (owned) services.drop_owner_parameters(kvn_wptr<kvn_clip>(this));
    destroy_panel_widgets();
    if (!kvn_shell::is_shutting_down()) services.remove_clip_sync(sync_key);
    // A clip still waiting for its file may be on the registry's update list and has to leave it
    // before it is gone.
    if (auto* registry = services.registry(); registry && !pending_name.empty() && owned)
        registry->remove_updating_widget(self());
}

int kvn_clip::get_type_id() const { return kvn_widget_kind::clip; }

// Undoes the registration with the media and nothing more: unlike set_media(nullptr) it publishes
// no snapshot and leaves a pending file, the label and the panel state as they are.
void kvn_clip::release_media() {
    if (!media) return;
    const kvn_wptr<kvn_clip> self_ref(this);
    media->mark_user(false, self_ref);
    media->set_user_active(false, self_ref);
    media = nullptr;
}

void kvn_clip::reset() {
    key_in->setValue(0.0f);
    key_out->setValue(1.0f);
    position->setValue(0.0f);
    anchor = 0.0;
    // Speed 1 in the range -5 .. 5: 0.6 * 10 - 5.
    speed->setValue(0.6f);
    mode->setValue(0.2f);
    set_playing(true);
    // The defaults are read back from the sliders, so this must follow the assignments above.
    key_in->set_default_value(key_in->get_value());
    key_out->set_default_value(key_out->get_value());
    speed->set_default_value(speed->get_value());
    mode->set_default_value(mode->get_value());
    speed->set_range(-5.0, 5.0);
    times = time_values{};
    current_frame = 0.0f;
    start_time = 0.0;
    time_origin = static_cast<std::int32_t>(kvn_shell::engine_time_ms());
    // Needs the Speed value set above; the one-shot speed thus starts at the normal speed.
    oneshot_speed = get_speed();
    // Also cancels a file the clip is still waiting for.
    set_media(nullptr, true);
    clear_effects();
    // The clock reaches the clip's sliders, media and times through this reference.
    if (strong_count() > 0) clock.clip = kvn_wptr<kvn_clip>(this);
    set_cascading(services.config().get_bool("/audiomanager/clips/", "use_cascading_fade", true));
    update_help_text();
    update_mode_caption();
    apply_speed();
    if (channels) refresh_audio_routing();
}

// Passing the media the clip already has is allowed: the registration, help text and audio routing
// stay untouched, while rewind, key ranges and label are still handled. Null unloads.
void kvn_clip::set_media(kvn_cached_media* new_media, bool rewind) {
    if (new_media != media) {
        const kvn_wptr<kvn_clip> self_ref(this);
        if (media) {
            media->mark_user(false, self_ref);
            media->set_user_active(false, self_ref);
        }
        if (new_media) {
            new_media->mark_user(true, self_ref);
            new_media->set_user_active(true, self_ref);
        }
        services.detach_effect_owner(self_ref);
        // Takes the old media, so it must run before the member is replaced.
        forget_media_panel_state(media);
    }
    // Compared before the assignment below, after which the two would be equal.
    const bool changed = new_media != media;
    media = new_media;
    sync_media_combos();
    // A call ends the wait for a pending file, even one with null. set_pending_media therefore
    // calls this first and stores its new name afterwards.
    if (!pending_name.empty()) {
        pending_name.clear();
        pending_element.reset();
        if (auto* registry = services.registry()) registry->remove_updating_widget(self());
    }
    // Without media the label and the key ranges keep their last values; other clips' views still
    // need the snapshot.
    if (!media) {
        publish_sync_snapshot();
        return;
    }
    if (rewind) rewind_to_key_in();
    // Frames count from 0, so 100 frames give a range of 0 .. 99.
    const double last_frame = static_cast<double>(media->get_frame_count()) - 1.0;
    key_in->set_range(0.0, last_frame);
    key_out->set_range(0.0, last_frame);
    speed->set_range(-5.0, 5.0);
    if (changed) {
        update_help_text();
        refresh_audio_routing();
    }
    set_label(media->get_display_name());
    publish_sync_snapshot();
}

// A file that cannot be opened gives null, so the clip ends up without media instead of keeping
// its old one.
void kvn_clip::load_media_file(const wxString& name, bool rewind) { set_media(clip_open_media(name), rewind); }

void kvn_clip::set_pending_media(const wxString& name, const TiXmlElement* element, bool retry) {
    set_media(nullptr, true);
    pending_name = name;
    pending_retry = retry;
    // A deep copy, since the caller's element may be gone by the time the file can be opened.
    if (element) pending_element = std::make_unique<TiXmlElement>(*element);
    set_label(name);
    // Without retry the name merely serves as the label: update does not try to open it.
    if (auto* registry = services.registry(); registry && retry) registry->add_updating_widget(self());
}

// While a file is pending with retry, each update tries to open it again. Success goes through
// set_media, which clears the pending state and takes the clip off the update list.
void kvn_clip::update() {
    if (!pending_name.empty() && pending_retry) {
        if (kvn_cached_media* opened = clip_open_media(pending_name)) {
            // The settings must be read before set_media, which deletes pending_element.
            if (pending_element) {
                if (TiXmlElement* settings = pending_element->FirstChildElement("media"))
                    opened->read_settings_xml(settings);
            }
            set_media(opened, true);
        }
    }
    kvn_widget::update();
}

bool kvn_clip::drop_files(const std::set<wxString>& names) {
    // The set is sorted, so the name that sorts first is loaded and the others are ignored. The
    // drop counts as handled even when it is empty.
    if (!names.empty()) load_media_file(*names.begin(), false);
    return true;
}

void kvn_clip::load_media_from_library_index() {
    // A receiver that was not created counts as number 0; fractions are cut off.
    const int folder = library_folder ? static_cast<int>(library_folder->get_value()) : 0;
    const int file = library_file ? static_cast<int>(library_file->get_value()) : 0;
    const wxString name = services.library_media_name(folder, file);
    // No media under these numbers: the clip is emptied and both remembered numbers go back to 0.
    if (name.empty()) {
        library_folder_number = 0;
        library_file_number = 0;
        set_media(nullptr, true);
        return;
    }
    library_folder_number = folder;
    library_file_number = file;
    load_media_file(name, true);
}

void kvn_clip::set_label(const wxString& text) {
    label_text = text;
    if (label_button) label_button->set_text(text);
}

wxString kvn_clip::get_label() const { return label_text; }

void kvn_clip::set_label_number(float number) { set_label(wxString::Format("%.3f", static_cast<double>(number))); }

// Padded with zeros to four digits: 7 becomes "0007".
void kvn_clip::set_label_index(int number) { set_label(wxString::Format("%04i", number)); }

// Adds or removes one layer that uses the clip and returns how many are left. Adding a layer twice
// or removing an unknown one leaves the set as it was.
int kvn_clip::set_in_layer(const kvn_wptr<kvn_widget>& layer, bool add) {
    if (add)
        layer_users.insert(layer);
    else
        layer_users.erase(layer);
    publish_sync_snapshot();
    // A layer sent away by the card's own "-" keeps the card; the card's
    // next "-" removes it.
    const bool sent_by_minus = !add && take_minus_leaving(layer);
    // True at most after a removal, as an add leaves the set non-empty. Holding Shift keeps an
    // unused clip, and so does running without an editor.
    if (layer_users.empty() && !sent_by_minus && !kvn_is_shift_down() && services.editor_exists()) {
        services.remove_live_clip(kvn_wptr<kvn_clip>(this));
        // The count is a literal 0, so no member is read after the clip has been handed over for
        // removal.
        return 0;
    }
    return get_layer_count();
}

// Takes over media, keys, speed, mode, audio and cascading from the other clip. The rewind waits
// until the new key in is set, which is why set_media is told not to do it.
void kvn_clip::copy_from(kvn_clip& other, bool copy_oneshot_speed) {
    set_media(other.get_media(), false);
    key_in->setValue(other.key_in->get_value());
    key_out->setValue(other.key_out->get_value());
    if (other.is_oneshot() && other.is_speed_zero()) {
        // A one-shot that has run out stands at speed 0, and copying that would give a clip that
        // does not move. The speed kept at its end is turned back into a slider value instead: 1
        // becomes (1 + 5) / 10 = 0.6.
        speed->setValue(static_cast<float>((other.oneshot_speed + 5.0) / 10.0));
        mode->setValue(other.mode->get_value());
    } else if (other.get_play_mode_name() != translate("stop")) {
        // Not reached for a stopped source: its standstill value is not copied, and this clip
        // keeps its own speed and mode.
        speed->setValue(other.speed->get_value());
        mode->setValue(other.mode->get_value());
    }
    if (copy_oneshot_speed) oneshot_speed = other.oneshot_speed;
    copy_audio_routing(other);
    audio_fade->set_scaled_value(other.audio_fade->get_scaled_value(), true);
    set_cascading(other.is_cascading());
    // Comes after the routing and the fade have been copied, so that the media gets the new
    // routing.
    apply_audio_routing();
    apply_speed();
    rewind_to_key_in();
    publish_sync_snapshot();
}

// Sorts a child's notification by its index and kind. The pivot's receivers, effects and audio
// channels end the handling early; the other branches fall through, so one notification can
// trigger several of them.
void kvn_clip::receive_notification(const t_widget_notification& notification) {
    const auto index = static_cast<std::int32_t>(notification.id);
    const auto kind = static_cast<int>(notification.kind);
    if (index == x_receiver_index || index == y_receiver_index) {
        kvn_pivot::receive_notification(notification);
        return;
    }
    // Raising the clip does not end the handling; the later branches still see this index.
    if (index == raise_index) services.raise_live_clip(kvn_wptr<kvn_clip>(this));
    if (on_effect_notification(index, kind, notification.value)) return;
    if (index == audio_channel_index) {
        on_audio_channel_changed(notification.kind);
        return;
    }
    // Kind 4 is treated here for Speed and Position and is absent from the range test further
    // down, so neither is handled twice.
    if (kind == 4 && (index == speed_index || index == position_index)) {
        if (index == speed_index)
            apply_speed();
        else
            on_control_changed(index);
    }
    if (kind == 4 && (index == file_index || index == folder_index)) load_media_from_library_index();
    if (index == mode_index && (kind == -1 || kind == 4)) update_mode_caption();
    // Relies on the child indices from speed_index to position_index being consecutive; a new
    // index placed between them would be caught as well.
    if ((kind == -1 || kind == 1) && index >= speed_index && index <= position_index) on_control_changed(index);
    if (kind == 1 && index == play_index) {
        if (is_playing())
            play();
        else
            pause();
    }
    // Play's kind 1 arrives here too, after play or pause has run.
    if (kind == 1) on_button_notification(index);
}
