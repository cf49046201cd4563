/*
 * Makes the audio analyzer when its engine slot is created and connects it to the widget registry,
 * the application context, the MIDI targets and the editor. The slot's callbacks lead to create()
 * and destroy(), which undo each other, and analyzer_ being set marks the connected state. Taking
 * down disconnects the analyzer everywhere before it is deleted, since the other parts hold plain
 * pointers or references to it.
 */
#include "app/composition/kvn_audioanalyzer_wiring.h"

#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_app_midi_targets.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "audio/kvn_audioanalyzer.h"
#include "audio/kvn_audiomanager.h"
#include "editor/kvn_editor.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

// The analyzer's place in the Live Editor's dock space: the upper group,
// a fifth of it.
constexpr int analyzer_dock_group = 2;
constexpr float analyzer_size_share = 0.2f;

}  // namespace

kvn_audioanalyzer_wiring::kvn_audioanalyzer_wiring(kvn_config& config, kvn_modal_dialogs& dialogs,
                                                   kvn_audiomanager& audio, kvn_app_editor_shell& editor_shell,
                                                   kvn_app_midi_targets& midi_targets, kvn_built_engine_objects& built)
    : config_(config),
      dialogs_(dialogs),
      audio_(audio),
      editor_shell_(editor_shell),
      midi_targets_(midi_targets),
      built_(built),
      stream_(audio) {}

// Covers the case where the slot was not taken down first; after an earlier destroy() this does
// nothing.
kvn_audioanalyzer_wiring::~kvn_audioanalyzer_wiring() { destroy(); }

// The callbacks capture this object, so it must still exist whenever the slot runs them.
void kvn_audioanalyzer_wiring::install(kvn_engine_objects& objects) {
    objects.install(kvn_engine_object::audio_analyzer, {[this] { create(); }, [this] { destroy(); }, {}});
}

// May be called only while the analyzer exists, as the pointer is dereferenced without a test;
// draw_docked_panel() does test it.
t_kvn_imgui_sizer_member_base& kvn_audioanalyzer_wiring::sizer_member() { return *analyzer_; }

void kvn_audioanalyzer_wiring::draw_docked_panel() {
    if (analyzer_) analyzer_->draw_panel();
}

// A second call while the analyzer exists returns at once. Otherwise replaced_channels_ would be
// overwritten with the old analyzer's own pointer, and the real former occupant of the slot would
// be lost.
void kvn_audioanalyzer_wiring::create() {
    if (analyzer_) return;
    analyzer_ = std::make_unique<kvn_audioanalyzer>(config_, dialogs_, stream_, &audio_.mixer());
    if (kvn_widgetregistry* registry = built_.widget_registry()) registry->add_updating_widget(analyzer_->self());
    replaced_channels_ = kvn_app_context::current().install(static_cast<kvn_audioanalyzer_channels*>(analyzer_.get()));
    midi_targets_.attach_analyzer(analyzer_.get());
    // The editor is remembered so that destroy() undocks from the same one, whatever the shell
    // answers by then. Without an editor the analyzer still runs, but has no panel and no show
    // part.
    editor_ = kvn_wptr<kvn_editor>(editor_shell_.editor());
    if (editor_) {
        editor_->show_parts().install(kvn_show_part::audio_analyzer, analyzer_.get());
        editor_->add_docked_panel(*this, analyzer_dock_group, analyzer_size_share);
    }
}

void kvn_audioanalyzer_wiring::destroy() {
    if (!analyzer_) return;
    if (editor_) {
        editor_->remove_docked_panel(*this);
        editor_->show_parts().remove(kvn_show_part::audio_analyzer, analyzer_.get());
    }
    editor_ = kvn_wptr<kvn_editor>();
    midi_targets_.attach_analyzer(nullptr);
    if (kvn_widgetregistry* registry = built_.widget_registry()) registry->remove_updating_widget(analyzer_->self());
    // The former occupant goes back before the analyzer is deleted, so the context is not left
    // pointing at it.
    kvn_app_context::current().install(replaced_channels_);
    replaced_channels_ = nullptr;
    analyzer_.reset();
}
