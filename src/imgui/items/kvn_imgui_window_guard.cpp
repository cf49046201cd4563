/*
 * Shares one closing step between the normal path and the std::exception path, undoing in reverse
 * order: the window ends first, then the colour is popped.
 */
#include "imgui/items/kvn_imgui_window_guard.h"

#include <exception>

void imgui_draw_in_window(std::optional<ImVec4> background, const std::function<bool()>& begin,
                          const std::function<void()>& content) {
    if (background) ImGui::PushStyleColor(ImGuiCol_WindowBg, *background);
    const auto close = [&] {
        ImGui::End();
        if (background) ImGui::PopStyleColor();
    };
    try {
        if (begin()) content();
    } catch (const std::exception&) {
        close();
        throw;
    }
    close();
}
