// Playing, stopping and pausing a patch; its buttons, drops and OSC.
#include <tinyxml.h>

#include <algorithm>
#include <memory>

#include <wx/defs.h>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_patch_place.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/report/kvn_translation.h"
#include "media/cache/kvn_cached_media.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"
#include "preload/kvn_set_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_media_opener.h"
#include "widgets/kvn_preloadbutton.h"

namespace {

// A preload place's button.
constexpr int patch_preload_button_kind = 16;

// Removes references whose widget is gone, keeping the order of the rest.
template <class T>
void patch_drop_expired(std::vector<kvn_wptr<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const kvn_wptr<T>& ref) { return !ref; }), list.end());
}

template <class T>
void patch_remember(std::vector<kvn_wptr<T>>& list, const kvn_wptr<T>& ref) {
    // Pruning comes first, so even an empty reference cleans the list, and repeated playing does
    // not pile up dead entries. A reference already listed is not added twice.
    patch_drop_expired(list);
    if (!ref) return;
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

void patch_clear_active_widget(kvn_widgetregistry* registry) {
    if (registry) registry->set_active_widget({});
}

}  // namespace

void kvn_patch::add_layer(const kvn_wptr<kvn_layer>& layer) { patch_remember(made_layers, layer); }

void kvn_patch::add_clip(const kvn_wptr<kvn_clip>& clip) { patch_remember(made_clips, clip); }

void kvn_patch::drop_expired() {
    patch_drop_expired(made_clips);
    patch_drop_expired(made_layers);
}

std::vector<kvn_wptr<kvn_clip>> kvn_patch::made_clip_list() {
    // Returns a copy after pruning, so the caller can loop over it while stop() empties the
    // member.
    drop_expired();
    return made_clips;
}

std::vector<kvn_wptr<kvn_layer>> kvn_patch::made_layer_list() {
    drop_expired();
    return made_layers;
}

void kvn_patch::play() {
    // Playing a paused patch only resumes the clips it remembers; the tracks are not loaded a
    // second time.
    if (paused) {
        paused = false;
        apply_pause();
        return;
    }
    // Toggled stands for "not paused", as in refresh_pause_button.
    pause_button.set_toggled(true);
    play_onto(get_playout_track());
}

void kvn_patch::play_onto(const kvn_wptr<kvn_track>& track) {
    // The cast selects the kvn_track_patch base, the interface through which add_clip and
    // add_layer report back what was made.
    if (kvn_trackmanager* manager = owner_set.get_services().track_manager())
        manager->load_patch(kvn_wptr<kvn_track_patch>(static_cast<kvn_track_patch*>(this)), track);
    // Runs even without a track manager, so that no widget stays active after the click or drop
    // that led here.
    patch_clear_active_widget(owner_set.get_services().registry());
}

void kvn_patch::stop() {
    stop_button.set_toggled(true);
    pause_button.set_toggled(true);
    drop_expired();
    // Clips go before the layers. The reference is tested again although the list was just pruned,
    // because removing one clip may end others.
    for (const kvn_wptr<kvn_clip>& clip : made_clips)
        if (clip) clip->get_services().remove_live_clip(clip);
    made_clips.clear();
    kvn_trackmanager* manager = owner_set.get_services().track_manager();
    for (const kvn_wptr<kvn_layer>& layer : made_layers) {
        if (manager && layer) manager->remove_layer(layer);
    }
    // Both lists are emptied, so a second stop finds nothing to remove and later clips or layers
    // are not touched by mistake.
    made_layers.clear();
}

void kvn_patch::toggle_pause() {
    paused = !paused;
    apply_pause();
}

void kvn_patch::apply_pause() {
    // Pruning first is what lets the loop use each clip without a test.
    drop_expired();
    const wxString stop_name = translate("stop");
    for (const kvn_wptr<kvn_clip>& clip : made_clips) {
        if (paused)
            clip->set_stopped(true);
        else if (clip->get_play_mode_name() == stop_name)
            clip->set_stopped(false);
    }
}

// Drops call play_onto directly and so bypass the resume branch of play(). A paused patch gets its
// earlier clips stopped again and stays paused.
void kvn_patch::refresh_pause_button() {
    if (paused) apply_pause();
    pause_button.set_toggled(!paused);
}

void kvn_patch::prepare_media() {
    kvn_media_opener* opener = media_opener();
    // Without an opener nothing is prepared.
    if (!opener) return;
    for (const TiXmlElement* track = element->FirstChildElement("Track"); track;
         track = track->NextSiblingElement("Track")) {
        for (const TiXmlElement* clip = track->FirstChildElement("Clip"); clip;
             clip = clip->NextSiblingElement("Clip")) {
            const char* movie = clip->Attribute("movie");
            // A clip without a "movie" attribute has no media to open. Media of a type other than
            // kvn_cached_media is opened but gets no preloaded decoders, as the cast gives null.
            if (!movie) continue;
            if (auto* media =
                    dynamic_cast<kvn_cached_media*>(opener->open_media(wxString::FromUTF8(movie), false, false)))
                media->create_preloaded_decoders();
        }
    }
}

