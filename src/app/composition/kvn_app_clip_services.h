// kvn_app_clip_services_impl: the clip services of the application as far
// as the tracks and the editor answer them: placing a clip on the active
// track, whether a layer belongs to the active track, a layer's audio level,
// the Live Editor (whether it exists, removing and raising its clips, its
// rectangle and its canvas), the
// program's effect manager (the effect renderer and library) and its owners. No synchronised positions are queued yet,
// and without a media library a library index reports
// "IO009:No CITP Media Server open, check CITP/Art-Net configuration".
//
// GUI thread only.
#pragma once
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_library.h"

class kvn_app_editor_shell;
class kvn_composition;
class kvn_editor;

class kvn_app_clip_services_impl : public kvn_clip_services {
public:
    // The composition whose tracks, master output, editor, effect renderer
    // and media cache answer (null: none of them exists); it outlives the
    // services.
    // The settings store outlives the services too.
    explicit kvn_app_clip_services_impl(kvn_config& config, kvn_composition* composition = nullptr)
        : config_(config), composition_(composition) {}

    // -33: nothing queued.
    double has_clip_sync(const std::string& sync_key) override;
    void remove_clip_sync(const std::string& sync_key) override;
    // A new layer at the layer index of the active track (-33: the first
    // free slot); empty when no slot is free. Throws "Null pointer" without
    // a track manager.
    kvn_wptr<kvn_layer> place_on_active_track(const kvn_wptr<kvn_clip>& clip, std::int32_t layer_index) override;
    // The active track's selected layer; empty without a track manager or
    // an active track.
    kvn_wptr<kvn_layer> selected_layer() override;
    bool is_layer_on_active_track(const kvn_wptr<kvn_widget>& layer) override;
    // The lower of the layer's opacity and its track's value; 0 for a
    // layer on no track.
    double layer_level(const kvn_wptr<kvn_widget>& layer) override;
    bool editor_exists() override;
    void remove_live_clip(const kvn_wptr<kvn_clip>& clip) override;
    void raise_live_clip(const kvn_wptr<kvn_clip>& clip) override;
    // The Live Editor's view answers these (nothing and empty without an
    // editor).
    kvn_wptr<kvn_clip> top_live_clip() override;
    kvn_rect live_editor_screen_rect() override;
    float live_editor_width() override;
    void clamp_to_live_canvas(float& x, float& y, float w, float h) override;
    void center_live_view_on(float x, float y) override;
    // The master output's Opacity; 1 without a master output.
    double master_opacity() override;
    // The engine's effect renderer; null while there is none.
    kvn_effect_renderer* effect_renderer() override;
    // The effect manager; while there is none, a library that provides
    // every effect and keeps no parameters.
    kvn_effect_library& effect_library() override;
    // The effect renderer forgets the clip (nothing without one).
    void detach_effect_owner(const kvn_wptr<kvn_clip>& clip) override;
    void drop_owner_parameters(const kvn_wptr<kvn_clip>& clip) override;
    // The output channels of the audio stream; two while no stream is open,
    // so a show stores "0,1".
    int audio_output_count() override;
    // Reports IO009 and answers an empty name.
    wxString library_media_name(int folder, int file) override;
    // The editor's project paths (the editor loads the show); every path
    // as it is while there is no editor.
    wxString project_relative_path(const wxString& path) override;
    wxString project_resolved_path(const wxString& path) override;
    // The composition's media cache, null without one.
    kvn_globalmediacache* media_cache() override;
    kvn_config& config() override { return config_; }
    // The composition's widget registry; null without one.
    kvn_widgetregistry* registry() override;

    // The shell that knows the editor (the Live Editor and the project
    // paths); null: no editor.
    void attach_editor_shell(const kvn_app_editor_shell* shell) { editor_shell_ = shell; }

private:
    kvn_editor* editor() const;

    kvn_config& config_;
    kvn_composition* composition_;
    kvn_effect_library library_;
    const kvn_app_editor_shell* editor_shell_ = nullptr;
};
