/*
 * Draws two bars with a triangle pointing left at them, from constant shapes for OpenGL and ImGui;
 * no state changes the look.
 */
#include "widgetkinds/buttons/kvn_stepfirstbutton.h"

#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// In OpenGL (y up).
constexpr kvn_transport_shape kvn_stepfirstbutton_gl_shapes[] = {
    symbol_triangle({0.75f, 0.8f}, {0.2f, 0.5f}, {0.75f, 0.2f}), symbol_rectangle({0.16f, 0.2f}, {0.25f, 0.8f}),
    symbol_rectangle({0.05f, 0.2f}, {0.14f, 0.8f})};
// On the ImGui item (y down).
constexpr kvn_transport_shape kvn_stepfirstbutton_imgui_shapes[] = {
    symbol_triangle({0.4f, 0.5f}, {1.0f, 1.0f}, {1.0f, 0.0f}), symbol_rectangle({0.0f, 0.0f}, {0.14f, 1.0f}),
    symbol_rectangle({0.21f, 0.0f}, {0.35f, 1.0f})};

}  // namespace

void kvn_stepfirstbutton::draw() {
    // In OpenGL the triangle's tip at 0.2 reaches into the inner bar (0.16 to 0.25), so the two
    // join up.
    draw_framed_symbol(*this, kvn_stepfirstbutton_gl_shapes, transport_symbol_color, kvn_symbol_depth::over_all);
}

bool kvn_stepfirstbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    // On the item the parts stay apart: the bars end at 0.14 and 0.35, and the tip starts at 0.4.
    return draw_fixed_symbol_imgui(*this, label, size, kvn_stepfirstbutton_imgui_shapes);
}
