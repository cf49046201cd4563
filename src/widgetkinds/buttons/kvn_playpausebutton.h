// kvn_playpausebutton: play and pause in one button with one toggle state:
// the play symbol while the state is on, the pause bars (dark red) while it
// is off. Releases flip the state as on any play button; setValue follows
// the pause button (the state flips whenever the value is then 1).
// Kind number 1.
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgetkinds/buttons/kvn_pausebutton.h"
#include "widgetkinds/buttons/kvn_playbutton.h"

class kvn_playpausebutton : public kvn_playbutton, public kvn_pausebutton {
public:
    void draw() override;
    using kvn_button::draw_imgui;
    // A captionless button (identified by label) with the symbol on it; a
    // click flips the state. True when clicked.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;
    void setValue(float value) override { kvn_pausebutton::setValue(value); }
};
