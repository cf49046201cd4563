// kvn_layout_memory: panel layout settings that live for the run: the root
// splitter's position (a fraction of the panel layout) and the name of the
// panel window that had the focus last. The composition owns the program's
// one memory and hands it to the panel groups (kvn_imgui_sizer), the main
// canvas, which reads it from the configuration when its OpenGL starts, and
// the main frame, which writes it back when it closes.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_layout_memory {
public:
    // Back to a first start's layout: the divider at 0.7, no focused panel.
    void reset();

    float root_divider_position = 0.7f;
    wxString last_focused_window_name;
};
