/*
 * Saves the layer's dock spaces as text records in the ImGui settings file and rebuilds them from
 * it. ImGui drives this through a settings handler whose UserData points at the layer; small
 * callbacks hand its calls on to the kvn_dock_layer methods further down. Reading runs in three
 * steps: open_settings_record makes an empty tree, read_settings_line fills it, and
 * settings_read_done drops trees that do not hold together. Writing goes parent first, the order
 * the reader needs to link the nodes again.
 */
#include "imgui/docking/kvn_dock_settings.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui/docking/kvn_dock_layer.h"

namespace {

constexpr const char* dock_settings_type_name = "KvnDock";
constexpr float dock_settings_ratio_scale = 1000000.0f;

kvn_dock_layer& dock_settings_owner(ImGuiSettingsHandler* handler) {
    return *static_cast<kvn_dock_layer*>(handler->UserData);
}

void* dock_settings_read_open(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    return dock_settings_owner(handler).open_settings_record(name);
}

void dock_settings_read_line(ImGuiContext*, ImGuiSettingsHandler* handler, void* entry, const char* line) {
    // A null entry, which open_settings_record answers for a header it refuses, makes the line
    // ignored.
    if (entry) dock_settings_owner(handler).read_settings_line(*static_cast<kvn_dock_space*>(entry), line);
}

void dock_settings_apply_all(ImGuiContext*, ImGuiSettingsHandler* handler) {
    dock_settings_owner(handler).settings_read_done();
}

void dock_settings_clear_all(ImGuiContext*, ImGuiSettingsHandler* handler) {
    dock_settings_owner(handler).clear_settings();
}

void dock_settings_write_all(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    dock_settings_owner(handler).write_settings(*out);
}

// The window name that ends a line, after `consumed` characters.
const char* dock_settings_name_after(const char* line, int consumed) {
    // %n does not count in sscanf's result, so a line that stops matching before it still looks
    // complete but leaves `consumed` at 0. That case and an empty name both give null. Names come
    // last on their line, so they may contain commas.
    return consumed > 0 && line[consumed] != '\0' ? line + consumed : nullptr;
}

// Writes a node with its tabs, then its children, first side first; add_loaded_node fills the
// sides in that same order. The id must be in the tree, as the result of find is used unchecked. A
// ratio of 0.25 is written as 250000.
void dock_settings_write_node(const kvn_dock_tree& tree, ImGuiID id, ImGuiTextBuffer& out) {
    const kvn_dock_node& node = *tree.find(id);
    // The ratio in millionths: the settings file is read the same whatever
    // the number format of the UI language.
    out.appendf("Node=0x%08X,0x%08X,%d,%d,%d\n", node.id, node.parent, node.split_axis,
                static_cast<int>(std::lround(node.ratio * dock_settings_ratio_scale)), node.central ? 1 : 0);
    for (const std::string& name : node.windows) out.appendf("Tab=0x%08X,%s\n", node.id, name.c_str());
    if (!node.selected.empty()) out.appendf("Shown=0x%08X,%s\n", node.id, node.selected.c_str());
    if (!node.is_split()) return;
    for (ImGuiID child : node.children) dock_settings_write_node(tree, child, out);
}

}  // namespace

kvn_dock_layer* kvn_dock_settings_layer() {
    ImGuiSettingsHandler* handler = ImGui::FindSettingsHandler(dock_settings_type_name);
    return handler ? static_cast<kvn_dock_layer*>(handler->UserData) : nullptr;
}

