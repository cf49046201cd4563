// The part of every panel that the panel layout places: the panel's ImGui
// window name (bound to its widget), where it goes when its group's dock
// space is first built, and the begin and end of its window with the focus
// restore and the drag guard.
//
// A panel draws itself as: push its WindowBg colour, begin_window, its
// content only when that answered true, end_window (always), pop the colour.
//
// GUI thread only, inside the ImGui frame.
#pragma once
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "imgui/docking/kvn_dock_layer.h"
#include "imgui/items/kvn_dpi_drag_guard.h"

class kvn_imgui_sizer;
class kvn_widget;

class t_kvn_imgui_sizer_member_base {
public:
    t_kvn_imgui_sizer_member_base();
    ~t_kvn_imgui_sizer_member_base();
    t_kvn_imgui_sizer_member_base(const t_kvn_imgui_sizer_member_base&) = delete;
    t_kvn_imgui_sizer_member_base& operator=(const t_kvn_imgui_sizer_member_base&) = delete;

    // Stores the name; with an owner, binds the window to it (an earlier
    // name's binding stays).
    void set_window_name(wxString name, kvn_wptr<kvn_widget> owner);
    void set_group_index(int direction) { dock_direction = direction; }
    void set_size_share(float ratio) { split_ratio = ratio; }
    void set_sizer(kvn_imgui_sizer& owner) { sizer = &owner; }
    void set_shown(bool show) { shown = show; }

    // Begins the window (docked into its group's dock space, or a plain
    // window while the member has no sizer); ImGui's begin result.
    bool begin_window(ImGuiWindowFlags flags);
    void end_window();
    // The window around content: the background colour pushed when given,
    // begin_window, content only when that answered true, end_window and
    // the colour popped. Also when content throws, so that ImGui's window
    // stack stays balanced; the exception goes on to the drawing boundary.
    void draw_in_window(ImGuiWindowFlags flags, std::optional<ImVec4> background, const std::function<void()>& content);

    // The name ImGui knows the window by (and its binding's key).
    std::string imgui_window_name() const;

    kvn_imgui_window_class window_class;
    ImGuiID dock_id = 0;
    kvn_imgui_sizer* sizer = nullptr;
    bool default_member = false;
    wxString window_name;
    bool shown = true;
    bool redock_request = false;
    bool docked = false;
    bool in_home_node = false;
    bool dragged = false;
    int dock_direction = -1;  // -1 a tab of the central node; 0 left, 1 right, 2 up, 3 down
    float split_ratio = 0.5f;
    bool last_begin_result = false;
    bool focus_pass_1 = false;
    bool focus_pass_2 = false;
    // What the drag guard reads the desktop with while the floating window
    // is dragged; the desktop's own while empty.
    kvn_dpi_drag_situation_reader drag_situation_reader;

private:
    void guard_dpi_drag();
    void restore_or_track_focus();
};
