// kvn_main_layout_host: what the per-frame layout pass and the widgets need
// of the main canvas's own panes: the middle splitter, the right-hand panel
// tabs, the status field and the editor, and the Control key. The
// application shell implements it and the composition installs its one
// instance into the application context (kvn_app_context.h) once the panes
// exist; until then (and in tests without a fake) there is none and the
// layout pass lays out nothing but the widget registry's frame update.
//
// Threads: every member is called on the GUI thread only, inside the main
// canvas's frame pass or its mouse handling. None is optional.
#pragma once
#include <wx/string.h>

#include "foundation/math/kvn_rect.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_widget;

// The panels the right-hand tab group holds, in the order they are added.
enum class kvn_right_panel { master_output, layer_manager, file_browser, track_manager };

class kvn_main_layout_host {
public:
    virtual ~kvn_main_layout_host() = default;

    // The fraction of the canvas width at which the middle splitter stands;
    // shared with the main frame's layout settings.
    virtual float& splitter_position() = 0;
    // Draws the middle splitter (ImGui state "middle_splitter_dragger_canvas",
    // made on the first call) in the rectangle (ImGui screen pixels, y down)
    // and moves position while the user drags it.
    virtual void draw_middle_splitter(const kvn_rect& imgui_rect, float& position) = 0;

    // The ImGui tab group "right_panels" (made on the first call).
    virtual bool right_panels_empty() = 0;
    // Adds a panel member to the group with its group index, size share and
    // first-member flag; the group becomes its sizer and it is shown.
    virtual void add_right_panel(kvn_right_panel panel, int group_index, float size_share, bool first) = 0;
    // Draws the group as a tab bar in the rectangle (ImGui screen pixels).
    virtual void draw_right_panels(const kvn_rect& imgui_rect) = 0;

    // The status field (widget kind kvn_widget_kind::status_field) and the
    // editor; empty while they do not exist yet.
    virtual kvn_wptr<kvn_widget> status_field() = 0;
    virtual kvn_wptr<kvn_widget> editor() = 0;
    // Shows the text in the status field as "[ text ]".
    virtual void set_status_text(const wxString& text) = 0;

    // True while the Control key is held.
    virtual bool is_ctrl_down() = 0;
};

// The application context's host, or null.
kvn_main_layout_host* main_layout_host();

// Shows the text in the status field when there is one; nothing otherwise.
void show_in_status_field(const wxString& text);
