/*
 * Draws a triangle pointing right at a single bar, from constant shapes for OpenGL and ImGui; no
 * state changes the look.
 */
#include "widgetkinds/buttons/kvn_stepnextbutton.h"

#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// In OpenGL (y up).
constexpr kvn_transport_shape kvn_stepnextbutton_gl_shapes[] = {
    symbol_triangle({0.2f, 0.8f}, {0.75f, 0.5f}, {0.2f, 0.2f}), symbol_rectangle({0.75f, 0.2f}, {0.85f, 0.8f})};
// On the ImGui item (y down).
constexpr kvn_transport_shape kvn_stepnextbutton_imgui_shapes[] = {
    symbol_triangle({0.0f, 0.0f}, {0.7f, 0.5f}, {0.0f, 1.0f}), symbol_rectangle({0.8f, 0.0f}, {1.0f, 1.0f})};

}  // namespace

void kvn_stepnextbutton::draw() {
    // In OpenGL the tip and the bar's left edge meet at 0.75.
    draw_framed_symbol(*this, kvn_stepnextbutton_gl_shapes, transport_symbol_color, kvn_symbol_depth::over_all);
}

bool kvn_stepnextbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    // The item shows a gap from 0.7 to 0.8 of the symbol box, which is itself 0.6 of the item's
    // width, so the gap is 0.06 of the item.
    return draw_fixed_symbol_imgui(*this, label, size, kvn_stepnextbutton_imgui_shapes);
}
