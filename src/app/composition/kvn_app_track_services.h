// kvn_app_track_services: the shell's answers to the tracks: state updates
// go to the OSC object when it runs and live clips are made by the editor's
// Live Editor, composition rebuilds go to the master output, played
// patches become the set's current patch and snapshot requests open the
// set's create dialog.
//
// GUI thread only.
#pragma once
#include "clips/tracks/kvn_track_services.h"

class kvn_app_editor_shell;
class kvn_composition;

class kvn_app_track_services_impl : public kvn_track_services {
public:
    // The settings store and the composition whose OSC object, editor,
    // master output, set, widget registry and media cache answer (null: none
    // of them exists); both outlive the services.
    explicit kvn_app_track_services_impl(kvn_config& config, kvn_composition* composition = nullptr)
        : config_(config), composition_(composition) {}

    void request_state_update() override;
    // A clip for media at the Live Editor's default place; empty while
    // there is no editor (on the shell attached).
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) override;
    // A copy of source in the Live Editor; empty while there is no editor.
    kvn_wptr<kvn_clip> add_live_clip_copy(const kvn_wptr<kvn_clip>& source) override;
    // The control-input receivers' (the MIDI receiver moves faders); null
    // without a composition.
    kvn_feedback_sink* feedback_sink() override;
    // The master output's next composition makes its program anew (nothing
    // without one).
    void request_composition_rebuild() override;
    void set_current_patch(const kvn_wptr<kvn_track_patch>& patch) override;
    // The track count comes from the modifier keys.
    void request_snapshot() override;
    // The application's render size.
    std::pair<int, int> render_size() override;
    // The track manager's active track; empty without a track manager.
    kvn_wptr<kvn_layer_track> active_track() override;
    kvn_config& config() override { return config_; }
    // The composition's; null without one.
    kvn_widgetregistry* registry() override;
    // The composition's media cache; null without one.
    kvn_media_opener* media_opener() override;

    // The shell that knows the editor; null: no editor.
    void attach_editor_shell(const kvn_app_editor_shell* shell) { editor_shell_ = shell; }

private:
    kvn_config& config_;
    kvn_composition* composition_;
    const kvn_app_editor_shell* editor_shell_ = nullptr;
};
