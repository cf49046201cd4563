// kvn_imgui_wire_handle_drawer: draws widgets' route handles with
// kvn_imgui_wire_handle. It puts itself into the application context's
// wire handle slot for its lifetime (the composition holds one) and puts
// back what was there when it goes.
//
// GUI thread only.
#pragma once
#include "widgets/kvn_wire_handle_drawer.h"

class kvn_imgui_wire_handle_drawer : public kvn_wire_handle_drawer {
public:
    kvn_imgui_wire_handle_drawer();
    ~kvn_imgui_wire_handle_drawer() override;
    kvn_imgui_wire_handle_drawer(const kvn_imgui_wire_handle_drawer&) = delete;
    kvn_imgui_wire_handle_drawer& operator=(const kvn_imgui_wire_handle_drawer&) = delete;

    void draw_wire_handle(float x, float y, const std::array<float, 4>& colour, int* route_state) override;

private:
    kvn_wire_handle_drawer* replaced_;
};
