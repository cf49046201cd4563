// kvn_wire_handle_drawer: the ImGui item that draws a widget's route
// handle, as kvn_widget::draw_wire_handle uses it. The ImGui integration
// puts its drawer into the application context's slot at start-up and removes it at shut-down; while none
// is installed, handles are hit-tested and offer their menu but are not
// drawn.
//
// Threads: GUI thread only, inside an ImGui frame.
#pragma once
#include <array>

class kvn_wire_handle_drawer {
public:
    virtual ~kvn_wire_handle_drawer() = default;

    // Draws the handle centred on (x, y) (screen pixels, y down) in the
    // colour (red, green, blue, alpha) for the route state (one of
    // kvn_widget::routes_none ... routes_outgoing_only; see
    // kvn_widget::route_state), which it may change.
    virtual void draw_wire_handle(float x, float y, const std::array<float, 4>& colour, int* route_state) = 0;
};
