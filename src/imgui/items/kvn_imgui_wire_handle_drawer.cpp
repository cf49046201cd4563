/*
 * Installs itself on construction and keeps what install returned, to put it back on destruction.
 * Drawers whose lifetimes overlap must end in reverse order, or one would reinstall a drawer
 * already destroyed.
 */
#include "imgui/items/kvn_imgui_wire_handle_drawer.h"

#include "imgui/items/kvn_imgui_wire_handle.h"
#include "widgets/kvn_app_context.h"

kvn_imgui_wire_handle_drawer::kvn_imgui_wire_handle_drawer()
    : replaced_(kvn_app_context::current().install(static_cast<kvn_wire_handle_drawer*>(this))) {}

kvn_imgui_wire_handle_drawer::~kvn_imgui_wire_handle_drawer() { kvn_app_context::current().install(replaced_); }

void kvn_imgui_wire_handle_drawer::draw_wire_handle(float x, float y, const std::array<float, 4>& colour,
                                                    int* route_state) {
    // A null state counts as 0, the whole disc.
    kvn_imgui_wire_handle(ImVec2(x, y), colour, route_state ? *route_state : 0);
}
