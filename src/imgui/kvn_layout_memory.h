// Panel layout settings that live for the run: the root splitter's position
// (a fraction of the panel layout) and the name of the panel window that had
// the focus last. The main canvas reads them from the configuration when its
// OpenGL starts; the main frame writes them back when it closes.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

extern float kvn_root_divider_position;
extern wxString kvn_last_focused_window_name;
