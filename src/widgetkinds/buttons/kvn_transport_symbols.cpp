/*
 * Draws symbols made of triangles and rectangles, given as fractions of a box, on buttons in
 * OpenGL and ImGui. In OpenGL the frame comes first and the symbol goes over it. In ImGui the
 * button item must be submitted first, because the painting reads the hover state and rectangle of
 * the last item. Buttons whose look depends on a state call the two ImGui steps themselves and
 * change the state in between; the others use draw_fixed_symbol_imgui.
 */
#include "widgetkinds/buttons/kvn_transport_symbols.h"

#include <GL/glew.h>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_state.h"
#include "widgets/kvn_button.h"
#include "widgets/kvn_main_layout_host.h"

namespace {

constexpr float transport_symbol_box_inset = 0.2f;  // of the item's width and height, on each side

kvn_symbol_point transport_gl_point(const kvn_rect& box, kvn_symbol_point p) {
    // A fraction of 0.2 in a box that starts at x = 10 and is 50 wide gives 10 + 0.2 * 50 = 20.
    return {box.x1 + p.a * box.width(), box.y1 + p.b * box.height()};
}

void fill_transport_shapes_gl(const kvn_rect& box, kvn_transport_shapes shapes) {
    for (const kvn_transport_shape& shape : shapes) {
        const kvn_symbol_point p = transport_gl_point(box, shape.points[0]);
        const kvn_symbol_point q = transport_gl_point(box, shape.points[1]);
        // A rectangle uses only the first two points, as opposite corners; the third is read for
        // triangles alone.
        if (!shape.triangle) {
            kvn_rect(p.a, p.b, q.a, q.b).draw_filled();
            continue;
        }
        const kvn_symbol_point r = transport_gl_point(box, shape.points[2]);
        const GLfloat corners[6] = {p.a, p.b, q.a, q.b, r.a, r.b};
        // OpenGL is given the address of the local array, not a copy, so the draw call must come
        // while corners is still alive.
        kvn_gl.VertexPointer(2, GL_FLOAT, 0, corners);
        kvn_gl.DrawArrays(GL_TRIANGLES, 0, 3);
    }
}

ImVec2 transport_imgui_point(const ImVec2& min, const ImVec2& size, kvn_symbol_point p) {
    return ImVec2(min.x + p.a * size.x, min.y + p.b * size.y);
}

}  // namespace

void draw_transport_symbol(const kvn_rect& box, kvn_transport_shapes shapes, const kvn_color& color,
                           kvn_symbol_depth depth) {
    if (depth == kvn_symbol_depth::raised) {
        // The depth test stays on here: the symbol lies one step in front of its frame, yet things
        // nearer to the viewer can still cover it.
        const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
        set_color(color);
        fill_transport_shapes_gl(box, shapes);
        return;
    }
    // Without the depth test the symbol covers whatever was drawn before it, and OpenGL writes no
    // depth for it either.
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    set_color(color);
    fill_transport_shapes_gl(box, shapes);
}

bool draw_symbol_button_imgui(kvn_button& button, const wxString& label, std::pair<double, double> size) {
    // One negative side replaces both, so (-1, 30) becomes a square of the frame height; a side of
    // 0 is passed on as it is.
    if (size.first < 0.0 || size.second < 0.0) {
        const double side = ImGui::GetFrameHeight();
        size = {side, side};
    }
    // Keeps buttons with equal labels apart. The "##" below hides the caption, but the label still
    // counts towards ImGui's identifier.
    ImGui::PushID(static_cast<int>(button.get_id()));
    // The plain button's item: the caller is the look that draws over it.
    const bool clicked = button.kvn_button::draw_imgui(wxS("##") + label, size);
    ImGui::PopID();
    return clicked;
}

void paint_symbol_on_item(const kvn_button& button, kvn_transport_shapes shapes, ImU32 color) {
    // Refers to the item submitted last, so no other item may come between the button and this
    // call.
    if (ImGui::IsItemHovered()) show_in_status_field(button.get_name());
    const ImVec2 item_min = ImGui::GetItemRectMin();
    const ImVec2 item_size = ImGui::GetItemRectSize();
    // An item of 100 x 40 at (0, 0) gives a symbol box that starts at (20, 8) and measures 60 x
    // 24.
    const ImVec2 min(item_min.x + transport_symbol_box_inset * item_size.x,
                     item_min.y + transport_symbol_box_inset * item_size.y);
    const ImVec2 size((1.0f - 2.0f * transport_symbol_box_inset) * item_size.x,
                      (1.0f - 2.0f * transport_symbol_box_inset) * item_size.y);
    // The list draws in the order of its calls, so shapes added after the item lie on top of it.
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const kvn_transport_shape& shape : shapes) {
        const ImVec2 p = transport_imgui_point(min, size, shape.points[0]);
        const ImVec2 q = transport_imgui_point(min, size, shape.points[1]);
        if (shape.triangle) {
            list->AddTriangleFilled(p, q, transport_imgui_point(min, size, shape.points[2]), color);
        } else {
            list->AddRectFilled(p, q, color, 0.0f);
        }
    }
}

void draw_framed_symbol(kvn_button& button, kvn_transport_shapes shapes, const kvn_color& color,
                        kvn_symbol_depth depth) {
    button.draw_frame();
    draw_transport_symbol(button.get_bbox(), shapes, color, depth);
}

bool draw_fixed_symbol_imgui(kvn_button& button, const wxString& label, std::pair<double, double> size,
                             kvn_transport_shapes shapes) {
    const bool clicked = draw_symbol_button_imgui(button, label, size);
    paint_symbol_on_item(button, shapes, imgui_symbol_color(false));
    return clicked;
}

ImU32 imgui_symbol_color(bool paused_red) {
    // Both ways out go through GetColorU32, which applies the style's global alpha, so the symbol
    // dims together with its button.
    if (!paused_red) return ImGui::GetColorU32(ImGuiCol_Text);
    const kvn_color& c = transport_paused_color;
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a));
}
