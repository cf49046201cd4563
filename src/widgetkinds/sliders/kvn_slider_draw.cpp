// Drawing of kvn_slider: the grey track, the orange fill up to the value
// and a light handle at its end; and the ImGui value slider.
#include <imgui.h>

#include <algorithm>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "imgui/values/kvn_imgui_value_sliders.h"
#include "widgetkinds/sliders/kvn_slider.h"

namespace {

constexpr kvn_color slider_track_grey{0.45f, 0.45f, 0.45f, 1.0f};
constexpr kvn_color slider_fill_orange{1.0f, 161.0f / 255.0f, 0.0f, 1.0f};
constexpr kvn_color slider_handle_white{1.0f, 1.0f, 1.0f, 0.6f};
constexpr kvn_color slider_edge_shadow{0.0f, 0.0f, 0.0f, 0.4f};
constexpr float slider_focus_brightening = 1.1f;
constexpr float slider_vertical_handle_pixels = 3.0f;

kvn_color slider_brightened(kvn_color c, bool focused) {
    if (!focused) return c;
    c.r *= slider_focus_brightening;
    c.g *= slider_focus_brightening;
    c.b *= slider_focus_brightening;
    c.a *= slider_focus_brightening;
    return c;
}

}  // namespace

void kvn_slider::draw() {
    matrix_mode_modelview();
    const gl_matrix_scope matrix;
    // The brightening follows exclusive key delivery; hovering takes only the mouse and does not
    // cause it.
    const bool focused = key_receiver::has_exclusive();
    set_color(slider_brightened(slider_track_grey, focused));
    kvn_widget::draw();

    const auto v = static_cast<float>(get_value());
    // The fill starts at the box's first edge: with x1 = 10, a width of 40 and a value of 0.25 it
    // ends at x = 20.
    kvn_rect fill = bbox;
    if (horizontal) {
        fill.x2 = fill.x1 + fill.width() * v;
    } else {
        fill.y2 = fill.y1 + fill.height() * v;
    }
    // This scope lasts to the end of the function, so the handle and strip scopes open inside it.
    const gl_depth_offset_scope fill_layer(gl_depth_offset_scope::layer_step);
    set_color(slider_brightened(slider_fill_orange, focused));
    fill.draw_filled();

    const gl_depth_offset_scope handle_layer(gl_depth_offset_scope::layer_step);
    const double screen_w = screen_rect.width();
    const double screen_h = screen_rect.height();
    // The sizes are divisors below; before the slider has a screen size the handle is left out.
    if (screen_w > 0.0 && screen_h > 0.0 && bbox.width() != 0.0f && bbox.height() != 0.0f) {
        const gl_matrix_scope handle_matrix;
        std::pair<double, double> position;
        std::pair<double, double> size;
        if (horizontal) {
            // The handle is a twentieth of the width at most, unless the 3 pixel minimum applies:
            // 200 by 16 pixels gives 10, 400 by 16 gives 16, 400 by 2 gives 3.
            const double w = screen_h > screen_w / 20.0 ? screen_w / 20.0 : std::max(3.0, screen_h);
            // The handle ends at the value: 400 pixels, value 0.5 and w = 16 start it at 184, and
            // the maximum keeps it from starting before the bar at value 0. The second term turns
            // bbox.x1 into pixels.
            position = {std::max(screen_w * v - w, 0.0) + (screen_w / bbox.width()) * bbox.x1, 0.0};
            size = {w, screen_h};
        } else {
            position = {0.0, std::max(screen_h * v - slider_vertical_handle_pixels, 0.0) +
                                 (screen_h / bbox.height()) * bbox.y1};
            size = {screen_w, slider_vertical_handle_pixels};
        }
        const kvn_rect unit(0.0f, 0.0f, 1.0f, 1.0f);
        apply_rect_transform(position, size, unit);
        set_color(slider_handle_white);
        unit.draw_filled();
    }

    if (edge_strip_bits != 0) {
        const gl_depth_offset_scope strip_layer(gl_depth_offset_scope::layer_step);
        set_color(slider_edge_shadow);
        draw_edge_strips(1.0f);
    }
}

bool kvn_slider::draw_imgui() { return draw_imgui(get_name(), {-1.0, -1.0}); }

// Goes through the virtual draw_imgui_slider, so a derived class that overrides it changes this
// call as well.
bool kvn_slider::draw_imgui(const wxString& label, std::pair<double, double> size) {
    return draw_imgui_slider(label, size, false);
}

bool kvn_slider::draw_imgui_slider(const wxString& label, std::pair<double, double> size, bool bar_style) {
    // The corner is read first because submitting the slider moves the ImGui cursor on.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const bool changed = draw_imgui_value(label, size, bar_style);
    draw_wire_handle(corner.x + 4.0f, corner.y + 4.0f);
    return changed;
}

bool kvn_slider::draw_imgui_value(const wxString& label, std::pair<double, double> size, bool bar_style) {
    float v = get_value();
    bool changed =
        kvn_imgui_value_slider(label.mb_str(), ImVec2(static_cast<float>(size.first), static_cast<float>(size.second)),
                               &v, 0.0f, 1.0f, "", 0, bar_style);
    // Set only on an edit, so that frames without one do not notify the target.
    if (changed) setValue(v);
    show_status_text();
    // The reset comes after the edit, so on a double click the default value wins over the
    // pointer's.
    if (reset_on_imgui_double_click()) changed = true;
    return changed;
}

bool kvn_slider::reset_on_imgui_double_click() {
    // IsItemActive asks about the last submitted item, so the slider must still be that item here.
    if (!ImGui::IsItemActive() || !ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) return false;
    reset_value();
    return true;
}
