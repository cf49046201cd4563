// kvn_toggleable_playbutton_base: the toggle state that play and pause
// buttons share. toggled starts true and flips on every release over the
// button (before the button tells its target, kind 1). setValue follows the
// play rule: a value of 0 flips the state and sets the button's value 0
// (the target hears kind 1); any other value is ignored. Owners (clips,
// preload clips, patches, sets, playlists) read the state and the value.
// Kind number 1, stored as a plain "Button".
//
// GUI thread only.
#pragma once
#include "widgets/kvn_button.h"

class kvn_toggleable_playbutton_base : public virtual kvn_button {
public:
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void setValue(float value) override;

    bool is_toggled() const { return toggled; }
    // Sets the state alone: nothing is sent.
    void set_toggled(bool on) { toggled = on; }

protected:
    void flip_toggled() { toggled = !toggled; }

    bool toggled = true;
};
