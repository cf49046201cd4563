// kvn_imgui_divider_state: the state of one divided child pane
// (kvn_imgui_divided_child): the committed offset of the pane's extent from
// its base and the drag that is running. A divider with an id can keep its
// offset in the settings (kvn_imgui_splitter::load_position and
// store_position); one with an empty id is not stored. The handle's cursor
// requests go to the cursor sink, or to the main frame while it is empty.
//
// GUI thread only.
#pragma once
#include <functional>

#include <wx/string.h>

#include "imgui/docking/kvn_imgui_divider_cursor.h"

struct kvn_imgui_divider_state {
    explicit kvn_imgui_divider_state(const wxString& settings_id = wxString()) : id(settings_id) {}

    float offset = 0.0f;    // pixels, committed
    float drag = 0.0f;      // pixels, of the running drag; added on release
    bool dragging = false;  // the handle is held or hovered
    wxString id;            // the settings name
    std::function<void(kvn_divider_cursor)> cursor_sink;
};
