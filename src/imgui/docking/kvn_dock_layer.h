// Our dock spaces: the library has no docking, so panels that share an area
// of the canvas are laid out here. Each dock space is a node tree
// (kvn_dock_tree) inside a host window; every panel stays a top-level ImGui
// window under its own name, placed on its node every frame. Nodes with
// several panels show a tab strip; the splits between nodes are dragged
// with the mouse; a panel's tab dragged off the strip floats the panel
// (inside the canvas) until a double click on its title bar docks it back.
// Panels dock only into the dock space of their own window class.
//
// Node ratios, shown tabs and floating panels are kept in the ImGui
// settings file ("[KvnDock][0x<dock id>]" records). One layer per ImGui
// context, made when first asked for; imgui_init asks before the settings
// file is read.
//
// GUI thread only, inside the ImGui frame unless said otherwise.
#pragma once
#include <imgui.h>

#include <map>
#include <memory>
#include <string>

#include "imgui/docking/kvn_dock_tree.h"

// Which panels may share a dock space: those of the same class id.
struct kvn_imgui_window_class {
    ImGuiID class_id = 0;
    ImGuiID parent_viewport_id = static_cast<ImGuiID>(-1);
    bool docking_allow_unclassed = true;
    int dock_node_flags_override_set = 0;  // 0x40: the tab strip hides while a node holds one panel
};

// ImGui's flag for that (its docking branch's number).
inline constexpr int kvn_dock_node_flags_auto_hide_tab_bar = 0x40;

// Where a floating panel is, in ImGui screen pixels.
struct kvn_dock_floating {
    ImVec2 pos{0, 0};
    ImVec2 size{0, 0};
    ImGuiID came_from = 0;  // the node it left; docking back prefers it
    bool placed = false;    // begun floating at least once in this run
};

struct kvn_dock_space {
    explicit kvn_dock_space(ImGuiID id) : tree(id) {}
    kvn_dock_tree tree;
    ImGuiID class_id = 0;
    std::map<std::string, kvn_dock_floating> floating;
};

class kvn_dock_layer {
public:
    // The layer of the current ImGui context; made (with its settings
    // handler) on the first call in a context.
    static kvn_dock_layer& current();

    // -- Building (the first build of a dock space)
    // The space whose root node has this id, or that holds a node of it.
    kvn_dock_space* space_of_node(ImGuiID node_id);
    kvn_dock_node* find_node(ImGuiID node_id);
    void remove_space(ImGuiID root_id);
    kvn_dock_space& add_space(ImGuiID root_id);

    // -- Each frame
    // Inside the host window: lays the space out over the host window,
    // draws the tab strips and the split handles and handles their mouse.
    void submit_dock_space(ImGuiID root_id, const kvn_imgui_window_class& window_class);
    // For the next begin_window.
    void set_next_window_class(const kvn_imgui_window_class& window_class);
    void set_next_window_dock_id(ImGuiID dock_id);
    // Begins the panel's window: on its node (no title bar, not movable,
    // no saved settings), floating, or, without a dock space, as a plain
    // window. Answers ImGui's begin, and false for a tab not shown.
    bool begin_window(const std::string& name, ImGuiID dock_id, ImGuiWindowFlags flags);

    // -- What the last begin_window left
    // The leaf holding the window in the space of dock_id; 0 when floating
    // or not in that space.
    ImGuiID window_dock_node(ImGuiID dock_id, const std::string& name);
    // Shows the window's tab (the focus restore).
    void select_tab(ImGuiID dock_id, const std::string& name);
    void float_window(ImGuiID dock_id, const std::string& name, ImVec2 pos, ImVec2 size);
    void dock_back(ImGuiID dock_id, const std::string& name);

    // -- Settings file
    void write_settings(ImGuiTextBuffer& out) const;
    kvn_dock_space* open_settings_record(const char* name);
    void read_settings_line(kvn_dock_space& space, const char* line);
    void settings_read_done();
    void clear_settings();

private:
    void draw_split(kvn_dock_tree& tree, kvn_dock_node& node);
    void draw_tab_strip(kvn_dock_space& space, kvn_dock_node& node);
    bool begin_docked(kvn_dock_space& space, ImGuiID leaf, const std::string& name, ImGuiWindowFlags flags);
    bool begin_floating(kvn_dock_space& space, const std::string& name, ImGuiWindowFlags flags);

    std::map<ImGuiID, std::unique_ptr<kvn_dock_space>> spaces_;
    kvn_imgui_window_class next_class_;
    bool next_class_set_ = false;
    ImGuiID next_dock_id_ = 0;
};