void kvn_patch::check_load_index() {
    const int load_index = get_load_index();
    // 0 means no load index, so patches left at 0 never count as sharing one.
    if (load_index <= 0) return;
    const wxString list = owner_set.list_same_load_index(this, load_index);
    if (list.empty()) return;
    kvn_messagebox box(owner_set.get_services().dialogs(), owner_set.get_services().config(), nullptr,
                       translate("Warning, IO load index already taken") + ":\n\n" + list + "\n" +
                           translate("Only first match will be loaded"),
                       translate("Warning"), wxOK);
    // Modal: the caller goes on only after the user has closed the box.
    box.ShowModal();
}

void kvn_patch::receive_notification(const t_widget_notification& notification) {
    // Indexes and kinds travel as floats. Small whole numbers such as 1 and 23 are exact in a
    // float, so comparing them with == works.
    const int index = static_cast<int>(notification.id);
    const float kind_of = notification.kind;
    if (index == index_load_index && kind_of == kind_control_changed) {
        // While a setter moves the index the suffix rule is skipped; only a change from outside
        // rewrites the title.
        if (!setting_load_index) apply_title_suffix();
        return;
    }
    if (kind_of != kind_click) return;
    switch (index) {
        case index_play: play(); break;
        case index_pause: toggle_pause(); break;
        case index_stop: stop(); break;
        case index_delete: owner_set.remove_patch(this); break;
        case index_minimize:
            toggle_maximize();
            check_load_index();
            break;
        default: break;
    }
}

void kvn_patch::child_clicked(int index) {
    // Sends a panel click down the same path as a widget notification: index 2 becomes id 2.0 with
    // kind 1.0 and ends in stop().
    receive_notification(t_widget_notification{static_cast<float>(index), 0.0f, 0.0f, kind_click});
}

bool kvn_patch::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // A non-empty id occupies argument 0, so the command is then looked for at argument 1.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first < message.argument_count() && osc_arg_is_string(message, first, "preview")) {
        send_preview_image(message, id);
        return true;
    }
    return kvn_widget::osc_message(message, id);
}

void kvn_patch::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    if (event.kind != t_widget_mouse_event::kind_release) return;
    kvn_widgetregistry* registry = owner_set.get_services().registry();
    const kvn_wptr<kvn_widget> source = registry ? registry->active_widget : kvn_wptr<kvn_widget>();
    // Without a registry, or with this patch itself active, the release counts as a plain click
    // and toggles the size.
    if (source && source.target() != static_cast<kvn_widget*>(this)) {
        accept_drop(source);
        return;
    }
    const bool was_maximized = is_maximized();
    toggle_maximize();
    // Checked only when the panel closes, which is when the user has finished with the load-index
    // control.
    if (was_maximized) check_load_index();
}

// Both directions of a drag end in accept_drop, so dropping the patch on a widget does the same as
// dropping that widget on the patch.
bool kvn_patch::dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t /*value*/) { return accept_drop(target); }

bool kvn_patch::accept_drop(const kvn_wptr<kvn_widget>& other) {
    // The only refusals are an empty reference and the patch itself. Kinds without a case do
    // nothing, yet still return true.
    if (!other || other.target() == static_cast<kvn_widget*>(this)) return false;
    switch (other->get_type_id()) {
        // The set may destroy the patch in this call, so no member may be used between here and
        // the return.
        case kvn_widget_kind::status_field: owner_set.remove_patch(this); break;
        case kvn_layermanager::kind:
        case kvn_widget_kind::editor:
            // Comes before play_onto so that it acts on the clips remembered from earlier playing,
            // not on the ones about to be made.
            refresh_pause_button();
            play_onto(get_playout_track());
            break;
        case kvn_widget_kind::patch: owner_set.move_patch(this, dynamic_cast<kvn_patch*>(other.target())); break;
        case kvn_track::kind:
            refresh_pause_button();
            // Plays onto the track that took part in the drop and ignores the playout setting.
            play_onto(kvn_wptr<kvn_track>(dynamic_cast<kvn_track*>(other.target())));
            break;
        case kvn_widget_kind::preload_clip:
            if (auto* place = dynamic_cast<kvn_patch_place*>(other.target())) place->store_patch_at_place(*element);
            break;
        case patch_preload_button_kind:
            if (auto* button = dynamic_cast<kvn_preloadbutton*>(other.target())) button->store_patch(*element);
            break;
        case kvn_widget_kind::map_facet:
            owner_set.get_services().connect_io_key(other, owner_set.self(), "/kvn/set", position);
            break;
        case kvn_widget_kind::playlist_cell:
            owner_set.get_services().drop_patch_on_playlist_cell(other, *element, get_fade_in_time());
            break;
        default: break;
    }
    return true;
}
