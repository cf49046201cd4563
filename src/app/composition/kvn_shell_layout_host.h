// kvn_shell_layout_host: the main canvas's panes as the per-frame layout
// pass sees them (kvn_main_layout_host): the middle splitter between the
// editor and the right-hand panels, the right-hand panel group
// "right_panels", and the editor and the status field of the engine slots
// that own it (kvn_editor_engine_slots.h; without them there are none).
//
// The right-hand panels (master output, layer manager, file browser, track
// manager) join the group once their subsystems hand over their panel
// records; a panel that does not exist is left out, and an empty group
// draws nothing.
//
// It owns the canvas's layout memory: its splitter position is the root
// divider, and the right-hand group and the editor's group remember the
// focused panel in it.
//
// GUI thread only.
#pragma once
#include <array>

#include "foundation/refs/kvn_wptr.h"
#include "imgui/docking/kvn_imgui_sizer.h"
#include "imgui/docking/kvn_imgui_splitter.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "widgets/kvn_main_layout_host.h"

class kvn_editor_engine_slots;
class t_kvn_imgui_sizer_member_base;

class kvn_shell_layout_host : public kvn_main_layout_host {
public:
    // The slots outlive the host (null: no editor and no status field).
    explicit kvn_shell_layout_host(const kvn_editor_engine_slots* slots = nullptr) : slots_(slots) {}

    float& splitter_position() override;
    void draw_middle_splitter(const kvn_rect& imgui_rect, float& position) override;

    bool right_panels_empty() override;
    void add_right_panel(kvn_right_panel panel, int group_index, float size_share, bool first) override;
    void draw_right_panels(const kvn_rect& imgui_rect) override;

    kvn_wptr<kvn_widget> status_field() override;
    kvn_wptr<kvn_widget> editor() override;
    void set_status_text(const wxString& text) override;

    bool is_ctrl_down() override;

    // The panel record of a right-hand panel (null: that panel does not
    // exist); its subsystem hands it over when it makes the panel. With an
    // owner, the record counts only while the owner lives: once it has gone
    // the panel leaves the group. The first panel actually added to the
    // group is its default member.
    void set_right_panel_member(kvn_right_panel panel, t_kvn_imgui_sizer_member_base* member,
                                kvn_wptr<kvn_widget> owner = {});
    const kvn_imgui_sizer& right_panels() const { return right_panels_; }
    kvn_layout_memory& layout_memory() { return layout_memory_; }

private:
    static constexpr std::size_t right_panel_count = 4;

    const kvn_editor_engine_slots* slots_;
    // Between the editor and the right-hand panels.
    kvn_imgui_splitter middle_splitter_{"middle_splitter_dragger_canvas", 300.0f};
    kvn_layout_memory layout_memory_;
    kvn_imgui_sizer right_panels_{"right_panels", layout_memory_};
    std::array<t_kvn_imgui_sizer_member_base*, right_panel_count> panel_members_{};
    // The owners of the records handed over with one (Tracks and Layers panels).
    std::array<kvn_wptr<kvn_widget>, right_panel_count> panel_owners_{};
    std::array<bool, right_panel_count> owned_{};
    // Drops the records whose owner has gone, from the group too.
    void forget_gone_panels();
    void drop_member(std::size_t index);
};
