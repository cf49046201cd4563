// A group of panels sharing one area of the canvas: a borderless host
// window over the area and a dock space inside it. The first time the dock
// space has no saved layout the members are docked in list order: a member
// with a direction splits the remaining node (it takes its ratio on that
// side, the opposite side remains), the others become tabs of the node that
// remains. A member that was the only one still docked, or docked somewhere
// other than the home node while none is there, is docked back.
//
// The groups of one canvas share a layout memory (kvn_layout_memory.h): a
// first layout resets it, and the members remember and restore the focused
// panel in it.
//
// GUI thread only, inside the ImGui frame.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

class kvn_layout_memory;
class t_kvn_imgui_sizer_member_base;

class kvn_imgui_sizer {
public:
    // memory outlives the sizer.
    kvn_imgui_sizer(std::string sizer_name, kvn_layout_memory& layout_memory)
        : memory(layout_memory), name(std::move(sizer_name)) {}

    // Stores direction, ratio, this sizer and shown in the member, makes
    // the first member added the default one and appends it.
    void add_member(t_kvn_imgui_sizer_member_base& member, int direction, float ratio, bool shown);
    // Takes a member out of the list (one that goes before the sizer).
    void remove_member(const t_kvn_imgui_sizer_member_base& member);

    // Lays the host window over the rectangle (ImGui screen pixels) and
    // submits the dock space; once a frame, before the members draw.
    void build_dock_space(ImVec2 position, ImVec2 size, ImGuiID viewport_id);

    kvn_layout_memory& memory;
    std::vector<t_kvn_imgui_sizer_member_base*> members;
    t_kvn_imgui_sizer_member_base* pending_member = nullptr;
    const std::string name;
    std::uint32_t begun_count = 0;
    std::uint32_t focus_count = 0;
    bool restore_focus = true;

private:
    void build_first_layout(ImGuiID dock_id);
    void check_redock();
};