void kvn_dock_settings_install(kvn_dock_layer& layer) {
    ImGuiSettingsHandler handler;
    handler.TypeName = dock_settings_type_name;
    // FindSettingsHandler compares this hash, so it must be made from the same type name.
    handler.TypeHash = ImHashStr(dock_settings_type_name);
    handler.ClearAllFn = dock_settings_clear_all;
    handler.ReadOpenFn = dock_settings_read_open;
    handler.ReadLineFn = dock_settings_read_line;
    handler.ApplyAllFn = dock_settings_apply_all;
    handler.WriteAllFn = dock_settings_write_all;
    // The handler is copied into the context but the layer is not: the layer must live as long as
    // the context may call it.
    handler.UserData = &layer;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void kvn_dock_layer::write_settings(ImGuiTextBuffer& out) const {
    for (const auto& [id, space] : spaces_) {
        out.appendf("[%s][0x%08X]\n", dock_settings_type_name, id);
        dock_settings_write_node(space->tree, id, out);
        if (space->tree.last_focused_node) out.appendf("Focus=0x%08X\n", space->tree.last_focused_node);
        for (const auto& [name, f] : space->floating) {
            // The casts cut fractions off, so a position of 120.7 comes back as 120.
            out.appendf("Float=%d,%d,%d,%d,0x%08X,%s\n", static_cast<int>(f.pos.x), static_cast<int>(f.pos.y),
                        static_cast<int>(f.size.x), static_cast<int>(f.size.y), f.came_from, name.c_str());
        }
        out.append("\n");
    }
}

kvn_dock_space* kvn_dock_layer::open_settings_record(const char* name) {
    ImGuiID id = 0;
    if (std::sscanf(name, "0x%08X", &id) != 1 || id == 0) return nullptr;
    auto& space = spaces_[id];
    // A second header with the same id replaces the earlier space, so pointers to the old one end
    // here.
    space = std::make_unique<kvn_dock_space>(id);
    // The constructor has already put in a root leaf; left there, it would make add_loaded_node
    // skip the root's own Node line as a duplicate.
    space->tree.clear_for_loading();
    return space.get();
}

void kvn_dock_layer::read_settings_line(kvn_dock_space& space, const char* line) {
    kvn_dock_tree& tree = space.tree;
    ImGuiID id = 0, other = 0;
    int axis = 0, central = 0, consumed = 0;
    int ratio = 0;
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line, "Node=0x%08X,0x%08X,%d,%d,%d", &id, &other, &axis, &ratio, &central) == 5) {
        kvn_dock_node node;
        node.id = id;
        node.parent = other;
        node.split_axis = axis;
        node.ratio = static_cast<float>(ratio) / dock_settings_ratio_scale;
        node.central = central != 0;
        tree.add_loaded_node(node);
        return;
    }
    if (std::sscanf(line, "Tab=0x%08X,%n", &id, &consumed) == 1) {
        // The leaf must have been read already: a tab for an unknown node is dropped.
        kvn_dock_node* node = tree.find(id);
        const char* name = dock_settings_name_after(line, consumed);
        if (node && name) node->windows.emplace_back(name);
        return;
    }
    if (std::sscanf(line, "Shown=0x%08X,%n", &id, &consumed) == 1) {
        kvn_dock_node* node = tree.find(id);
        const char* name = dock_settings_name_after(line, consumed);
        if (node && name) {
            node->selected = name;
            node->select_pending = true;
        }
        return;
    }
    if (std::sscanf(line, "Focus=0x%08X", &id) == 1) {
        tree.last_focused_node = id;
        return;
    }
    if (std::sscanf(line, "Float=%d,%d,%d,%d,0x%08X,%n", &x, &y, &w, &h, &other, &consumed) == 5) {
        if (const char* name = dock_settings_name_after(line, consumed)) {
            kvn_dock_floating floating;
            floating.pos = ImVec2(static_cast<float>(x), static_cast<float>(y));
            floating.size = ImVec2(static_cast<float>(w), static_cast<float>(h));
            floating.came_from = other;
            space.floating[name] = floating;
        }
    }
}

void kvn_dock_layer::settings_read_done() {
    std::vector<ImGuiID> broken;
    for (const auto& [id, space] : spaces_) {
        // A header without Node lines fails here too, as its tree has no root.
        if (!space->tree.is_consistent()) broken.push_back(id);
    }
    // Erased after the loop, since erasing inside it would invalidate the iterator it stands on.
    for (ImGuiID id : broken) spaces_.erase(id);
}

void kvn_dock_layer::clear_settings() { spaces_.clear(); }
