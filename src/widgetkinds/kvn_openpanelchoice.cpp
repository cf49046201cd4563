/*
 * Shows a panel's open or closed state as an OpenGL triangle or as an ImGui header. Both paths
 * read it through is_on(); the triangle only displays it, while the header also writes it back
 * through setValue when a click makes the two differ.
 */
#include "widgetkinds/kvn_openpanelchoice.h"

#include <GL/glew.h>
#include <imgui.h>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "imgui/items/kvn_imgui_id_scope.h"

namespace {

const kvn_color disclosure_fill_color{0.05f, 0.05f, 0.05f, 1.0f};
const kvn_color disclosure_outline_color{0.75f, 0.75f, 0.75f, 1.0f};

}  // namespace

kvn_openpanelchoice::kvn_openpanelchoice(const kvn_skin_element& element) : kvn_choice(element) {}

void kvn_openpanelchoice::draw() {
    kvn_widget::draw();
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    bbox.draw_filled();
    draw_triangle();
}

void kvn_openpanelchoice::draw_triangle() const {
    const float w = bbox.width();
    const float h = bbox.height();
    // Relative to the current origin, not to the bounding box's corner.
    const GLfloat corners[6] = {0.2f * w, 0.2f * h, 0.2f * w, 0.8f * h, 0.8f * w, 0.5f * h};
    const gl_matrix_scope pushed;
    if (is_on()) {
        // Pointing down.
        translate_matrix(0.0f, w, 0.0f);
        // The corners are turned first and shifted second: in a box of side 1 the tip (0.8, 0.5)
        // becomes (0.5, -0.8), then (0.5, 0.2).
        rotate_matrix(-90.0f, 0.0f, 0.0f, 1.0f);
    }
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, corners);
    set_color(disclosure_fill_color);
    kvn_gl.DrawArrays(GL_TRIANGLES, 0, 3);
    set_color(disclosure_outline_color);
    kvn_gl.DrawArrays(GL_LINE_LOOP, 0, 3);
}

bool kvn_openpanelchoice::draw_imgui(const wxString& label, std::pair<double, double> /*size*/) {
    bool open = false;
    {
        const kvn_imgui_id_scope widget_scope(id);
        // Forced on every call, so a value changed elsewhere wins over the state ImGui remembers
        // for this header.
        ImGui::SetNextItemOpen(is_on(), ImGuiCond_Always);
        open = ImGui::CollapsingHeader(label.mb_str(), ImGuiTreeNodeFlags_None);
    }
    // Only a difference is written, so a frame without a click sets no value.
    if (open && !is_on()) setValue(1.0f);
    if (!open && is_on()) setValue(0.0f);
    return open;
}
