// kvn_app_set_services: the program's answers to the set: the track manager
// its patches play on, the show name and modified mark through the shell of
// the editor whose set it is, that editor's project paths, and the master
// output's element inside the set file's "Render" element. A patch dropped
// on a playlist cell goes to that cell's grid.
//
// GUI thread only.
#pragma once
#include "preload/kvn_set_services.h"

class kvn_built_engine_objects;
class kvn_config;
class kvn_modal_dialogs;
class kvn_editor;
class kvn_master_output_wiring;
class kvn_track_wiring;

class kvn_app_set_services : public kvn_set_services {
public:
    // All outlive the services (built: the engine objects whose widget
    // registry answers).
    kvn_app_set_services(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                         kvn_master_output_wiring& master_output, const kvn_built_engine_objects& built);

    // The editor whose set this is (null: none): its shell and its
    // project paths.
    void attach(kvn_editor* editor) { editor_ = editor; }

    kvn_trackmanager* track_manager() override;
    // A set unpacked out of a show file leaves the show's name alone.
    void set_show_name(const wxString& path) override;
    void mark_show_modified(bool modified) override;
    // The master output's "RenderOutput" element inside "Render".
    void store_render(TiXmlElement& render) override;
    void load_render(const TiXmlElement& element, std::int32_t engine_time_ms) override;
    // A trigger cell per clip from the playlist cell on; false answers of
    // the grid (no patch) change nothing.
    void drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& cell, const TiXmlElement& patch,
                                     std::int32_t fade_in_ms) override;
    // The key connects to the set's widget (no delta).
    void connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& set, const wxString& address,
                        std::int32_t delta) override;
    // The editor's project paths; every name as it stands without one.
    wxString project_relative_path(const wxString& path) override;
    wxString project_resolved_path(const wxString& stored) override;
    kvn_config& config() override { return config_; }
    // The built engine objects' widget registry, null while there is none.
    kvn_widgetregistry* registry() override;
    kvn_modal_dialogs& dialogs() override { return dialogs_; }

private:
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_track_wiring& tracks_;
    kvn_master_output_wiring& master_output_;
    const kvn_built_engine_objects& built_;
    kvn_editor* editor_ = nullptr;
};
