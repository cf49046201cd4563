/*
 * Draws a labelled button along two paths that share the same text: draw() in OpenGL and
 * draw_imgui() as an ImGui item. The OpenGL path draws the frame first and then the label, cut to
 * an estimated number of characters and clipped. It also decides in each label pass whether the
 * label scrolls. Hovering on either path sends the label to the status field.
 */
#include "widgets/kvn_textbutton.h"

#include <imgui.h>

#include <algorithm>

#include "control/kvn_osc_reply.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "foundation/text/kvn_ui_font.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_label_shortening.h"
#include "widgets/kvn_label_text_renderer.h"
#include "widgets/kvn_main_layout_host.h"

namespace {

constexpr float hover_brightening = 0.1f;
constexpr std::int64_t scroll_delay_ms = 500;
constexpr double char_width_per_size = 0.35;  // average character width / font size
constexpr int min_room = 2;
constexpr double label_indent_px = 5.0;
constexpr double pressed_shift_px = 2.0;
const kvn_color enabled_label_color{1.0f, 1.0f, 1.0f, 1.0f};
const kvn_color disabled_label_color{0.35f, 0.35f, 0.35f, 1.0f};

// The label's size at a DPI scale of 1, for buttons made while no main
// frame tells the scale (owners built before the window, headless tests).
constexpr float unscaled_label_size = 18.0f;

// The normal UI font size; without a main frame the unscaled size, so a
// button can be made before the window is.
std::int32_t textbutton_font_size() {
    return static_cast<std::int32_t>(get_main_frame() ? ui_font_size_normal() : unscaled_label_size);
}

// What ImGui shows of a label: the part before "##".
wxString textbutton_visible_text(const wxString& text) {
    // "Save##3" gives "Save"; a text without "##" comes back whole.
    const int hidden = text.Find("##");
    return hidden == wxNOT_FOUND ? text : text.Left(static_cast<std::size_t>(hidden));
}

}  // namespace

kvn_textbutton::kvn_textbutton() : font_size(textbutton_font_size()) {}

void kvn_textbutton::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_button::handle_mouseevent(event);
    if (event.kind == kvn_mouse_kind::hover) show_in_status_field(text);
}

// Uses the small UI size when that size already fills the button's height. With a small size of
// 14, a button 14 pixels high or lower gets 14, and a taller one gets font_size.
int kvn_textbutton::label_size() const {
    const float small = ui_font_size_small();
    return small >= screen_rect.height() ? static_cast<int>(small) : font_size;
}

void kvn_textbutton::draw() {
    if (get_hover_time() != 0 && press_feedback) shift_current_color(hover_brightening);
    draw_frame();
    // An empty label ends the pass here, so scrolling keeps its last value.
    if (text.empty()) return;
    draw_label();
}

void kvn_textbutton::draw_label() {
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    const int size = label_size();
    // The room is counted in characters from an average width. At size 18 one character takes 6.3
    // pixels, so a button 130 pixels wide has room for 20; a very narrow one still gets 2.
    const int room = std::max(min_room, static_cast<int>(screen_rect.width() / (size * char_width_per_size)));
    const std::int64_t elapsed = kvn_shell::engine_time_ms() - hover_start;
    // The elapsed time is computed whether or not the pointer is there, so hovered has to be
    // tested as well. At exactly 500 ms the label still stands.
    scrolling = hovered && press_feedback && elapsed > scroll_delay_ms;
    const wxString shown = shorten_label(text, room, scrolling, elapsed);

    set_color(enabled ? enabled_label_color : disabled_label_color);
    const double unit = layout_units_per_pixel();
    double offset_x = centred != kvn_text_alignment::left ? 0.0 : label_indent_px * unit;
    double offset_y = 0.0;
    // Offsets are given in pixels and converted to layout units. A left-aligned label moves from 5
    // to 7 pixels in x and from 0 to 2 in y while pressed.
    if (pressed && press_feedback) {
        offset_x += pressed_shift_px * unit;
        offset_y = pressed_shift_px * unit;
    }
    push_matrix();
    translate_matrix(static_cast<float>(bbox.x1 + offset_x), static_cast<float>(bbox.y1 + offset_y), 0.0f);
    {
        // The inner block ends the saved scissor scope right after the text, so the clipping
        // applies to the label alone.
        const gl_scissor_scope saved = save_scissor_state();
        apply_scissor_clipped();
        label_text_renderer().gltext_draw_cached(shown, size, screen_rect, centred);
    }
    pop_matrix();
}

bool kvn_textbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    const bool clicked = kvn_button::draw_imgui(text + wxS("##") + label, size);
    if (clicked) notify_target(kind_value_low);
    // ImGui's item queries refer to the last submitted item, so no other item may be drawn between
    // the button and this test.
    if (ImGui::IsItemHovered()) show_in_status_field(textbutton_visible_text(text));
    return clicked;
}

void kvn_textbutton::osc_append_reply(kvn_osc_reply& reply) { reply.append_string(std::string(text.mb_str())); }
