/*
 * Looks the id up in the current dock layer. Only a split node is redirected, through the tree of
 * its space, where 0 from central_node means that no node is flagged central.
 */
#include "imgui/docking/kvn_imgui_dock_target.h"

#include "imgui/docking/kvn_dock_layer.h"

ImGuiID imgui_resolve_dock_node_id(ImGuiID node_id) {
    kvn_dock_layer& layer = kvn_dock_layer::current();
    const kvn_dock_node* node = layer.find_node(node_id);
    if (!node || !node->is_split()) return node_id;
    const kvn_dock_tree& tree = layer.space_of_node(node_id)->tree;
    const ImGuiID central = tree.central_node();
    return central ? central : tree.last_focused_node;
}
