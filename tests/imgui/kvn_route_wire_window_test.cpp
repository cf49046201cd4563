// The route's "Wire" window drawn under Xvfb: the formula field turns red
// while its text does not compile, and closing the window clears the "Show
// Wire" flags of both ends.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "kvn_imgui_gl_fixture.h"
#include "widgetkinds/routes/kvn_expression_route.h"
#include "widgets/kvn_fake_route_services.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::rgba;

constexpr int wire_canvas_width = 600;
constexpr int wire_canvas_height = 400;

// A widget whose last screen rectangle the test sets.
struct placed_widget : kvn_test::probe_widget {
    void place(float x1, float y1, float x2, float y2) { screen_rect = kvn_rect(x1, y1, x2, y2); }
};

class RouteWireWindow : public kvn_test::imgui_gl_test {
protected:
    RouteWireWindow() : imgui_gl_test(wire_canvas_width, wire_canvas_height) {}
    void SetUp() override {
        imgui_gl_test::SetUp();
        frame_ = std::make_unique<kvn_test::main_frame_scope>();  // the DPI scale
        services_ = std::make_unique<kvn_test::fake_route_services>();
    }
    void TearDown() override {
        services_.reset();
        frame_.reset();
        imgui_gl_test::TearDown();
    }

    // Draws the formula field's editor in a black window at the top left
    // and counts the pixels of the red frame down the field's left padding.
    int red_field_pixels(kvn_expression_route& route) {
        frame_over(rgba{0, 0, 0, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(300.0f, 200.0f));
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
            ImGui::Begin("editor", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            route.draw_expression_editor(4.0f, 180.0f);
            ImGui::End();
            ImGui::PopStyleColor();
        });
        int red = 0;
        for (int y = 0; y < 200; ++y) {
            const rgba seen = pixel_at(static_cast<int>(ImGui::GetStyle().WindowPadding.x) + 4, y);
            // (0.3, 0, 0) at 0.3 opacity over black: about (23, 0, 0).
            if (seen[0] >= 18 && seen[0] <= 28 && seen[1] <= 4 && seen[2] <= 4) ++red;
        }
        return red;
    }

    std::unique_ptr<kvn_test::main_frame_scope> frame_;
    std::unique_ptr<kvn_test::fake_route_services> services_;
};

TEST_F(RouteWireWindow, FormulaFieldIsRedOnlyWhileItsTextDoesNotCompile) {
    placed_widget source, target;
    source.store_w(target.self());
    auto& route = dynamic_cast<kvn_expression_route&>(*source.get_outgoing_routes().front());
    EXPECT_EQ(red_field_pixels(route), 0);
    route.edit("0.2 + 0.6 *");
    ASSERT_FALSE(route.is_expression_valid());
    EXPECT_GT(red_field_pixels(route), 6) << "the field's frame is red";
    route.edit("0.2 + 0.6 * x");
    EXPECT_EQ(red_field_pixels(route), 0);
}

TEST_F(RouteWireWindow, ClosingTheWindowClearsBothShowWireFlags) {
    placed_widget source, target;
    source.place(10.0f, 10.0f, 40.0f, 30.0f);
    target.place(500.0f, 10.0f, 540.0f, 30.0f);
    source.store_w(target.self());
    auto& route = dynamic_cast<kvn_expression_route&>(*source.get_outgoing_routes().front());
    const std::string title = "Wire##Wirewindow" + std::to_string(route.get_id());
    const auto draw = [&] { route.draw(); };

    frame_over(rgba{0, 0, 0, 255}, draw);
    EXPECT_EQ(ImGui::FindWindowByName(title.c_str()), nullptr) << "no wire shown: no window";
    source.set_wire_shown(true);
    services_->live_editor = false;
    frame_over(rgba{0, 0, 0, 255}, draw);
    EXPECT_EQ(ImGui::FindWindowByName(title.c_str()), nullptr) << "only on the live editor's tab";
    services_->live_editor = true;
    frame_over(rgba{0, 0, 0, 255}, draw);
    const ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
    ASSERT_NE(window, nullptr);
    target.set_wire_shown(true);

    // The title bar's close button, pressed and released.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float font = ImGui::GetFontSize();
    const ImVec2 close(window->Pos.x + window->Size.x - style.FramePadding.x - font / 2.0f,
                       window->Pos.y + style.FramePadding.y + font / 2.0f);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = close;
    frame_over(rgba{0, 0, 0, 255}, draw);
    io.MouseDown[0] = true;
    frame_over(rgba{0, 0, 0, 255}, draw);
    io.MouseDown[0] = false;
    frame_over(rgba{0, 0, 0, 255}, draw);
    EXPECT_FALSE(source.is_wire_shown());
    EXPECT_FALSE(target.is_wire_shown());
}

}  // namespace
