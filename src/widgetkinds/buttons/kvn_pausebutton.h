// kvn_pausebutton: a toggleable button with the pause symbol, two bars that
// turn dark red while its state is off, in OpenGL and as an ImGui button.
// setValue sets the value as any button does and flips the state whenever
// the value is then 1. An ImGui click flips the state without telling the
// target. Kind number 1.
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgetkinds/buttons/kvn_toggleable_playbutton_base.h"

class kvn_pausebutton : public virtual kvn_toggleable_playbutton_base {
public:
    void draw() override;
    using kvn_button::draw_imgui;
    // A captionless button (identified by label) with the symbol on it; a
    // negative size makes it a square of the frame height. True when
    // clicked.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;
    void setValue(float value) override;

protected:
    // The frame with the two bars on it.
    void draw_pause_symbol();
    // After the ImGui item: the two bars over it.
    void paint_pause_symbol() const;
};
