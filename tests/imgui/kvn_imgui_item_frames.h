// Headless frames for the program's own ImGui items: one window filling the
// display from the origin, a fake mouse and clock, no GL. The vertices an
// item adds to the window's draw list are read back for checks; anti-aliasing
// is off so that shapes keep their exact corners and dashes one quad each.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "imgui/kvn_imgui_test_context.h"

namespace kvn_test {

class imgui_item_frames {
public:
    static constexpr float width = 400.0f;
    static constexpr float height = 300.0f;

    imgui_item_frames() {
        context_.build_fonts();
        ImGuiStyle& style = ImGui::GetStyle();
        style.AntiAliasedLines = false;
        style.AntiAliasedFill = false;
        // The window exists from here on, so the mouse can hover it.
        frame([] {});
    }

    // One frame: draw() runs inside the window, with the mouse at pos and
    // its left button down or up.
    void frame(const std::function<void()>& draw, ImVec2 mouse = ImVec2(-1.0f, -1.0f), bool button_down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = button_down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(width, height));
        ImGui::Begin("items", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
    }

    // The vertices that call adds to the current window's draw list.
    static std::vector<ImDrawVert> vertices_of(const std::function<void()>& call) {
        const ImDrawList* list = ImGui::GetWindowDrawList();
        const int first = list->VtxBuffer.Size;
        call();
        return {list->VtxBuffer.Data + first, list->VtxBuffer.Data + list->VtxBuffer.Size};
    }

private:
    imgui_context context_{width, height};
};

inline std::vector<ImDrawVert> vertices_in(const std::vector<ImDrawVert>& vertices, ImU32 colour) {
    std::vector<ImDrawVert> result;
    std::copy_if(vertices.begin(), vertices.end(), std::back_inserter(result),
                 [colour](const ImDrawVert& v) { return v.col == colour; });
    return result;
}

// The smallest rectangle holding the vertices (empty vertices: inverted).
inline ImRect bounds_of(const std::vector<ImDrawVert>& vertices) {
    ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (const ImDrawVert& v : vertices) r.Add(v.pos);
    return r;
}

}  // namespace kvn_test
