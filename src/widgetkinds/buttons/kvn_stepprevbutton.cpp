/*
 * Draws a single bar with a triangle pointing left at it, from constant shapes for OpenGL and
 * ImGui; no state changes the look.
 */
#include "widgetkinds/buttons/kvn_stepprevbutton.h"

#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// In OpenGL (y up).
constexpr kvn_transport_shape kvn_stepprevbutton_gl_shapes[] = {
    symbol_triangle({0.75f, 0.8f}, {0.2f, 0.5f}, {0.75f, 0.2f}), symbol_rectangle({0.1f, 0.2f}, {0.2f, 0.8f})};
// On the ImGui item (y down).
constexpr kvn_transport_shape kvn_stepprevbutton_imgui_shapes[] = {
    symbol_triangle({0.3f, 0.5f}, {1.0f, 1.0f}, {1.0f, 0.0f}), symbol_rectangle({0.0f, 0.0f}, {0.2f, 1.0f})};

}  // namespace

void kvn_stepprevbutton::draw() {
    // In OpenGL the tip and the bar's right edge meet at 0.2.
    draw_framed_symbol(*this, kvn_stepprevbutton_gl_shapes, transport_symbol_color, kvn_symbol_depth::over_all);
}

bool kvn_stepprevbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    // On the item the bar ends at 0.2 and the tip starts at 0.3 of the symbol box, which leaves a
    // visible gap between them.
    return draw_fixed_symbol_imgui(*this, label, size, kvn_stepprevbutton_imgui_shapes);
}
