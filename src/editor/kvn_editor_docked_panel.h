// kvn_editor_docked_panel: a panel of another subsystem that the editor
// docks beside the Live Editor (the audio analyzer's): the place of its
// window in the Live Editor's dock space and its drawing.
//
// Threads: GUI thread, inside the ImGui frame.
#pragma once

class t_kvn_imgui_sizer_member_base;

class kvn_editor_docked_panel {
public:
    virtual ~kvn_editor_docked_panel() = default;
    // The panel's window place, which the editor adds to its dock space.
    virtual t_kvn_imgui_sizer_member_base& sizer_member() = 0;
    // Draws the panel's window (once a frame while the Live Editor shows).
    virtual void draw_docked_panel() = 0;
};
