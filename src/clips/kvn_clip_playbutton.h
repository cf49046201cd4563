// kvn_clip_playbutton: the clip's play/pause button, whose playing state
// the clip sets from its speed (playing while the speed is not 0).
//
// GUI thread only.
#pragma once
#include "widgetkinds/buttons/kvn_playpausebutton.h"

class kvn_clip_playbutton : public kvn_playpausebutton {
public:
    bool is_playing() const { return is_toggled(); }
    void set_playing(bool playing) {
        if (playing != is_toggled()) flip_toggled();
    }
};
