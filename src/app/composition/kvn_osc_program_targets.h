// kvn_osc_program_targets: the program's answers to the OSC object. Widget
// addresses resolve through the built engine objects' widget registry (none
// while it does not exist) under a use of the address context; remote show loads go to the main frame's show commands,
// which take only existing show files and never wait for anyone at the machine; the live sign reads the application's
// render size; the active track's layers, a received track and the values of the track manager go through the track
// wiring; keystone loads go to the editor's checked remote load. Simulated IO events go to the control-input receivers,
// MIDI time code to the MIDI receiver; the playlist (while it exists) publishes its play state. The clips a master
// reports are those on the layers of the track manager's tracks. TUIO messages go to the receiver named "tuio"
// (none while it does not exist).
//
// GUI thread only.
#pragma once
#include "net/osc/kvn_osc_targets.h"

class kvnApp;
class kvn_built_engine_objects;
class kvn_io_receivers;
class kvn_app_editor_shell;
class kvn_playlist_wiring;
class kvn_track_wiring;
class kvn_trackmanager;

class kvn_osc_program_targets : public kvn_osc_targets {
public:
    // The built engine objects outlive this object.
    explicit kvn_osc_program_targets(const kvn_built_engine_objects& built) : built_(built) {}

    // The application whose main frame loads remote shows and whose render
    // size the live sign reads (null, or no main frame yet: no loads, a
    // render size of 0 x 0). It outlives this object.
    void attach(kvnApp* app) { app_ = app; }
    // The tracks whose track manager (while it exists) sends and loads the
    // active track and publishes its values. They outlive this object.
    void attach_tracks(const kvn_track_wiring* tracks) { tracks_ = tracks; }
    // The shell of the editor that loads remote keystone files (none while
    // no editor is attached to it). It outlives this object.
    void attach_editor_shell(const kvn_app_editor_shell* shell) { editor_shell_ = shell; }
    // The receivers that simulated events go to, as a peer's: errors are
    // the peer's and nothing is forwarded. They outlive this object.
    void attach_io_receivers(kvn_io_receivers* receivers) { io_receivers_ = receivers; }
    // The playlist's wiring, whose playlist (while it exists) publishes
    // its play state. It outlives this object.
    void attach_playlist_wiring(const kvn_playlist_wiring* playlist) { playlist_ = playlist; }

    kvn_osc_address_delivery deliver_to_address(const kvn_osc_received_message& message,
                                                const std::string& message_id) override;
    void tuio_message(const kvn_osc_received_message& message) override;
    void simulate_events(const std::string& events) override;
    void midi_timecode(const std::vector<std::int32_t>& words) override;
    void load_showfile(const std::string& path, const std::string& sender) override;
    void load_keystone_file(const std::string& path) override;
    void load_tracks_xml(TiXmlElement& track) override;

    bool save_current_track_xml(TiXmlElement& track) override;
    void register_addresses(const std::string& prefix, std::map<std::string, float>& values) override;
    void publish_play_state(const std::string& prefix, std::map<std::string, float>& values) override;

    std::int64_t media_memory_counter() override;
    std::pair<int, int> render_size() override;

    int clip_sync_track_count() override;
    int clip_sync_layer_count() override;
    std::optional<kvn_osc_clip_state> clip_state(int track, int layer) override;

private:
    // The track manager while it exists, else null.
    kvn_trackmanager* track_manager() const;

    const kvn_built_engine_objects& built_;
    kvnApp* app_ = nullptr;
    const kvn_track_wiring* tracks_ = nullptr;
    const kvn_app_editor_shell* editor_shell_ = nullptr;
    kvn_io_receivers* io_receivers_ = nullptr;
    const kvn_playlist_wiring* playlist_ = nullptr;
};
