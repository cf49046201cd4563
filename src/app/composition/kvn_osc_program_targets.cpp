/*
 * Carries out what OSC messages ask of the program, and answers what the OSC side wants to know
 * about it. Messages for an address go to a widget or a free layer slot; the other requests go to
 * the input receivers, the show file commands, the editor, the playlist or the track manager.
 * Those parts are looked up anew for each call, and where one is absent the request is dropped or
 * answered with an empty value. Only a keystone file without an editor is reported as an error.
 */
#include "app/composition/kvn_osc_program_targets.h"

#include <optional>

#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_playlist_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_built_engine_objects.h"
#include "clips/addresses/kvn_address_trackmanager.h"
#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_editor.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iomidi.h"
#include "io/kvn_iotuio.h"
#include "media/cache/kvn_cached_media.h"
#include "playlist/kvn_playlist.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"

kvn_osc_address_delivery kvn_osc_program_targets::deliver_to_address(const kvn_osc_received_message& message,
                                                                     const std::string& message_id) {
    kvn_wptr<kvn_widget> widget;
    std::optional<kvn_address_trackmanager::free_layer_slot> free_slot;
    {
        // The address context lives only for the lookup. It ends with this block, before the
        // widget or track acts on the message.
        kvn_addresscontext_ref context;
        if (kvn_widgetregistry* registry = built_.widget_registry()) {
            const wxString address = wxString::FromUTF8(message.address());
            widget = registry->resolve_address(address);
            // Tried only when no widget answers to the address, so an existing layer always takes
            // precedence over the free slot reading.
            if (!widget) free_slot = kvn_address_trackmanager::resolve_free_layer_slot(*registry, address);
        }
    }
    if (!widget) {
        // A layer's "load" sent to a slot without a layer fills the slot.
        auto* track = free_slot ? dynamic_cast<kvn_track*>(free_slot->track.target()) : nullptr;
        // A track that does not take the message leaves the address unresolved; refused is kept
        // for a widget that was found but declined.
        if (track && track->load_into_free_slot(free_slot->index, message, message_id))
            return kvn_osc_address_delivery::taken;
        return kvn_osc_address_delivery::unresolved;
    }
    return widget->receive_osc(message, message_id) ? kvn_osc_address_delivery::taken
                                                    : kvn_osc_address_delivery::refused;
}

void kvn_osc_program_targets::tuio_message(const kvn_osc_received_message& message) {
    // The cast gives null both when no receiver has this name and when the one found is of another
    // type, so either way the message is dropped.
    auto* tuio = io_receivers_ ? dynamic_cast<kvn_iotuio*>(io_receivers_->find("tuio")) : nullptr;
    if (tuio) tuio->parse_message(message);
}

void kvn_osc_program_targets::simulate_events(const std::string& events) {
    // Marked as coming from a peer, so the receivers can tell these events from those of another
    // origin.
    if (io_receivers_) io_receivers_->simulate_events(events, kvn_simulate_origin::peer);
}

void kvn_osc_program_targets::midi_timecode(const std::vector<std::int32_t>& words) {
    auto* midi = io_receivers_ ? dynamic_cast<kvn_iomidi*>(io_receivers_->find("midi")) : nullptr;
    // Exactly four words make a timecode; a shorter or longer list is ignored, which also keeps
    // the indexes 0 to 3 in range.
    if (midi && words.size() == 4) midi->timecode_from_osc(words[0], words[1], words[2], words[3]);
}

void kvn_osc_program_targets::load_showfile(const std::string& path, const std::string& sender) {
    kvnFrame* frame = app_ ? app_->main_frame() : nullptr;
    // The request is marked as remote and carries its sender, so the show commands know that it
    // was not made at this machine's own window.
    if (frame)
        frame->show_commands().load_showfile(wxString::FromUTF8(path), kvn_show_request::remote,
                                             wxString::FromUTF8(sender));
}

void kvn_osc_program_targets::load_keystone_file(const std::string& path) {
    kvn_editor* editor = editor_shell_ ? editor_shell_->editor() : nullptr;
    if (!editor) {
        KVN_ERROR("LS011: Cannot load keystone file by remote request, there is no keystone editor: " +
                  wxString::FromUTF8(path));
        return;
    }
    editor->load_keystone_file(wxString::FromUTF8(path));
}

kvn_trackmanager* kvn_osc_program_targets::track_manager() const {
    return tracks_ ? tracks_->track_manager() : nullptr;
}

void kvn_osc_program_targets::load_tracks_xml(TiXmlElement& track) {
    if (kvn_trackmanager* manager = track_manager()) manager->load_active_track_xml(track);
}

bool kvn_osc_program_targets::save_current_track_xml(TiXmlElement& track) {
    kvn_trackmanager* manager = track_manager();
    // Returns before the element is touched, so on false the caller's XML is as it was.
    if (!manager || !manager->get_active_track()) return false;
    manager->store_active_track_layers(track);
    return true;
}

void kvn_osc_program_targets::register_addresses(const std::string& prefix, std::map<std::string, float>& values) {
    if (const kvn_trackmanager* manager = track_manager()) manager->collect_values(prefix, values);
}

void kvn_osc_program_targets::publish_play_state(const std::string& prefix, std::map<std::string, float>& values) {
    if (kvn_playlist* playlist = playlist_ ? playlist_->playlist() : nullptr)
        playlist->publish_play_state(prefix, values);
}

std::int64_t kvn_osc_program_targets::media_memory_counter() { return 0; }

std::pair<int, int> kvn_osc_program_targets::render_size() {
    // Without an application the size is 0 x 0, which callers must expect before they divide by
    // it.
    if (!app_) return {0, 0};
    const wxSize size = app_->get_render_size();
    return {size.x, size.y};
}

int kvn_osc_program_targets::clip_sync_track_count() {
    const kvn_trackmanager* manager = track_manager();
    return manager ? manager->track_count() : 0;
}

// The layer count belongs to the track type, not to one track, so a single number serves for all
// tracks. It is reported as 0 while there is no track manager.
int kvn_osc_program_targets::clip_sync_layer_count() { return track_manager() ? kvn_track::layer_count() : 0; }

std::optional<kvn_osc_clip_state> kvn_osc_program_targets::clip_state(int track, int layer) {
    const kvn_trackmanager* manager = track_manager();
    // Tracks and layers count from 1 here but from 0 in the manager: track 1, layer 3 reads
    // indexes 0 and 2. Anything below 1 is turned away first, since 0 - 1 cast to unsigned would
    // become a huge index.
    if (!manager || track < 1 || layer < 1) return std::nullopt;
    const kvn_wptr<kvn_track> found_track = manager->get_track(static_cast<unsigned>(track - 1));
    if (!found_track) return std::nullopt;
    const kvn_wptr<kvn_layer> found_layer = found_track->get_layer(static_cast<unsigned>(layer - 1));
    if (!found_layer) return std::nullopt;
    const kvn_wptr<kvn_clip> clip = found_layer->get_clip();
    // An empty layer has no clip and a clip may have no media; both give no state, as a missing
    // track or layer does.
    const kvn_cached_media* media = clip ? clip->get_media() : nullptr;
    if (!media) return std::nullopt;
    // The values are read together in one call and handed back as a snapshot, so the caller keeps
    // no hold on the clip or its media.
    return kvn_osc_clip_state{clip->get_position(), clip->get_speed(), media->get_frame_duration(),
                              media->get_frame_count()};
}
