// The set in the application: the editor makes the one set as the content
// of its Set tab (through its shell's make_set, from its constructor) and
// destroys it when it goes; the set fills the show file's set part, empties
// itself when a show loads, reaches the show name and its modified mark
// through the editor's shell, and writes and reads the master output's
// element inside the set file's "Render" element.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_set_services.h"
#include "editor/kvn_editor_tab_content.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_built_engine_objects;
class kvn_config;
class kvn_modal_dialogs;
class kvn_editor;
class kvn_master_output_wiring;
class kvn_set;
class kvn_track_wiring;

class kvn_set_wiring : private kvn_editor_tab_content {
public:
    // All outlive this object (built: the engine objects whose widget
    // registry the set enters its addresses in).
    kvn_set_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                   kvn_master_output_wiring& master_output, const kvn_built_engine_objects& built);
    ~kvn_set_wiring() override;
    kvn_set_wiring(const kvn_set_wiring&) = delete;
    kvn_set_wiring& operator=(const kvn_set_wiring&) = delete;

    // Makes the set (a registered widget), hands it to the editor's Set tab
    // and to the show parts (nothing when it exists).
    void make_editor_set(kvn_editor& editor);
    // Takes the set out of the editor and the show parts and destroys it.
    void destroy_editor_set(kvn_editor& editor);

    // The set while it exists, else null.
    kvn_set* set() const;

private:
    // The Set tab draws the Set window in the place the editor prepared.
    void draw_tab(const kvn_rect& imgui_rect) override;

    kvn_app_set_services services_;
    kvn_wptr<kvn_set> set_;
};
