// kvn_openpanelchoice: the open/closed switch of a panel, a choice drawn as
// a disclosure triangle (pointing right while closed, down while open) or,
// in ImGui, as a collapsing header. Stored as a "Choice" element. Kind
// kvn_widget_kind::choice.
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgetkinds/kvn_choice.h"

class kvn_openpanelchoice : public kvn_choice {
public:
    explicit kvn_openpanelchoice(const kvn_skin_element& element = kvn_skin_elements::choice);

    // The bounding box filled in the current colour (no button frame), and
    // over it the triangle, without depth test.
    void draw() override;
    using kvn_choice::draw_imgui;
    // A collapsing header with the label, open while the value is above
    // 0.5; opening it sets the value 1, closing it 0. The size is not used.
    // True while it is open.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;

private:
    void draw_triangle() const;
};
