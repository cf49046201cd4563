/*
 * Keeps panels either docked in a tree of split and tab nodes or floating over it, per dock space.
 * submit_dock_space lays out the tree in the host window and draws its splitters and tab strips;
 * begin_window then places each panel by the resulting rectangles and the selected tab, so the
 * space should be submitted before its panels in a frame. Dragging a tab off its strip leads to
 * float_window, and a double click on a floating title bar leads to dock_back. Layout changes made
 * here mark ImGui's settings dirty so that they get saved.
 */
#include "imgui/docking/kvn_dock_layer.h"

#include <imgui_internal.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "imgui/docking/kvn_dock_settings.h"

namespace {

// Docked panels sit on their node: the layer places and sizes them and
// keeps them out of the window settings. (They do come to the front when
// clicked: windows that never do are made behind every other one, so
// behind their own host window.)
constexpr ImGuiWindowFlags dock_docked_window_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                                      ImGuiWindowFlags_NoSavedSettings;
constexpr ImGuiWindowFlags dock_floating_window_flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

// A window the caller began that must not show this frame (a tab behind
// another): it is dropped from drawing, hovering and item submission.
void dock_hide_current_window() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->Hidden = true;
    window->SkipItems = true;
}

// A floating panel stays inside the canvas.
void dock_keep_inside_display(kvn_dock_floating& floating) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    floating.size.x = std::min(floating.size.x, display.x);
    floating.size.y = std::min(floating.size.y, display.y);
    // The size is cut down first, and the upper limit held at 0 or more, because std::clamp needs
    // its low bound not above its high one. On an 800 pixel display a panel 300 wide at x = 700
    // moves to 500.
    floating.pos.x = std::clamp(floating.pos.x, 0.0f, std::max(0.0f, display.x - floating.size.x));
    floating.pos.y = std::clamp(floating.pos.y, 0.0f, std::max(0.0f, display.y - floating.size.y));
}

}  // namespace

kvn_dock_layer& kvn_dock_layer::current() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) throw std::logic_error("dock layer without an ImGui context");
    if (kvn_dock_layer* layer = kvn_dock_settings_layer()) return *layer;
    // One layer per context; a context made later at the same address
    // (its handler is not there) gets a fresh one.
    static std::map<ImGuiContext*, std::unique_ptr<kvn_dock_layer>> layers;
    std::unique_ptr<kvn_dock_layer>& layer = layers[context];
    layer = std::make_unique<kvn_dock_layer>();
    // Makes the layer findable by the lookup above. Without it the next call would build another
    // layer and discard this one with its spaces.
    kvn_dock_settings_install(*layer);
    return *layer;
}

kvn_dock_space* kvn_dock_layer::space_of_node(ImGuiID node_id) {
    if (node_id == 0) return nullptr;
    // A root id is found directly; the id of a node deeper down needs the search through the
    // trees, so callers may pass either.
    auto it = spaces_.find(node_id);
    if (it != spaces_.end()) return it->second.get();
    for (auto& [id, space] : spaces_) {
        if (space->tree.find(node_id)) return space.get();
    }
    return nullptr;
}

kvn_dock_node* kvn_dock_layer::find_node(ImGuiID node_id) {
    kvn_dock_space* space = space_of_node(node_id);
    return space ? space->tree.find(node_id) : nullptr;
}

void kvn_dock_layer::remove_space(ImGuiID root_id) {
    // Destroys the tree and the floating entries with the space, so pointers from space_of_node or
    // find_node into it end here.
    if (spaces_.erase(root_id)) ImGui::MarkIniSettingsDirty();
}

kvn_dock_space& kvn_dock_layer::add_space(ImGuiID root_id) {
    auto& space = spaces_[root_id];
    // An existing space with this root id is replaced, and its docked and floating panels are
    // forgotten.
    space = std::make_unique<kvn_dock_space>(root_id);
    ImGui::MarkIniSettingsDirty();
    return *space;
}

void kvn_dock_layer::set_next_window_class(const kvn_imgui_window_class& window_class) {
    next_class_ = window_class;
    // Kept apart from the class itself, so that begin_window can tell a request from none and fall
    // back to a default class.
    next_class_set_ = true;
}

void kvn_dock_layer::set_next_window_dock_id(ImGuiID dock_id) { next_dock_id_ = dock_id; }

