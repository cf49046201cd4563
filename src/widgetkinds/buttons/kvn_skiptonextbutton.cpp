#include "widgetkinds/buttons/kvn_skiptonextbutton.h"

#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// In OpenGL (y up).
constexpr kvn_transport_shape kvn_skiptonextbutton_gl_shapes[] = {
    symbol_triangle({0.15f, 0.8f}, {0.5f, 0.5f}, {0.15f, 0.2f}),
    // The same triangle again, 0.35 of the width further right.
    symbol_triangle({0.5f, 0.8f}, {0.85f, 0.5f}, {0.5f, 0.2f})};
// On the ImGui item (y down).
constexpr kvn_transport_shape kvn_skiptonextbutton_imgui_shapes[] = {
    symbol_triangle({0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}),
    symbol_triangle({0.5f, 1.0f}, {1.0f, 0.5f}, {0.5f, 0.0f})};

}  // namespace

void kvn_skiptonextbutton::draw() {
    draw_framed_symbol(*this, kvn_skiptonextbutton_gl_shapes, transport_symbol_color, kvn_symbol_depth::over_all);
}

bool kvn_skiptonextbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    return draw_fixed_symbol_imgui(*this, label, size, kvn_skiptonextbutton_imgui_shapes);
}
