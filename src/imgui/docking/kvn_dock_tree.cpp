/*
 * Keeps a binary tree of dock nodes in one map, linked by ids rather than pointers. split turns a
 * leaf into a parent of two new leaves, and remove_empty_leaf undoes that when a leaf loses its
 * last window, so the root id never changes. Tabs and the central flag live on leaves and move
 * along in both operations. layout then hands the host rectangle down the tree, and content_rect
 * reads what it stored. A saved tree comes in through clear_for_loading and add_loaded_node, and
 * has to pass is_consistent before use.
 */
#include "imgui/docking/kvn_dock_tree.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

kvn_dock_tree::kvn_dock_tree(ImGuiID root_id) : root_(root_id) {
    kvn_dock_node root;
    root.id = root_id;
    root.central = true;
    nodes_[root_id] = root;
}

ImGuiID kvn_dock_tree::central_node() const {
    for (const auto& [id, node] : nodes_) {
        if (node.central) return id;
    }
    return 0;
}

// std::map does not move its elements, so the pointer survives changes to other nodes. It ends
// when its own node is erased, which undocking or docking elsewhere can cause.
kvn_dock_node* kvn_dock_tree::find(ImGuiID id) {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

const kvn_dock_node* kvn_dock_tree::find(ImGuiID id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

ImGuiID kvn_dock_tree::child_id(ImGuiID parent, int side) const {
    // Ids grow from the root's, which hashes the sizer's name; a clash with
    // a live node (never seen) is stepped past.
    ImGuiID id = ImHashData(&side, sizeof side, parent);
    while (id == 0 || nodes_.count(id)) ++id;
    return id;
}

std::pair<ImGuiID, ImGuiID> kvn_dock_tree::split(ImGuiID leaf, int direction, float ratio) {
    kvn_dock_node* node = find(leaf);
    if (!node || node->is_split()) throw std::invalid_argument("dock split of a node that is not a leaf");
    if (direction < ImGuiDir_Left || direction > ImGuiDir_Down)
        throw std::invalid_argument("dock split without a direction");
    const bool new_first = direction == ImGuiDir_Left || direction == ImGuiDir_Up;
    kvn_dock_node first, second;
    first.id = child_id(leaf, 0);
    second.id = child_id(leaf, 1);
    first.parent = second.parent = leaf;
    const ImGuiID first_id = first.id, second_id = second.id;
    // The old leaf keeps its id and becomes the parent; its content goes to the child opposite the
    // new node.
    kvn_dock_node& inheritor = new_first ? second : first;
    inheritor.windows = std::move(node->windows);
    inheritor.selected = std::move(node->selected);
    inheritor.select_pending = node->select_pending;
    inheritor.central = node->central;
    node->windows.clear();
    node->selected.clear();
    node->select_pending = false;
    node->central = false;
    node->split_axis = (direction == ImGuiDir_Left || direction == ImGuiDir_Right) ? 0 : 1;
    // The caller's ratio belongs to the new node, the stored one to children[0]. A split to the
    // right with 0.25 makes the new node the second child, so 0.75 is stored.
    node->ratio = new_first ? ratio : 1.0f - ratio;
    node->children[0] = first.id;
    node->children[1] = second.id;
    if (last_focused_node == leaf) last_focused_node = inheritor.id;
    nodes_[first.id] = std::move(first);
    nodes_[second.id] = std::move(second);
    return new_first ? std::pair{first_id, second_id} : std::pair{second_id, first_id};
}

void kvn_dock_tree::dock_window(const std::string& name, ImGuiID id) {
    kvn_dock_node* node = find(id);
    if (node && node->is_split()) node = find(central_node());
    if (!node) throw std::invalid_argument("dock into an unknown node");
    const ImGuiID from = node_of(name);
    // Already in this leaf: the tab order stays as it is.
    if (from == node->id) return;
    // Added first, then taken out of its old leaf: when that leaf goes, its
    // sibling (perhaps this node) moves up with the window in it.
    node->windows.push_back(name);
    if (node->selected.empty()) {
        node->selected = name;
        node->select_pending = true;
    }
    // This may erase the target node while moving its content up into the parent, so `node` must
    // not be used after it.
    if (from) remove_window(from, name);
}

void kvn_dock_tree::undock_window(const std::string& name) {
    const ImGuiID from = node_of(name);
    if (from) remove_window(from, name);
}

void kvn_dock_tree::remove_window(ImGuiID leaf, const std::string& name) {
    kvn_dock_node& node = nodes_.at(leaf);
    std::erase(node.windows, name);
    if (node.selected == name) {
        // When the shown tab leaves, the first remaining one takes over: with tabs A, B, C and C
        // shown, removing C shows A.
        node.selected = node.windows.empty() ? std::string() : node.windows.front();
        node.select_pending = !node.windows.empty();
    }
    // The root has no parent to give its room to, so it stays even when empty.
    if (node.windows.empty() && !node.central && node.id != root_) remove_empty_leaf(node.id);
}

// Folds the sibling into the parent. If P holds A and B and A empties, P takes over B's tabs or
// split under its own id, and the ids of A and B are both gone.
void kvn_dock_tree::remove_empty_leaf(ImGuiID id) {
    const ImGuiID parent_id = nodes_.at(id).parent;
    kvn_dock_node& parent = nodes_.at(parent_id);
    const ImGuiID sibling_id = parent.children[0] == id ? parent.children[1] : parent.children[0];
    // A copy, because the sibling is erased before its content is moved into the parent.
    kvn_dock_node sibling = nodes_.at(sibling_id);
    nodes_.erase(id);
    nodes_.erase(sibling_id);
    parent.split_axis = sibling.split_axis;
    parent.ratio = sibling.ratio;
    parent.children[0] = sibling.children[0];
    parent.children[1] = sibling.children[1];
    parent.windows = std::move(sibling.windows);
    parent.selected = std::move(sibling.selected);
    parent.select_pending = !parent.selected.empty();
    parent.central = sibling.central;
    // If the sibling was itself split, its children still name the erased node as parent; a leaf
    // has zeros here.
    for (ImGuiID child : parent.children) {
        if (child) nodes_.at(child).parent = parent_id;
    }
    if (last_focused_node == id || last_focused_node == sibling_id) last_focused_node = parent_id;
}

ImGuiID kvn_dock_tree::node_of(const std::string& name) const {
    for (const auto& [id, node] : nodes_) {
        if (std::find(node.windows.begin(), node.windows.end(), name) != node.windows.end()) return id;
    }
    return 0;
}

void kvn_dock_tree::select(const std::string& name) {
    kvn_dock_node* node = find(node_of(name));
    if (!node || node->selected == name) return;
    node->selected = name;
    node->select_pending = true;
}

void kvn_dock_tree::layout(ImVec2 min, ImVec2 max) { layout_node(root_, min, max); }

void kvn_dock_tree::layout_node(ImGuiID id, ImVec2 min, ImVec2 max) {
    kvn_dock_node& node = nodes_.at(id);
    node.min = min;
    node.max = max;
    if (!node.is_split()) return;
    const int axis = node.split_axis;
    const float total = axis == 0 ? max.x - min.x : max.y - min.y;
    // The gap comes off before the share is taken. With a width of 1004 and a ratio of 0.25, 1000
    // pixels are shared: the first side gets 250, the second starts at 254 and gets 750.
    const float available = std::max(0.0f, total - kvn_dock_split_gap);
    const float first_size = std::floor(available * node.ratio + 0.5f);
    ImVec2 first_max = max, second_min = min;
    if (axis == 0) {
        first_max.x = min.x + first_size;
        second_min.x = first_max.x + kvn_dock_split_gap;
    } else {
        first_max.y = min.y + first_size;
        second_min.y = first_max.y + kvn_dock_split_gap;
    }
    layout_node(node.children[0], min, first_max);
    layout_node(node.children[1], second_min, max);
}

void kvn_dock_tree::content_rect(ImGuiID leaf, float tab_strip_height, ImVec2& min, ImVec2& max) const {
    const kvn_dock_node& node = nodes_.at(leaf);
    min = node.min;
    max = node.max;
    // In a leaf lower than its tab strip the content shrinks to zero height instead of turning
    // inside out.
    if (node.has_tab_strip()) min.y = std::min(max.y, min.y + tab_strip_height);
}

void kvn_dock_tree::clear_for_loading() {
    nodes_.clear();
    last_focused_node = 0;
}

void kvn_dock_tree::add_loaded_node(const kvn_dock_node& node) {
    if (node.id == 0 || nodes_.count(node.id)) return;
    nodes_[node.id] = node;
    // Children follow their parent, the first side first.
    kvn_dock_node* parent = find(node.parent);
    // The root ends here, its parent being 0. Another node whose parent is not loaded yet stays
    // unlinked, and so does a third child; is_consistent then finds them unreached.
    if (!parent) return;
    ImGuiID* side = parent->children[0] == 0 ? &parent->children[0] : &parent->children[1];
    if (*side == 0) *side = node.id;
}

// Walks from the root and counts the nodes it meets. The count must equal the size of the map,
// which rejects stray nodes, and exactly one node may carry the central flag.
bool kvn_dock_tree::is_consistent() const {
    const kvn_dock_node* root = find(root_);
    if (!root || root->parent != 0) return false;
    int centrals = 0;
    std::size_t reached = 0;
    std::vector<ImGuiID> open{root_};
    while (!open.empty()) {
        const kvn_dock_node* node = find(open.back());
        open.pop_back();
        // Going past the number of nodes means one was met twice; without this stop a loop of
        // links would never end.
        if (!node || ++reached > nodes_.size()) return false;
        if (node->central) ++centrals;
        if (!node->is_split()) continue;
        if (!node->windows.empty() || node->split_axis > 1) return false;
        // Both sides of a split keep some room.
        if (!(node->ratio > 0.0f && node->ratio < 1.0f)) return false;
        for (ImGuiID child : node->children) {
            const kvn_dock_node* c = find(child);
            if (!c || c->parent != node->id) return false;
            open.push_back(child);
        }
    }
    return reached == nodes_.size() && centrals == 1;
}