void kvn_dock_layer::submit_dock_space(ImGuiID root_id, const kvn_imgui_window_class& window_class) {
    auto it = spaces_.find(root_id);
    // A space has to be made with add_space first; an unknown root draws nothing.
    if (it == spaces_.end()) return;
    kvn_dock_space& space = *it->second;
    // Refreshed on every submit, as begin_window compares a panel's class with it before docking.
    space.class_id = window_class.class_id;
    ImGuiWindow* host = ImGui::GetCurrentWindow();
    space.tree.layout(host->Pos, ImVec2(host->Pos.x + host->Size.x, host->Pos.y + host->Size.y));
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // The ids are copied because a tab dragged off during the loop changes the tree, which would
    // upset iteration over its nodes.
    std::vector<ImGuiID> ids;
    for (const auto& [id, node] : space.tree.nodes()) ids.push_back(id);
    for (ImGuiID id : ids) {
        kvn_dock_node* node = space.tree.find(id);
        if (!node) continue;  // a tab dragged off removed its leaf
        if (node->is_split())
            draw_split(space.tree, *node);
        else if (node->has_tab_strip())
            draw_tab_strip(space, *node);
    }
    // The host window's own items continue from where the cursor stood before the splitters and
    // strips moved it.
    ImGui::SetCursorScreenPos(cursor);
}

