// The audio analyzer in the application: the engine slot "audio analyzer"
// (made when the main canvas's OpenGL starts, after the editor and the
// audio manager; taken down after the control receivers and before the
// widget registry). While it exists the analyzer steps with the registry's
// per-frame pass, is fed by the mixer, gets
// the MIDI clock, makes the sliders of saved routes from audio channels
// (the application context's slot), travels in the show (its show part)
// and is docked beside the Live Editor.
//
// GUI thread only.
#pragma once
#include <memory>

#include "audio/kvn_audiomanager_analyzer_stream.h"
#include "editor/kvn_editor_docked_panel.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_app_editor_shell;
class kvn_app_midi_targets;
class kvn_built_engine_objects;
class kvn_audioanalyzer;
class kvn_audioanalyzer_channels;
class kvn_audiomanager;
class kvn_config;
class kvn_editor;
class kvn_engine_objects;
class kvn_modal_dialogs;

class kvn_audioanalyzer_wiring : public kvn_editor_docked_panel {
public:
    // Everything handed in outlives this object.
    kvn_audioanalyzer_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_audiomanager& audio,
                             kvn_app_editor_shell& editor_shell, kvn_app_midi_targets& midi_targets,
                             kvn_built_engine_objects& built);
    ~kvn_audioanalyzer_wiring() override;
    kvn_audioanalyzer_wiring(const kvn_audioanalyzer_wiring&) = delete;
    kvn_audioanalyzer_wiring& operator=(const kvn_audioanalyzer_wiring&) = delete;

    void install(kvn_engine_objects& objects);
    kvn_audioanalyzer* analyzer() const { return analyzer_.get(); }

    t_kvn_imgui_sizer_member_base& sizer_member() override;
    void draw_docked_panel() override;

private:
    void create();
    void destroy();

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_audiomanager& audio_;
    kvn_app_editor_shell& editor_shell_;
    kvn_app_midi_targets& midi_targets_;
    kvn_built_engine_objects& built_;
    kvn_audiomanager_analyzer_stream stream_;
    std::unique_ptr<kvn_audioanalyzer> analyzer_;
    // The editor the analyzer was docked into and the context slot's
    // previous part, while the analyzer exists.
    kvn_wptr<kvn_editor> editor_;
    kvn_audioanalyzer_channels* replaced_channels_ = nullptr;
};
