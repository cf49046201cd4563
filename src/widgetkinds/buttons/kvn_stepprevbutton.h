// kvn_stepprevbutton: a button with the transport symbol for step back (a bar
// and a triangle pointing left against it), drawn over its frame in OpenGL and
// on an ImGui button. It acts as a plain button. Kind number 1.
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgets/kvn_button.h"

class kvn_stepprevbutton : public kvn_button {
public:
    void draw() override;
    using kvn_button::draw_imgui;
    // A captionless button (identified by label) with the symbol on it; a
    // negative size makes it a square of the frame height. True when
    // clicked.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;
};
