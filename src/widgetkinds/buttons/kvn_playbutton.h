// kvn_playbutton: a toggleable button that shows the play symbol while its
// state is off (or always, when the owner asks for it: patches, sets and
// playlists) and the stop symbol while it is on, in OpenGL and as an ImGui
// button. An ImGui click flips the state without telling the target.
// Kind number 1.
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgetkinds/buttons/kvn_toggleable_playbutton_base.h"

class kvn_playbutton : public virtual kvn_toggleable_playbutton_base {
public:
    void draw() override;
    using kvn_button::draw_imgui;
    // A captionless button (identified by label) with the symbol on it; a
    // negative size makes it a square of the frame height. True when
    // clicked.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;

    void set_always_play_symbol(bool always) { always_play_symbol = always; }
    bool shows_play_symbol() const { return !toggled || always_play_symbol; }

protected:
    // The frame with the play triangle on it.
    void draw_play_symbol();
    // After the ImGui item: the play triangle over it.
    void paint_play_symbol() const;

    bool always_play_symbol = false;
};
