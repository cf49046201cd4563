#include "imgui/backend/kvn_imgui_binding.h"

#include <map>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>

#include "widgets/kvn_widget.h"

namespace {

// ImGui window name -> the widget drawing in it. A name bound again is
// replaced; a widget that dies leaves an empty reference behind.
std::map<std::string, kvn_wptr<kvn_widget>>& imgui_window_widgets() {
    static std::map<std::string, kvn_wptr<kvn_widget>> bindings;
    return bindings;
}

// Widget (by address, compared only, never followed) -> the name last bound
// to it. Not kept in step with the name map: rebinding a widget leaves its
// old name there.
std::map<const kvn_widget*, std::string>& imgui_widget_windows() {
    static std::map<const kvn_widget*, std::string> bindings;
    return bindings;
}

bool takes_mouse_at(const ImGuiWindow& window, const ImVec2& mouse) {
    // Every window lies in the one viewport, the one under the mouse.
    return window.Active && !window.Hidden && !(window.Flags & ImGuiWindowFlags_NoMouseInputs) &&
           window.OuterRectClipped.Contains(mouse);
}

}  // namespace

void imgui_bind_window(const std::string& window_name, const kvn_widget& widget) {
    // Taking the reference first: a widget without an owner throws here and
    // leaves both maps as they were.
    kvn_wptr<kvn_widget> reference(const_cast<kvn_widget*>(&widget));
    imgui_window_widgets()[window_name] = std::move(reference);
    imgui_widget_windows()[&widget] = window_name;
}

void imgui_bind_current_window(const kvn_widget& widget) {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context || !context->CurrentWindow) return;
    imgui_bind_window(context->CurrentWindow->Name, widget);
}

void imgui_unbind_widget(const kvn_widget& widget) {
    auto& widget_windows = imgui_widget_windows();
    const auto found = widget_windows.find(&widget);
    if (found == widget_windows.end()) {
        imgui_window_widgets().erase(std::string());
        return;
    }
    imgui_window_widgets().erase(found->second);
    widget_windows.erase(found);
}

void imgui_unbind_window(const std::string& window_name) { imgui_window_widgets().erase(window_name); }

void imgui_prune_window_bindings() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) return;
    std::set<std::string, std::less<>> known;
    for (const ImGuiWindow* window : context->Windows) known.emplace(window->Name);
    auto& bindings = imgui_window_widgets();
    std::erase_if(bindings, [&](const auto& entry) { return !known.contains(entry.first); });
}

kvn_wptr<kvn_widget> imgui_widget_under_mouse() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) return {};
    if (context->HoveredWindow) return imgui_window_widget(*context->HoveredWindow);
    const ImVec2 mouse = context->IO.MousePos;
    for (int i = context->Windows.Size - 1; i >= 0; --i) {
        const ImGuiWindow& window = *context->Windows[i];
        if (takes_mouse_at(window, mouse)) return imgui_window_widget(window);
    }
    return {};
}

kvn_wptr<kvn_widget> imgui_window_widget(const ImGuiWindow& window) {
    const auto& bindings = imgui_window_widgets();
    const auto found = bindings.find(window.Name);
    if (found == bindings.end()) return {};
    return found->second;
}