void kvn_dock_layer::draw_split(kvn_dock_tree& tree, kvn_dock_node& node) {
    // The bar fills the gap that starts where the first child ends, so layout must have run before
    // this.
    const kvn_dock_node& first = *tree.find(node.children[0]);
    const int axis = node.split_axis;
    ImVec2 min = node.min, max = node.max;
    if (axis == 0) {
        min.x = first.max.x;
        max.x = min.x + kvn_dock_split_gap;
    } else {
        min.y = first.max.y;
        max.y = min.y + kvn_dock_split_gap;
    }
    // Every splitter uses the same label; the node's id keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(node.id));
    ImGui::SetCursorScreenPos(min);
    // ImGui refuses an invisible button of zero size, which a squeezed node could otherwise
    // produce.
    ImGui::InvisibleButton("##split", ImVec2(std::max(1.0f, max.x - min.x), std::max(1.0f, max.y - min.y)));
    const bool active = ImGui::IsItemActive();
    if (active || ImGui::IsItemHovered())
        ImGui::SetMouseCursor(axis == 0 ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    if (active) {
        const float total = axis == 0 ? node.max.x - node.min.x : node.max.y - node.min.y;
        const float available = total - kvn_dock_split_gap;
        if (available > 0.0f) {
            const float mouse =
                axis == 0 ? ImGui::GetIO().MousePos.x - node.min.x : ImGui::GetIO().MousePos.y - node.min.y;
            // Keeps both sides at least a minimum window size. With 400 pixels available and a
            // minimum of 32 the ratio stays within 0.08 and 0.92; with 50 available, the cap of
            // 0.5 keeps the lower limit from passing the upper one.
            const float least = std::min(0.5f, ImGui::GetStyle().WindowMinSize[axis] / available);
            // Half the gap is taken off so that the pointer holds the middle of the bar.
            const float ratio = std::clamp((mouse - kvn_dock_split_gap * 0.5f) / available, least, 1.0f - least);
            if (ratio != node.ratio) {
                // The rectangles of this frame are already laid out; the new ratio shows from the
                // next layout.
                node.ratio = ratio;
                ImGui::MarkIniSettingsDirty();
            }
        }
    }
    const ImGuiCol colour = active                   ? ImGuiCol_SeparatorActive
                            : ImGui::IsItemHovered() ? ImGuiCol_SeparatorHovered
                                                     : ImGuiCol_Separator;
    ImGui::GetWindowDrawList()->AddRectFilled(min, max, ImGui::GetColorU32(colour));
    ImGui::PopID();
}

void kvn_dock_layer::draw_tab_strip(kvn_dock_space& space, kvn_dock_node& node) {
    const float height = ImGui::GetFrameHeight();
    const ImGuiID root_id = space.tree.root_id();
    std::string shown, dragged_off;
    ImGui::PushID(static_cast<int>(node.id));
    ImGui::SetCursorScreenPos(node.min);
    ImGui::BeginChild("##tab_strip", ImVec2(std::max(1.0f, node.max.x - node.min.x), height), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (ImGui::BeginTabBar("##tabs", ImGuiTabBarFlags_None)) {
        const std::vector<std::string> tabs = node.windows;
        for (const std::string& name : tabs) {
            // Selection is forced just while a choice by the program is pending; otherwise the tab
            // bar would override the user's clicks.
            const bool force = node.select_pending && name == node.selected;
            const bool open = ImGui::BeginTabItem(name.c_str(), nullptr, force ? ImGuiTabItemFlags_SetSelected : 0);
            const float mouse_y = ImGui::GetIO().MousePos.y;
            // The pointer has to leave the strip by more than its own height. With the strip at y
            // = 100 and 20 high, y from 80 to 140 still counts as on it, leaving room for sideways
            // movement.
            if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) &&
                (mouse_y < node.min.y - height || mouse_y > node.min.y + 2.0f * height))
                dragged_off = name;
            if (open) {
                shown = name;
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
    }
    ImGui::EndChild();
    ImGui::PopID();
    // A tab chosen by the program waits until the strip shows it.
    if (node.select_pending) {
        if (shown == node.selected) node.select_pending = false;
    } else if (!shown.empty() && shown != node.selected) {
        // Reached when the user picked another tab. begin_docked reads this name to decide which
        // panel of the leaf is visible.
        node.selected = shown;
        ImGui::MarkIniSettingsDirty();
    }
    if (dragged_off.empty()) return;
    // The panel follows the pointer from here, held by its title bar.
    const ImVec2 grab(40.0f, height * 0.5f);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // At most half the canvas each way, so that it can move about on it.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A node of 900 by 500 on a display of 1200 by 800 floats at 600 by 400.
    const ImVec2 size(std::min(node.max.x - node.min.x, display.x * 0.5f),
                      std::min(node.max.y - node.min.y, display.y * 0.5f));
    // Undocking may remove this leaf from the tree, so what is needed of the node is read
    // beforehand and the node must not be used afterwards.
    float_window(root_id, dragged_off, ImVec2(mouse.x - grab.x, mouse.y - grab.y), size);
    if (ImGuiWindow* window = ImGui::FindWindowByName(dragged_off.c_str())) {
        // The window still carries the flags of its last docked Begin, and ImGui does not move a
        // window marked NoMove.
        window->Flags &= ~ImGuiWindowFlags_NoMove;
        ImGui::StartMouseMovingWindow(window);
        // ImGui keeps a moving window at the pointer minus this offset. Replacing the offset it
        // took from the press makes it agree with the position passed to float_window.
        ImGui::GetCurrentContext()->ActiveIdClickOffset = grab;
    }
}

bool kvn_dock_layer::begin_window(const std::string& name, ImGuiID dock_id, ImGuiWindowFlags flags) {
    // A panel that appears while a modal popup is up (a show load makes panels
    // while the preload bank shows its progress) stays behind it unfocused;
    // asking for the focus there trips the ImGui library's modal ordering.
    if (ImGui::GetTopMostPopupModal()) flags |= ImGuiWindowFlags_NoFocusOnAppearing;
    const kvn_imgui_window_class window_class = next_class_set_ ? next_class_ : kvn_imgui_window_class{};
    // Both requests are used up before the first return, so that a window that does not dock
    // cannot pass them on to the next one.
    next_class_set_ = false;
    const ImGuiID request = next_dock_id_;
    next_dock_id_ = 0;
    kvn_dock_space* space = space_of_node(dock_id);
    // Only windows of the space's class dock into it.
    if (!space || window_class.class_id != space->class_id) return ImGui::Begin(name.c_str(), nullptr, flags);
    // A requested node outside the panel's own space is ignored. The floating entry goes first, so
    // that the panel is not both docked and floating.
    if (request && space_of_node(request) == space) {
        space->floating.erase(name);
        space->tree.dock_window(name, request);
        ImGui::MarkIniSettingsDirty();
    }
    ImGuiID leaf = space->tree.node_of(name);
    if (!leaf && !space->floating.count(name)) {
        // A panel the saved layout does not know joins its home node.
        space->tree.dock_window(name, dock_id);
        leaf = space->tree.node_of(name);
        ImGui::MarkIniSettingsDirty();
    }
    // A leaf of 0 means that the panel is not in the tree and has a floating entry.
    return leaf ? begin_docked(*space, leaf, name, flags) : begin_floating(*space, name, flags);
}

bool kvn_dock_layer::begin_docked(kvn_dock_space& space, ImGuiID leaf, const std::string& name,
                                  ImGuiWindowFlags flags) {
    ImVec2 min, max;
    // The frame height passed here is the height draw_tab_strip gives its strip, so the panel
    // starts right below the tabs.
    space.tree.content_rect(leaf, ImGui::GetFrameHeight(), min, max);
    ImGui::SetNextWindowPos(min, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y), ImGuiCond_Always);
    bool open = ImGui::Begin(name.c_str(), nullptr, flags | dock_docked_window_flags);
    // Begin runs for tabs in the background as well, because ImGui requires the caller's End
    // whatever Begin returned; the false result tells the caller to skip the contents.
    if (space.tree.find(leaf)->selected != name) {
        dock_hide_current_window();
        open = false;
    }
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) space.tree.last_focused_node = leaf;
    return open;
}

