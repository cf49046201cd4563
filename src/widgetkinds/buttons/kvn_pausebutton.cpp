/*
 * Draws two bars whose colour follows the inherited toggle state, and flips that state on an ImGui
 * click or a setValue that leaves the value at 1. The shapes are fractions of a box, kept once for
 * OpenGL and once for ImGui.
 */
#include "widgetkinds/buttons/kvn_pausebutton.h"

#include "foundation/math/kvn_float_compare.h"
#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// In OpenGL (y up).
constexpr kvn_transport_shape transport_gl_pause_shapes[] = {symbol_rectangle({0.2f, 0.2f}, {0.4f, 0.8f}),
                                                             symbol_rectangle({0.6f, 0.2f}, {0.8f, 0.8f})};
// On the ImGui item (y down).
constexpr kvn_transport_shape transport_imgui_pause_shapes[] = {symbol_rectangle({0.0f, 0.0f}, {1.0f / 3.0f, 1.0f}),
                                                                symbol_rectangle({2.0f / 3.0f, 0.0f}, {1.0f, 1.0f})};

}  // namespace

void kvn_pausebutton::draw_pause_symbol() {
    draw_framed_symbol(*this, transport_gl_pause_shapes, toggled ? transport_symbol_color : transport_paused_color,
                       kvn_symbol_depth::over_all);
}

void kvn_pausebutton::paint_pause_symbol() const {
    paint_symbol_on_item(*this, transport_imgui_pause_shapes, imgui_symbol_color(!toggled));
}

void kvn_pausebutton::draw() { draw_pause_symbol(); }

bool kvn_pausebutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    const bool clicked = draw_symbol_button_imgui(*this, label, size);
    // Flipped before painting, so the bars take the new state's colour in the same frame as the
    // click.
    if (clicked) flip_toggled();
    paint_pause_symbol();
    return clicked;
}

void kvn_pausebutton::setValue(float value) {
    // Goes past the toggle base's setValue, which ignores everything but 0. Here setValue(1) sent
    // twice flips twice, while setValue(0) is stored and leaves the state alone.
    kvn_button::setValue(value);
    if (float_equals(get_value(), 1.0f)) flip_toggled();
}
