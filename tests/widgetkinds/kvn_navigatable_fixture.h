// Pieces of the navigable area tests: a GL window registered as the main
// canvas in a frame that is the main frame (the cursor, the DPI scale, the
// pointer for the hover time), a fresh home and a settings store of the test's
// own in the context's slot (areas read and write their settings there), an Alt key the
// test holds down, an undo history of its own, an owner that records
// notifications, and an ImGui context whose frames the test runs.
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_navigator_fixture.h"
#include "support/kvn_fake_alt_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/kvn_draggeablearea_navigatable.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_widget_drawing_fixture.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_test {

// An area whose screen rectangle a test places as a draw would.
class open_navigatable : public kvn_draggeablearea_navigatable {
public:
    using kvn_draggeablearea_navigatable::kvn_draggeablearea_navigatable;
    void place(const kvn_rect& rect) { screen_rect = rect; }
};

inline constexpr int navigatable_canvas_width = 340;  // 20 pixels a layout unit
inline constexpr int navigatable_canvas_height = 240;

class navigatable_test : public widget_drawing_test<navigatable_canvas_width, navigatable_canvas_height> {
protected:
    void SetUp() override {
        widget_drawing_test::SetUp();
        if (HasFatalFailure()) return;
        config.emplace();
        config_installed.emplace(**config);
        alt_installed.emplace(alt);
        owner = std::make_unique<listening_owner>();
        kvn_draggeablearea_navigatable::set_dialog_width_fraction(
            kvn_draggeablearea_navigatable::default_dialog_width_fraction);
    }
    void TearDown() override {
        areas.clear();
        owner.reset();
        alt_installed.reset();
        config_installed.reset();
        config.reset();
        kvn_draggeablearea_navigatable::set_dialog_width_fraction(
            kvn_draggeablearea_navigatable::default_dialog_width_fraction);
        widget_drawing_test::TearDown();
    }

    // A new area with a box (0, 0, 2, 1) placed over pixels 100..300 x
    // 50..150, notifying the owner under index 7.
    open_navigatable& make_area(const wxString& name = wxS("Mapping View")) {
        areas.push_back(std::make_unique<open_navigatable>(name));
        open_navigatable& area = *areas.back();
        area.set_bbox(kvn_rect(0.0f, 0.0f, 2.0f, 1.0f));
        area.place(kvn_rect(100.0f, 50.0f, 300.0f, 150.0f));
        area.set_target(owner->self(), 7);
        return area;
    }

    // One ImGui frame with the pointer at (x, y) (ImGui pixels, y down) and
    // the left button as given, around draw; GL drawing starts afresh.
    void imgui_frame(float x, float y, bool left_down, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = left_down;
        ImGui::NewFrame();
        prepare_frame();
        reset_screen_rects();
        draw();
        ImGui::Render();
    }

    // The ImGui window of that name took part in the last frame.
    static bool window_shown(const std::string& name) {
        const ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        return window && window->Active;
    }

    temp_home home;
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_fake_alt_key alt;
    std::optional<kvn_scoped_install<kvn_alt_key_reader>> alt_installed;
    std::optional<scratch_config> config;
    std::optional<kvn_scoped_install<kvn_config>> config_installed;
    imgui_test_context imgui{static_cast<float>(navigatable_canvas_width),
                             static_cast<float>(navigatable_canvas_height)};
    std::unique_ptr<listening_owner> owner;
    std::vector<std::unique_ptr<open_navigatable>> areas;
};

}  // namespace kvn_test
