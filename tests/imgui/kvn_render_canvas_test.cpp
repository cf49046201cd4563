// The Live Editor's canvas driven through headless ImGui frames (scripted
// pointer, buttons and wheel; no GL): where a fresh canvas starts, zooming
// with the wheel about the pointer, the double click's eased zoom toggle,
// panning with the right button, and how the world's edges hold the view,
// the pointer and boxes.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <utility>

#include "imgui/backend/kvn_render_canvas.h"
#include "kvn_imgui_test_context.h"

namespace {

using canvas_point = std::pair<float, float>;

// The canvas's window on the display, and the canvas size of most tests.
const ImVec2 render_canvas_window_pos(50.0f, 40.0f);
const ImVec2 render_canvas_size(600.0f, 400.0f);

class RenderCanvas : public ::testing::Test {
protected:
    RenderCanvas() { imgui_.build_fonts(); }

    // One frame: the pointer at (x, y) on the display with the buttons and
    // the wheel as given; the canvas fills a window without padding.
    bool frame(float x, float y, bool left = false, bool right = false, float wheel = 0.0f) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = left;
        io.MouseDown[1] = right;
        io.MouseWheel = wheel;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(render_canvas_window_pos);
        ImGui::SetNextWindowSize(size_);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin("canvas", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoScrollWithMouse);
        ImGui::PopStyleVar();
        const bool result = canvas_.frame(render_canvas_window_pos.x, render_canvas_window_pos.y, size_.x, size_.y);
        ImGui::End();
        ImGui::Render();
        return result;
    }
    // The display point of a canvas point.
    ImVec2 on_screen(float cx, float cy) const {
        const auto [ox, oy] = canvas_.get_offset();
        const auto [zx, zy] = canvas_.get_zoom_pair();
        return ImVec2(render_canvas_window_pos.x + ox + cx * zx, render_canvas_window_pos.y + oy + cy * zy);
    }
    // A double click of the left button at (x, y), the window hovered first.
    void double_click(float x, float y) {
        frame(x, y);
        frame(x, y, true);
        frame(x, y);
        frame(x, y, true);
    }
    // Frames with the button up until the eased move ends; how many ran.
    int frames_until_still(float x, float y) {
        int count = 0;
        while (canvas_.is_animating() && count < 100) {
            frame(x, y);
            ++count;
        }
        return count;
    }

    kvn_test::imgui_context imgui_{1000.0f, 800.0f};
    ImVec2 size_ = render_canvas_size;
    kvn_render_canvas canvas_;
};

TEST_F(RenderCanvas, AFreshCanvasHasItsOriginAt300AndItsZoomAt1) {
    EXPECT_EQ(canvas_.get_offset(), canvas_point(300.0f, 300.0f));
    EXPECT_EQ(canvas_.get_zoom_pair(), canvas_point(1.0f, 1.0f));
    EXPECT_FALSE(frame(0.0f, 0.0f));
    EXPECT_EQ(canvas_.get_offset(), canvas_point(300.0f, 300.0f)) << "no input, no clamp";
    EXPECT_FLOAT_EQ(canvas_.min_zoom(), 400.0f / 2400.0f - 0.01f);
}

