#include "app/kvn_main_canvas_current.h"

#include <wx/glcanvas.h>

#include "app/kvn_shared_gl_context.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"

void kvn_make_main_canvas_current() {
    auto* canvas = dynamic_cast<wxGLCanvas*>(kvn_shell::main_canvas());
    if (!canvas) return;
    kvn_shared_gl_context(*canvas).SetCurrent(*canvas);
}

main_canvas_current_scope::~main_canvas_current_scope() {
    try {
        kvn_make_main_canvas_current();
    } catch (const std::exception& error) {
        // Only when the shared context could not be made: nothing is
        // current then, and the next frame reports it again.
        KVN_ERROR(wxString::FromUTF8(error.what()));
    }
}
