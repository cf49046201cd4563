// Keeps a floating panel from being dragged onto a monitor whose scale
// differs from the main one's: the decision, and the reaction to it.
//
// Here every ImGui window stays inside the main canvas, so the pointer is
// never confined: a drag that would need it only writes the note.
//
// GUI thread only.
#pragma once
#include <functional>

#include <wx/gdicmn.h>

struct kvn_dpi_drag_situation {
    wxRect work_area;           // of the primary monitor, desktop pixels
    float dpi_scale = 1.0f;     // get_dpi_scale
    wxPoint pointer;            // desktop pixels
    wxRealPoint origin_scale;   // scale pair of the monitor holding (1, 1)
    wxRealPoint pointer_scale;  // scale pair of the monitor under the pointer
};

struct kvn_dpi_drag_decision {
    bool confine = false;
    wxRect confine_to;  // the work area shrunk by the whole DPI factor
};

// Confine when the pointer left the shrunk work area for a monitor with
// another scale pair (both components compared exactly).
kvn_dpi_drag_decision decide_dpi_drag_guard(const kvn_dpi_drag_situation& situation);

// Writes "S025: ..." to the log, the first time in the process only, when
// the decision confines.
void react_to_dpi_drag_decision(const kvn_dpi_drag_decision& decision);

// What the guard reads the desktop with; tests give their own.
using kvn_dpi_drag_situation_reader = std::function<kvn_dpi_drag_situation()>;

// Reads the situation through reader (the desktop's work area, DPI scale,
// pointer and monitor scales while it is empty) and runs both. For a
// floating panel being dragged.
void run_dpi_drag_guard(const kvn_dpi_drag_situation_reader& reader);
