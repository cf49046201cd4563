// The node tree of one dock space: the host rectangle is split in two,
// again and again, and each leaf holds the panel windows that share it as
// tabs. The central node is the one leaf that stays when its windows leave
// (the last remaining node of the first build); any other leaf that becomes
// empty is removed and its sibling takes the parent's place.
//
// GUI thread only.
#pragma once
#include <imgui.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct kvn_dock_node {
    ImGuiID id = 0;
    ImGuiID parent = 0;
    ImGuiID children[2] = {0, 0};  // left or up first
    int split_axis = -1;           // -1 a leaf, 0 side by side, 1 one above the other
    float ratio = 0.5f;            // the share of children[0]
    bool central = false;
    std::vector<std::string> windows;  // the tabs, in order
    std::string selected;              // the tab shown
    bool select_pending = false;       // the tab strip must still show `selected`
    ImVec2 min{0, 0}, max{0, 0};       // screen pixels, from the last layout

    bool is_split() const { return split_axis >= 0; }
    bool has_tab_strip() const { return windows.size() >= 2; }
};

// Pixels between the two sides of a split: the handle that drags it.
inline constexpr float kvn_dock_split_gap = 4.0f;

class kvn_dock_tree {
public:
    // A tree of one central leaf with this id.
    explicit kvn_dock_tree(ImGuiID root_id);

    ImGuiID root_id() const { return root_; }
    ImGuiID central_node() const;  // 0 when none carries the flag
    kvn_dock_node* find(ImGuiID id);
    const kvn_dock_node* find(ImGuiID id) const;
    const std::map<ImGuiID, kvn_dock_node>& nodes() const { return nodes_; }

    // Splits the leaf towards the direction (ImGuiDir: 0 left, 1 right,
    // 2 up, 3 down); the new node on that side takes `ratio` of the leaf.
    // The leaf's windows and its central flag move to the opposite side.
    // Returns {node at the direction, node opposite}. Throws
    // std::invalid_argument for an unknown or split node or a bad direction.
    std::pair<ImGuiID, ImGuiID> split(ImGuiID leaf, int direction, float ratio);

    // Moves the window into the leaf as its last tab, and shows it when the
    // leaf had no tab shown. A split node takes it into its central node.
    void dock_window(const std::string& name, ImGuiID node);
    // Takes the window out of its leaf; an emptied leaf that is not central
    // goes, and its sibling takes the parent's place.
    void undock_window(const std::string& name);
    ImGuiID node_of(const std::string& name) const;  // 0 when not docked here
    void select(const std::string& name);            // shows its tab

    // Screen rectangles of every node over the host rectangle.
    void layout(ImVec2 min, ImVec2 max);
    // Where a docked window goes: the leaf below its tab strip, when shown.
    void content_rect(ImGuiID leaf, float tab_strip_height, ImVec2& min, ImVec2& max) const;

    ImGuiID last_focused_node = 0;

    // For reading a saved tree: nodes as they were written (a parent before
    // its children, the first side first), then a check that they form one
    // tree with a central leaf (false: unusable).
    void clear_for_loading();
    void add_loaded_node(const kvn_dock_node& node);
    bool is_consistent() const;

private:
    void layout_node(ImGuiID id, ImVec2 min, ImVec2 max);
    void remove_window(ImGuiID leaf, const std::string& name);
    void remove_empty_leaf(ImGuiID id);
    ImGuiID child_id(ImGuiID parent, int side) const;

    ImGuiID root_;
    std::map<ImGuiID, kvn_dock_node> nodes_;
};
