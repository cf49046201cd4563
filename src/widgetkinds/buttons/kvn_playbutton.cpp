/*
 * Draws a play triangle or a stop block, chosen afresh at each drawing by shows_play_symbol(). The
 * play symbol has protected methods of its own, so that a derived button can draw it without that
 * choice.
 */
#include "widgetkinds/buttons/kvn_playbutton.h"

#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// In OpenGL (y up).
constexpr kvn_transport_shape transport_gl_play_shapes[] = {
    symbol_triangle({0.29f, 0.8f}, {0.79f, 0.5f}, {0.29f, 0.2f})};
// Fractions of the bounding box: in a box 100 wide starting at x = 10, the block runs from 35 to
// 85.
constexpr kvn_transport_shape transport_gl_stop_shapes[] = {symbol_rectangle({0.25f, 0.2f}, {0.75f, 0.8f})};
// On the ImGui item (y down).
constexpr kvn_transport_shape transport_imgui_play_shapes[] = {
    symbol_triangle({0.0f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.0f})};
constexpr kvn_transport_shape transport_imgui_stop_shapes[] = {symbol_rectangle({0.0f, 0.0f}, {1.0f, 1.0f})};

}  // namespace

void kvn_playbutton::draw_play_symbol() {
    draw_framed_symbol(*this, transport_gl_play_shapes, transport_symbol_color, kvn_symbol_depth::raised);
}

void kvn_playbutton::paint_play_symbol() const {
    paint_symbol_on_item(*this, transport_imgui_play_shapes, imgui_symbol_color(false));
}

void kvn_playbutton::draw() {
    if (shows_play_symbol()) {
        draw_play_symbol();
        return;
    }
    draw_framed_symbol(*this, transport_gl_stop_shapes, transport_symbol_color, kvn_symbol_depth::raised);
}

bool kvn_playbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    const bool clicked = draw_symbol_button_imgui(*this, label, size);
    // The flip comes before the choice of symbol, so a click shows its result in the same frame.
    if (clicked) flip_toggled();
    if (shows_play_symbol()) {
        paint_play_symbol();
    } else {
        paint_symbol_on_item(*this, transport_imgui_stop_shapes, imgui_symbol_color(false));
    }
    return clicked;
}
