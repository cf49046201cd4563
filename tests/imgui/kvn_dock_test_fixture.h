// Panel groups in a headless ImGui context: plain member records named like
// the program's panels, drawn frame by frame without GL.
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imgui/docking/kvn_dock_layer.h"
#include "imgui/docking/kvn_imgui_sizer.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "imgui/kvn_imgui_test_context.h"

namespace kvn_dock_test {

struct member_spec {
    std::string name;
    int direction;
    float ratio;
};

struct group_spec {
    std::string sizer;
    std::vector<member_spec> members;
};

// The four groups of the program, with their members in the order the
// program adds them.
inline const group_spec right_panels{
    "right_panels", {{"Output", -1, 0.5f}, {"Layers", -1, 0.5f}, {"Files", -1, 0.5f}, {"Tracks", -1, 0.5f}}};
inline const group_spec live_editor{"live_linksunten", {{"Live Editor", -1, 0.7f}, {"Audio Analyzer", 2, 0.2f}}};
inline const group_spec preload_bank{"preload_panels", {{"Preloads", -1, 0.5f}, {"Trigger", 3, 0.2f}}};
inline const group_spec playlist{"panel_container",
                                 {{"Panel", 3, 0.35f}, {"Playlist", -1, 0.5f}, {"Playlist 2", -1, 0.5f}}};

class member : public t_kvn_imgui_sizer_member_base {
public:
    explicit member(const std::string& name) { set_window_name(name, kvn_wptr<kvn_widget>()); }
    void draw() {
        drawn = begin_window(ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        end_window();
    }
    bool drawn = false;
};

class group {
public:
    // The groups of one canvas share memory, which outlives them.
    group(const group_spec& spec, kvn_layout_memory& memory) : sizer(spec.sizer, memory) {
        for (const member_spec& m : spec.members) {
            members.push_back(std::make_unique<member>(m.name));
            sizer.add_member(*members.back(), m.direction, m.ratio, true);
        }
    }
    void draw(ImVec2 pos, ImVec2 size) {
        sizer.build_dock_space(pos, size, 0);
        for (auto& m : members) m->draw();
    }
    member& operator[](const std::string& name) {
        for (auto& m : members) {
            if (m->imgui_window_name() == name) return *m;
        }
        throw std::out_of_range(name);
    }
    ImGuiID dock_id() const { return members.empty() ? 0 : members.front()->dock_id; }

    kvn_imgui_sizer sizer;
    std::vector<std::unique_ptr<member>> members;
};

// One ImGui context with a frame runner and the mouse.
class frames {
public:
    frames() : context_(1280.0f, 800.0f) {
        context_.build_fonts();
        kvn_dock_layer::current();
    }
    void run(const std::function<void()>& draw, int count = 1) {
        for (int i = 0; i < count; ++i) {
            ImGui::NewFrame();
            draw();
            ImGui::Render();
        }
    }
    static void mouse(ImVec2 pos, bool down) {
        ImGui::GetIO().MousePos = pos;
        ImGui::GetIO().MouseDown[0] = down;
    }
    static ImGuiWindow* window(const std::string& name) { return ImGui::FindWindowByName(name.c_str()); }
    static bool focused(const std::string& name) {
        const ImGuiWindow* nav = ImGui::GetCurrentContext()->NavWindow;
        return nav && nav->RootWindow && name == nav->RootWindow->Name;
    }

private:
    kvn_test::imgui_context context_;
};

// The screen rectangle of a tab in any tab strip of the last frame; a zero
// rectangle when none showed a tab of that name.
inline ImRect tab_rect(const std::string& name) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
        ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
        if (!bar || bar->CurrFrameVisible != g.FrameCount) continue;
        for (const ImGuiTabItem& tab : bar->Tabs) {
            if (tab.LastFrameVisible == g.FrameCount && name == bar->GetTabName(&tab)) {
                const float x = bar->BarRect.Min.x + tab.Offset;
                return ImRect(x, bar->BarRect.Min.y, x + tab.Width, bar->BarRect.Max.y);
            }
        }
    }
    return ImRect();
}

}  // namespace kvn_dock_test
