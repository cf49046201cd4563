// kvn_cue_output_services: what the cells that act on the show's output
// need of the program around them: the master output's runtime counter
// (Reset Counter cells) and the names of the transition effects (Frame
// Step cells). The composition implements it as part of the playlist's
// services.
//
// Threads: every call comes from the GUI thread, from a cue's action or a
// cell's settings panel.
#pragma once
#include <wx/arrstr.h>

class kvn_cue_output_services {
public:
    virtual ~kvn_cue_output_services() = default;

    // The master output's runtime counter starts again at the current
    // engine time (it shows 00:00:00 when next drawn). Nothing while there
    // is no master output.
    virtual void restart_runtime_counter() = 0;
    // The installed effects whose names begin with "transition_", in the
    // order they were registered; empty without an effect manager.
    virtual wxArrayString transition_effect_names() = 0;
};