TEST_F(RenderCanvas, TheSmallestZoomOfATinyCanvasIsAHundredth) {
    kvn_render_canvas unsized;
    EXPECT_FLOAT_EQ(unsized.min_zoom(), 0.01f) << "no size yet";
    size_ = ImVec2(10.0f, 10.0f);
    frame(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(canvas_.min_zoom(), 0.01f);
    // Zooming all the way out stays finite.
    for (int i = 0; i < 80; ++i) frame(55.0f, 45.0f, false, false, -1.0f);
    EXPECT_FLOAT_EQ(canvas_.get_zoom(), 0.01f);
    const auto [ox, oy] = canvas_.get_offset();
    EXPECT_TRUE(std::isfinite(ox) && std::isfinite(oy));
}

TEST_F(RenderCanvas, TheWheelZoomsAboutThePointerBetweenTheSmallestAndLargestZoom) {
    const ImVec2 middle(render_canvas_window_pos.x + 300.0f, render_canvas_window_pos.y + 200.0f);
    frame(middle.x, middle.y);
    for (int notch = 0; notch < 4; ++notch) frame(middle.x, middle.y, false, false, 1.0f);
    EXPECT_NEAR(canvas_.get_zoom(), 1.4641f, 1e-4f);
    frame(middle.x, middle.y, false, false, 1.0f);
    EXPECT_EQ(canvas_.get_zoom_pair(), canvas_point(1.5f, 1.5f)) << "1.1^5 is held at 1.5";

    // Down again about another point: the canvas point under the pointer
    // stays there while the world is larger than the canvas.
    const ImVec2 pointer(render_canvas_window_pos.x + 420.0f, render_canvas_window_pos.y + 130.0f);
    frame(pointer.x, pointer.y);
    const auto [before_x, before_y] = canvas_.mouse_to_canvas();
    for (int notch = 0; notch < 3; ++notch) {
        frame(pointer.x, pointer.y, false, false, -1.0f);
        const auto [x, y] = canvas_.mouse_to_canvas();
        EXPECT_NEAR(x, before_x, 1e-2f) << "notch " << notch;
        EXPECT_NEAR(y, before_y, 1e-2f) << "notch " << notch;
    }
    for (int notch = 0; notch < 40; ++notch) frame(pointer.x, pointer.y, false, false, -1.0f);
    EXPECT_FLOAT_EQ(canvas_.get_zoom(), 400.0f / 2400.0f - 0.01f);
    EXPECT_EQ(canvas_.get_offset(), canvas_point(300.0f, 200.0f)) << "the whole world fits: its origin is centred";
}

// A slow frame gathers several notches into one wheel value: each notch
// still zooms by its step, about the same pointer.
TEST_F(RenderCanvas, NotchesThatOneFrameGathersEachZoomByTheirStep) {
    const ImVec2 pointer(render_canvas_window_pos.x + 420.0f, render_canvas_window_pos.y + 130.0f);
    frame(pointer.x, pointer.y);
    const auto [before_x, before_y] = canvas_.mouse_to_canvas();
    frame(pointer.x, pointer.y, false, false, 3.0f);
    EXPECT_NEAR(canvas_.get_zoom(), 1.331f, 1e-4f);
    frame(pointer.x, pointer.y, false, false, -2.0f);
    EXPECT_NEAR(canvas_.get_zoom(), 1.1f, 1e-4f);
    const auto [x, y] = canvas_.mouse_to_canvas();
    EXPECT_NEAR(x, before_x, 1e-2f);
    EXPECT_NEAR(y, before_y, 1e-2f);
    frame(pointer.x, pointer.y, false, false, 5.0f);
    EXPECT_EQ(canvas_.get_zoom_pair(), canvas_point(1.5f, 1.5f)) << "held at the largest zoom";
}

TEST_F(RenderCanvas, ADoubleClickEasesToHalfZoomAndBackInTenFramesEach) {
    // The canvas origin, where the first double click lands.
    const ImVec2 origin = on_screen(0.0f, 0.0f);
    double_click(origin.x, origin.y);
    ASSERT_TRUE(canvas_.is_animating());
    EXPECT_EQ(canvas_.get_zoom(), 1.0f) << "the move starts with the next frame";
    EXPECT_EQ(frames_until_still(origin.x, origin.y), 10);
    EXPECT_EQ(canvas_.get_zoom_pair(), canvas_point(0.5f, 0.5f));
    EXPECT_EQ(canvas_.get_offset(), canvas_point(300.0f, 200.0f)) << "the clicked point in the middle";

    // Back at a point right of and above the origin.
    const ImVec2 point = on_screen(200.0f, -100.0f);
    double_click(point.x, point.y);
    EXPECT_EQ(frames_until_still(point.x, point.y), 10);
    EXPECT_EQ(canvas_.get_zoom_pair(), canvas_point(1.0f, 1.0f));
    EXPECT_EQ(canvas_.get_offset(), canvas_point(300.0f - 200.0f, 200.0f + 100.0f));
}

TEST_F(RenderCanvas, TheLeftButtonPansWithThePointerAndTheRightButtonKeepsPanning) {
    const float x = render_canvas_window_pos.x + 200.0f;
    const float y = render_canvas_window_pos.y + 200.0f;
    frame(x, y);
    EXPECT_TRUE(frame(x, y, true)) << "pressed on the canvas: panning";
    EXPECT_TRUE(frame(x + 30.0f, y - 20.0f, true));
    EXPECT_EQ(canvas_.get_offset(), canvas_point(330.0f, 280.0f));
    EXPECT_FALSE(frame(x + 30.0f, y - 20.0f));

    // The right button adds its distance from the press every frame.
    frame(x, y, false, true);
    frame(x + 20.0f, y, false, true);
    EXPECT_EQ(canvas_.get_offset(), canvas_point(350.0f, 280.0f));
    frame(x + 20.0f, y, false, true);
    frame(x + 20.0f, y, false, true);
    EXPECT_EQ(canvas_.get_offset(), canvas_point(390.0f, 280.0f));
    frame(x + 20.0f, y);
    EXPECT_EQ(canvas_.get_offset(), canvas_point(390.0f, 280.0f)) << "released: it stops";
}

TEST_F(RenderCanvas, TheOffsetKeepsTheWorldsEdgesAtTheCanvasEdgesOrCentresASmallWorld) {
    frame(0.0f, 0.0f);
    struct offset_case {
        canvas_point given;
        canvas_point held;
    };
    for (const offset_case& c : {offset_case{{2000.0f, 300.0f}, {1200.0f, 300.0f}},
                                 offset_case{{-2000.0f, -5000.0f}, {600.0f - 1200.0f, 400.0f - 1200.0f}},
                                 offset_case{{-600.0f, 1200.0f}, {-600.0f, 1200.0f}}}) {
        auto [x, y] = c.given;
        canvas_.clamp_offset(x, y);
        EXPECT_EQ(canvas_point(x, y), c.held) << c.given.first << ", " << c.given.second;
    }
    canvas_.set_offset(5000.0f, -5000.0f);
    EXPECT_EQ(canvas_.get_offset(), canvas_point(1200.0f, 400.0f - 1200.0f));

    // A canvas wider than the world: that axis is centred.
    size_ = ImVec2(3000.0f, 400.0f);
    frame(0.0f, 0.0f);
    canvas_.set_offset(10.0f, 20.0f);
    EXPECT_EQ(canvas_.get_offset(), canvas_point(1500.0f, 20.0f));
}

TEST_F(RenderCanvas, ThePointerAndBoxesStayInsideTheWorld) {
    frame(0.0f, 0.0f);
    ImGui::GetIO().MousePos = ImVec2(-90000.0f, 90000.0f);
    EXPECT_EQ(canvas_.mouse_to_canvas(), canvas_point(-1200.0f, 1200.0f));
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    EXPECT_EQ(canvas_.mouse_to_canvas(), canvas_point(0.0f, 0.0f)) << "no pointer";
    EXPECT_EQ(canvas_.screen_to_canvas(350.0f, 250.0f), canvas_point(50.0f, -50.0f));

    struct box_case {
        canvas_point given;
        canvas_point held;
    };
    for (const box_case& c :
         {box_case{{1000.0f, -1300.0f}, {900.0f, -1200.0f}}, box_case{{-1250.0f, 1150.0f}, {-1200.0f, 900.0f}},
          box_case{{-40.0f, 60.0f}, {-40.0f, 60.0f}}}) {
        auto [x, y] = c.given;
        canvas_.clamp_box(x, y, 300.0f, 300.0f);
        EXPECT_EQ(canvas_point(x, y), c.held) << c.given.first << ", " << c.given.second;
    }
}

}  // namespace