bool kvn_dock_layer::begin_floating(kvn_dock_space& space, const std::string& name, ImGuiWindowFlags flags) {
    // Throws when there is no entry, so begin_window has to establish that the panel floats before
    // calling.
    kvn_dock_floating& floating = space.floating.at(name);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    // After its first floating frame the window is where the user moved it.
    if (window && floating.placed) {
        // Before the first floating frame the entry's own position and size count, because the
        // window may still have its docked rectangle.
        if (window->Pos.x != floating.pos.x || window->Pos.y != floating.pos.y || window->Size.x != floating.size.x ||
            window->Size.y != floating.size.y)
            ImGui::MarkIniSettingsDirty();
        floating.pos = window->Pos;
        floating.size = window->Size;
    }
    dock_keep_inside_display(floating);
    floating.placed = true;
    // Setting the position every frame does not undo the user's moves, since they were copied into
    // the entry above; it does enforce the display limits.
    ImGui::SetNextWindowPos(floating.pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(floating.size, ImGuiCond_Always);
    const bool open = ImGui::Begin(name.c_str(), nullptr, flags | dock_floating_window_flags);
    window = ImGui::GetCurrentWindow();
    // A double click on the title bar docks the panel back.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && ImGui::IsWindowHovered() &&
        window->TitleBarRect().Contains(ImGui::GetIO().MousePos))
        dock_back(space.tree.root_id(), name);
    // After dock_back the entry that floating refers to is erased and must not be used. The window
    // finishes this frame as a floating one.
    return open;
}

ImGuiID kvn_dock_layer::window_dock_node(ImGuiID dock_id, const std::string& name) {
    kvn_dock_space* space = space_of_node(dock_id);
    // Gives 0 for a floating panel as well as for an unknown one.
    return space ? space->tree.node_of(name) : 0;
}

void kvn_dock_layer::select_tab(ImGuiID dock_id, const std::string& name) {
    if (kvn_dock_space* space = space_of_node(dock_id)) space->tree.select(name);
}

void kvn_dock_layer::float_window(ImGuiID dock_id, const std::string& name, ImVec2 pos, ImVec2 size) {
    kvn_dock_space* space = space_of_node(dock_id);
    if (!space) return;
    // Read before undocking, after which the tree no longer knows the panel's leaf. A panel that
    // already floats gives 0 here and so returns to the root later.
    const ImGuiID leaf = space->tree.node_of(name);
    space->tree.undock_window(name);
    space->floating[name] = kvn_dock_floating{pos, size, leaf};
    ImGui::MarkIniSettingsDirty();
}

void kvn_dock_layer::dock_back(ImGuiID dock_id, const std::string& name) {
    kvn_dock_space* space = space_of_node(dock_id);
    if (!space) return;
    auto it = space->floating.find(name);
    if (it == space->floating.end()) return;
    // The old leaf may be gone by now, for instance when its last tab was dragged off; the panel
    // then docks at the root.
    const kvn_dock_node* from = space->tree.find(it->second.came_from);
    space->floating.erase(it);
    space->tree.dock_window(name, from ? from->id : space->tree.root_id());
    // Brings the returned panel to the front of the tabs it joins.
    space->tree.select(name);
    ImGui::MarkIniSettingsDirty();
}
