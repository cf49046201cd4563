// Kiosk mode: the translucent red overlay over the editor and the status
// field, whose click opens the kiosk dialog (the shell's).
#include "editor/kvn_editor.h"

#include <GL/glew.h>

#include "editor/kvn_editor_shell.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_textbutton.h"

namespace {

const kvn_color kiosk_overlay_colour{1.0f, 0.0f, 0.0f, 0.3f};
// Just in front of the far side of the canvas's depth range: above
// everything drawn before.
constexpr float kiosk_overlay_depth = 0.9999f;

float status_field_height() {
    kvn_main_layout_host* host = main_layout_host();
    if (!host) return 0.0f;
    const kvn_wptr<kvn_widget> status = host->status_field();
    return status ? status->get_height() : 0.0f;
}

}  // namespace

void kvn_editor::draw_kiosk_overlay() {
    if (!kiosk_mode) return;
    const gl_matrix_scope identity(gl_matrix_scope::identity);
    translate_matrix(0.0f, 0.0f, kiosk_overlay_depth);
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    const kvn_color previous = get_current_color();
    set_color(kiosk_overlay_colour);
    kiosk_overlay->set_bbox(
        kvn_rect(0.0f, 0.0f, static_cast<float>(layout_units_per_canvas_width), get_height() + status_field_height()));
    kiosk_overlay->draw();
    set_color(previous);
}

void kvn_editor::run_kiosk_dialog() {
    if (shell_.run_kiosk_dialog(get_main_frame())) kiosk_mode = false;
}
