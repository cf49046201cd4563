// A panel group on the real main canvas: the program runs inside the test
// process, a top-layer widget draws the group every frame, the canvas's
// pixels are read back, and xdotool drags a split with the display's
// pointer. The pointer moves, so CTest runs these alone.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <imgui.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

#include "app/kvn_running_program.h"
#include "app/kvn_shared_gl_context.h"
#include "imgui/backend/kvn_imgui_viewport.h"
#include "imgui/docking/kvn_imgui_sizer.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "kvn_dock_test_fixture.h"
#include "support/kvn_test_pixels.h"
#include "widgets/kvn_app_context.h"

namespace {

using kvn_test::pump_until;
using screen_rgba = kvn_test::rgba;

// A panel that fills its window with one colour.
class coloured_panel : public t_kvn_imgui_sizer_member_base {
public:
    coloured_panel(const char* name, ImVec4 colour) : colour_(colour) { set_window_name(name, kvn_wptr<kvn_widget>()); }
    void draw() {
        ImGui::PushStyleColor(ImGuiCol_WindowBg, colour_);
        begin_window(ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        end_window();
        ImGui::PopStyleColor();
    }

private:
    ImVec4 colour_;
};

// Draws the group over (left, top) size x size canvas pixels (its names
// not the program's own panels', which draw too): two tabs over
// a panel below them (0.3 of the height).
class group_widget : public kvn_test::recording_widget {
public:
    static constexpr int left = 100, top = 100, size = 400;

    group_widget() {
        sizer.add_member(output, -1, 0.5f, true);
        sizer.add_member(layers, -1, 0.5f, true);
        sizer.add_member(analyser, ImGuiDir_Down, 0.3f, true);
    }
    void draw() override {
        float x1 = left, y1 = top, x2 = left + size, y2 = top + size;
        rect_to_imgui_screen(x1, y1, x2, y2);
        sizer.build_dock_space(ImVec2(x1, y1), ImVec2(x2 - x1, y2 - y1), 0);
        output.draw();
        layers.draw();
        analyser.draw();
        tab_strip_height = ImGui::GetFrameHeight();
        ++frames;
    }

    kvn_layout_memory memory;
    kvn_imgui_sizer sizer{"screen_group", memory};
    coloured_panel output{"Red Panel", ImVec4(1, 0, 0, 1)};
    coloured_panel layers{"Blue Panel", ImVec4(0, 0, 1, 1)};
    coloured_panel analyser{"Audio Analyzer", ImVec4(0, 1, 0, 1)};
    float tab_strip_height = 0;
    int frames = 0;
};

class DockScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.start());
        canvas_ = program_.canvas;
        group_ = new group_widget;
        kvn_app_context::current().registry()->add_top_layer_widget_ptr(group_);
        ASSERT_TRUE(wait_frames(3)) << "the program draws no frames";
        program_.focus_frame("kvn dock test " + std::to_string(::getpid()));
    }

    void TearDown() override { program_.stop(); }

    static void xdo(const std::string& arguments) { kvn_test::running_program::xdo(arguments); }

    bool wait_frames(int count) {
        const int until = group_->frames + count;
        return pump_until([&] { return group_->frames >= until; }, std::chrono::seconds(10));
    }

    // A pixel the last frame drew, canvas pixels with y down.
    screen_rgba pixel(int x, int y) {
        kvn_shared_gl_context(*canvas_).SetCurrent(*canvas_);
        return kvn_test::read_back_pixel(x, kvn_shell::canvas_height() - 1 - y);
    }

    static bool near(const screen_rgba& got, const screen_rgba& want) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - want[i]) > 8) return false;
        }
        return true;
    }

    void move_pointer_to(int x, int y) {
        const wxPoint screen = canvas_->ClientToScreen(wxPoint(x, y));
        xdo("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
        wait_frames(3);
    }

    kvn_test::running_program program_;
    kvnGLCanvas* canvas_ = nullptr;
    group_widget* group_ = nullptr;
};

const screen_rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
const screen_rgba separator{13, 13, 13, 255};

TEST_F(DockScreen, TheTabStripAndTheSplitAreWhereTheTreePutsThemAndTheSplitFollowsADrag) {
    ASSERT_TRUE(wait_frames(5));
    const int x = group_widget::left + 200;
    // 396 pixels to share: the tabs' node takes 277, then 4 for the split.
    const int split = group_widget::top + 277;
    const int strip = static_cast<int>(group_->tab_strip_height);
    ASSERT_GT(strip, 0);
    EXPECT_PRED2(near, pixel(x, split - 10), red) << "the shown tab's panel above the split";
    EXPECT_PRED2(near, pixel(x, group_widget::top + strip + 2), red) << "right below the tab strip";
    EXPECT_PRED2(near, pixel(x, split + 2), separator) << "the split";
    EXPECT_PRED2(near, pixel(x, split + 10), green) << "the panel below the split";
    // The strip: neither panel's colour, and the first tab differs from
    // the empty rest of the strip.
    const screen_rgba strip_end = pixel(group_widget::left + group_widget::size - 3, group_widget::top + strip / 2);
    const screen_rgba first_tab = pixel(group_widget::left + 12, group_widget::top + strip / 2);
    EXPECT_FALSE(near(first_tab, red) || near(first_tab, green));
    EXPECT_FALSE(near(first_tab, strip_end)) << "no tab drawn at the strip's start";

    // Drag the split up to y 250: (250 - 100 - 2) / 396 of the height.
    move_pointer_to(x, split + 2);
    xdo("mousedown 1");
    wait_frames(3);
    for (int y = split; y >= 250; y -= 9) move_pointer_to(x, y);
    move_pointer_to(x, 250);
    xdo("mouseup 1");
    move_pointer_to(1, 1);
    const int moved = group_widget::top + 148;
    EXPECT_PRED2(near, pixel(x, moved + 2), separator) << "the split moved with the pointer";
    EXPECT_PRED2(near, pixel(x, moved - 10), red);
    EXPECT_PRED2(near, pixel(x, moved + 10), green);
    EXPECT_PRED2(near, pixel(x, split - 10), green) << "the lower panel grew";

    // A click on the second tab shows its panel.
    const ImVec2 second_tab = kvn_dock_test::tab_rect("Blue Panel").GetCenter();
    ASSERT_GT(second_tab.x, group_widget::left);
    move_pointer_to(static_cast<int>(second_tab.x), static_cast<int>(second_tab.y));
    // Held for some frames: ImGui sees the button once a frame.
    xdo("mousedown 1");
    wait_frames(3);
    xdo("mouseup 1");
    wait_frames(4);
    move_pointer_to(1, 1);
    EXPECT_PRED2(near, pixel(x, moved - 10), blue) << "the second tab's panel is shown";
}

}  // namespace
