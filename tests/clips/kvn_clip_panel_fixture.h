// Clip settings panel tests: real clips (held by a widget registry, with a
// registered main frame so that they have their audio routing), fake media
// whose size, length, codecs, audio, info text and reload the test
// chooses, and a headless ImGui context whose frames draw the panel and
// keep the text ImGui logged while drawing.
#pragma once
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_fixture.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_textbutton.h"

namespace kvn_clip_panel_test {

class panel_media : public kvn_test::clip_fake_media {
public:
    panel_media(int w, int h, unsigned frames, float duration) : clip_fake_media(frames, duration) {
        width = w;
        height = h;
    }
    wxString get_info_text(clip_ref /*clip*/) override { return info_text; }
    bool supports_reload() const override { return reloads; }

    wxString info_text;
    bool reloads = false;
};

class clip_panel_test : public kvn_test::clip_test {
protected:
    static constexpr float display_width = 1200.0f;
    static constexpr float display_height = 900.0f;

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        // The routing is made with the clip, only under a main frame.
        frame_scope = std::make_unique<kvn_test::main_frame_scope>();
        imgui = std::make_unique<kvn_test::imgui_test_context>(display_width, display_height);
        clip_test::SetUp();
    }
    void TearDown() override {
        for (auto& made : panel_media_made)
            if (clip && clip->get_media() == made.get()) clip->set_media(nullptr, true);
        clip_test::TearDown();
        panel_media_made.clear();
        imgui.reset();
        frame_scope.reset();
    }

    // A media of that size and length, kept for the test's life.
    panel_media& make_media(int w, int h, unsigned frames, float duration) {
        panel_media_made.push_back(std::make_unique<panel_media>(w, h, frames, duration));
        return *panel_media_made.back();
    }

    // One frame drawing draw() with the pointer at (x, y); answers what
    // ImGui logged of the texts drawn (tabs, buttons, texts, tooltips).
    std::string frame(const std::function<void()>& draw, float x = -1.0f, float y = -1.0f, bool down = false) {
        std::string logged;
        imgui->frame(x, y, down, [&] {
            ImGui::LogToBuffer();
            draw();
            logged = ImGui::GetCurrentContext()->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        return logged;
    }
    std::string panel_frame(kvn_clip& shown, float x = -1.0f, float y = -1.0f, bool down = false) {
        return frame([&] { shown.draw_fx_panel(std::to_string(shown.get_id())); }, x, y, down);
    }
    // A press and release at (x, y), after the pointer came there.
    void click_panel(kvn_clip& shown, float x, float y) {
        panel_frame(shown, x, y, false);
        panel_frame(shown, x, y, true);
        panel_frame(shown, x, y, false);
    }

    // The tab bar "clip_fxpanel" of the last frame, or null.
    static ImGuiTabBar* tab_bar() {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(i)) return bar;
        return nullptr;
    }
    static std::vector<std::string> tab_names() {
        std::vector<std::string> names;
        if (ImGuiTabBar* bar = tab_bar())
            for (const ImGuiTabItem& tab : bar->Tabs) names.emplace_back(bar->GetTabName(&tab));
        return names;
    }
    // The middle of tab i of the last frame.
    static ImVec2 tab_centre(int i) {
        ImGuiTabBar* bar = tab_bar();
        const ImGuiTabItem& tab = bar->Tabs[i];
        return ImVec2(bar->BarRect.Min.x + tab.Offset + tab.Width / 2.0f,
                      (bar->BarRect.Min.y + bar->BarRect.Max.y) / 2.0f);
    }
    void open_tab(kvn_clip& shown, int i) {
        panel_frame(shown);
        const ImVec2 at = tab_centre(i);
        click_panel(shown, at.x, at.y);
        panel_frame(shown);
    }

    std::unique_ptr<kvn_test::main_frame_scope> frame_scope;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
    std::vector<std::unique_ptr<panel_media>> panel_media_made;
};

// The texts of the clip's media information holders.
inline std::vector<std::string> info_lines(const kvn_clip& clip) {
    std::vector<std::string> lines;
    for (const auto& holder : clip.get_media_info_lines())
        lines.emplace_back(holder ? holder->get_text().utf8_string() : std::string("<gone>"));
    return lines;
}

}  // namespace kvn_clip_panel_test
