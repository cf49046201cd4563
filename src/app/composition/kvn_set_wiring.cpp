/*
 * Creates the set for the editor's Set tab, draws it there through draw_tab and withdraws it
 * again. The services connect the set to the editor and are attached for as long as the set
 * exists.
 */
#include "app/composition/kvn_set_wiring.h"

#include "editor/kvn_editor.h"
#include "preload/kvn_set.h"
#include "showfile/kvn_show_parts.h"

kvn_set_wiring::kvn_set_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                               kvn_master_output_wiring& master_output, const kvn_built_engine_objects& built)
    : services_(config, dialogs, tracks, master_output, built) {}

kvn_set_wiring::~kvn_set_wiring() = default;

kvn_set* kvn_set_wiring::set() const { return set_.target(); }

void kvn_set_wiring::draw_tab(const kvn_rect& /*imgui_rect*/) {
    if (kvn_set* made = set()) made->draw();
}

void kvn_set_wiring::make_editor_set(kvn_editor& editor) {
    if (set()) return;
    // Attached first, because the set's constructor is given these services.
    services_.attach(&editor);
    set_ = kvn_wptr<kvn_set>(new kvn_set(services_));
    editor.set_tab_content(kvn_editor::set, this);
    editor.show_parts().install(kvn_show_part::set, set());
}

void kvn_set_wiring::destroy_editor_set(kvn_editor& editor) {
    kvn_set* made = set();
    if (!made) return;
    // Tab and show parts let go of the set before it is destroyed; a tab with other content is not
    // touched.
    if (editor.get_tab_content(kvn_editor::set) == this) editor.set_tab_content(kvn_editor::set, nullptr);
    editor.show_parts().remove(kvn_show_part::set, made);
    set_.destroy_target();
    services_.attach(nullptr);
}
