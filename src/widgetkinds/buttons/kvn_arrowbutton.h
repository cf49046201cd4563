// kvn_arrowbutton: the navigator's arrow buttons. In OpenGL a triangle
// pointing down (direction 0), up (1), right (2) or left (3) sits over the
// frame; its horizontal corners are fixed layout units from the left edge
// (0.25, 0.5, 0.75), its vertical ones fractions of the height. Any other
// direction shows the frame alone. As an ImGui item it is the plain button
// with the navigator's label. Kind number 1.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <utility>

#include <wx/string.h>

#include "widgets/kvn_button.h"

class kvn_arrowbutton : public kvn_button {
public:
    void draw() override;
    using kvn_button::draw_imgui;
    // The plain button, made under the widget's identifier so that arrows
    // with equal labels stay apart.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;

    void set_direction(std::int32_t towards) { direction = towards; }
    std::int32_t get_direction() const { return direction; }

protected:
    std::int32_t direction = 0;
};
