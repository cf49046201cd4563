#include "widgetkinds/buttons/kvn_arrowbutton.h"

#include <imgui.h>

#include <array>

#include "widgetkinds/buttons/kvn_transport_symbols.h"

namespace {

// One triangle per direction; a is in layout units from the left edge.
constexpr std::array<kvn_transport_shape, 4> arrow_button_shapes = {
    symbol_triangle({0.25f, 0.2f}, {0.5f, 0.7f}, {0.75f, 0.2f}),
    symbol_triangle({0.25f, 0.7f}, {0.5f, 0.2f}, {0.75f, 0.7f}),
    symbol_triangle({0.25f, 0.2f}, {0.25f, 0.7f}, {0.75f, 0.5f}),
    symbol_triangle({0.75f, 0.2f}, {0.75f, 0.7f}, {0.25f, 0.5f})};

}  // namespace

void kvn_arrowbutton::draw() {
    draw_frame();
    if (direction < 0 || direction >= static_cast<std::int32_t>(arrow_button_shapes.size())) return;
    // A box one layout unit wide turns the horizontal fractions into units.
    const kvn_rect unit_wide(bbox.x1, bbox.y1, bbox.x1 + 1.0f, bbox.y2);
    draw_transport_symbol(unit_wide, kvn_transport_shapes(&arrow_button_shapes[direction], 1), transport_symbol_color,
                          kvn_symbol_depth::over_all);
}

bool kvn_arrowbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    ImGui::PushID(static_cast<int>(get_id()));
    const bool clicked = kvn_button::draw_imgui(label, size);
    ImGui::PopID();
    return clicked;
}
