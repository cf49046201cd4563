// Placeholder definitions until the editor's drawing lands; removed then.
#include "app/kvn_editor.h"
#include "widgets/kvn_textbutton.h"

void kvn_editor::draw() {}
// Answers true for every set of files, the empty one included.
bool kvn_editor::drop_files(const std::set<wxString>&) { return true; }
void kvn_editor::draw_current_tab() {}
void kvn_editor::draw_tab_bar() {}
void kvn_editor::switch_tab_on_hover(std::int32_t, kvn_textbutton&) {}
void kvn_editor::apply_tab_view_transform(float, float) {}
void kvn_editor::draw_kiosk_overlay() {}
// The runner is not kept, and run_kiosk_dialog calls nothing.
void kvn_editor::set_kiosk_dialog_runner(kiosk_dialog_runner) {}
void kvn_editor::run_kiosk_dialog() {}
