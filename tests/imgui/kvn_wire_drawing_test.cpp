// What wires and colours draw: the wire's control points,
// the route handle's three fillings (drawn under Xvfb and read back) and a
// colour dropped on the colour editor's palette.
#include <gtest/gtest.h>

#include <imgui.h>

#include <array>

#include "imgui/items/kvn_imgui_wire_curve.h"
#include "imgui/items/kvn_imgui_wire_handle.h"
#include "imgui/values/kvn_imgui_color_edit.h"
#include "kvn_imgui_gl_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::near_colour;
using kvn_test::rgba;

// All three cases put the ends 200 units apart, yet the pull differs: 50 when the end lies to the
// right, 110 when it lies to the left, 30 when it is straight below. The first control point is
// the start minus the pull and the second is the end plus it, so 300 to 100 gives 190 and 210.
// Each control point keeps the height of its own end.
TEST(WireCurve, ControlPointsBowLeftOfTheStartAndRightOfTheEnd) {
    struct control_case {
        ImVec2 p1, p2, c1, c2;
    };
    for (const control_case& c : {
             control_case{{100, 50}, {300, 50}, {50, 50}, {350, 50}},
             control_case{{300, 50}, {100, 50}, {190, 50}, {210, 50}},
             control_case{{100, 50}, {100, 250}, {70, 50}, {130, 250}},
         }) {
        const auto controls = wire_curve_controls(c.p1, c.p2);
        EXPECT_FLOAT_EQ(controls[0].x, c.c1.x);
        EXPECT_FLOAT_EQ(controls[0].y, c.c1.y);
        EXPECT_FLOAT_EQ(controls[1].x, c.c2.x);
        EXPECT_FLOAT_EQ(controls[1].y, c.c2.y);
    }
}

// Each pair is the first and last step of the filled arc, with 12 steps to a full turn. The half
// discs span six steps, and state 3 ends at 15 rather than wrapping to 3, so the last step stays
// above the first. States 0 and 1 get the same full turn.
TEST(WireHandle, StateChoosesTheFilledArc) {
    EXPECT_EQ(kvn_imgui_wire_handle_steps(2), (std::array<int, 2>{3, 9}));
    EXPECT_EQ(kvn_imgui_wire_handle_steps(3), (std::array<int, 2>{9, 15}));
    EXPECT_EQ(kvn_imgui_wire_handle_steps(1), (std::array<int, 2>{0, 12}));
    EXPECT_EQ(kvn_imgui_wire_handle_steps(0), (std::array<int, 2>{0, 12}));
}

constexpr int handle_canvas = 40;
constexpr float handle_x = 20.0f;
constexpr float handle_y = 20.0f;

class WireHandlePixels : public kvn_test::imgui_gl_test {
protected:
    WireHandlePixels() : imgui_gl_test(handle_canvas, handle_canvas) {}
    // The base brings up GL and ImGui before the frame scope is made, and TearDown releases the
    // two in the opposite order.
    void SetUp() override {
        imgui_gl_test::SetUp();
        frame_ = std::make_unique<kvn_test::main_frame_scope>();  // the DPI scale
    }
    void TearDown() override {
        frame_.reset();
        imgui_gl_test::TearDown();
    }
    std::unique_ptr<kvn_test::main_frame_scope> frame_;

    // The window starts at the origin and covers the whole canvas, so the handle's position is
    // also its pixel position. The black background has to be pushed before Begin, which draws it,
    // and popped after End to keep the style stack balanced. No decoration and no saved settings
    // keep other drawing and remembered positions out of the read-back.
    void draw_handle(int state) {
        frame_over(rgba{0, 0, 0, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(handle_canvas, handle_canvas));
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
            ImGui::Begin("handle", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            kvn_imgui_wire_handle(ImVec2(handle_x, handle_y), {1.0f, 1.0f, 1.0f, 1.0f}, state);
            ImGui::End();
            ImGui::PopStyleColor();
        });
    }
};

TEST_F(WireHandlePixels, HalfDiscsForOneSidedRoutesAndAFullDiscForBoth) {
    const rgba white{255, 255, 255, 255};
    const rgba black{0, 0, 0, 255};
    struct fill_case {
        int state;
        bool left;
        bool right;
    };
    // Two pixels inside the radius of 4 on either side: only the filling
    // reaches them, the outline runs at the radius.
    for (const fill_case& c : {fill_case{2, true, false}, fill_case{3, false, true}, fill_case{1, true, true}}) {
        SCOPED_TRACE(c.state);
        draw_handle(c.state);
        // Column 18 covers 18 to 19 and column 21 covers 21 to 22, so both pixel centres lie 1.5
        // from the handle's centre at 20. That is why the offsets are -2 and +1 and not a matching
        // pair.
        EXPECT_TRUE(
            near_colour(pixel_at(static_cast<int>(handle_x) - 2, static_cast<int>(handle_y)), c.left ? white : black));
        EXPECT_TRUE(
            near_colour(pixel_at(static_cast<int>(handle_x) + 1, static_cast<int>(handle_y)), c.right ? white : black));
        // The outline is the full circle whatever the state.
        EXPECT_GT(pixel_at(static_cast<int>(handle_x) + 4, static_cast<int>(handle_y))[0], 60);
        // The bar of 60 is far below white because the line may cover only part of the pixel at
        // columns 16 and 24.
        EXPECT_GT(pixel_at(static_cast<int>(handle_x) - 4, static_cast<int>(handle_y))[0], 60);
    }
}

TEST(ColourEditPalette, ADroppedColourFillsTheSlotAndClickingItChoosesIt) {
    ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
    kvn_test::main_frame_scope frame;  // the DPI scale
    kvn_test::imgui_test_context imgui(600.0f, 600.0f);
    wxString label = "cell";
    kvn_color colour{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<kvn_color, 12> palette{};
    const float dropped[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    bool changed = false;
    ImVec2 source_centre, palette_3;
    const auto draw = [&] {
        // Every frame overwrites this flag, so the expectations below see the result of the last
        // frame only.
        changed = kvn_imgui_color_edit(label, colour, palette);
        // Palette slot 3 stands one step right of and four steps above slot
        // 11, the last item before the cursor.
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImVec2 after = ImGui::GetCursorScreenPos();
        const float row = ImGui::GetFrameHeight() + style.ItemSpacing.y;
        // Stepping back one row from the cursor gives the top of the last item. Taking off 100,
        // four steps of 25, and adding half a frame height then lands on the middle of the slot.
        palette_3 = ImVec2(style.WindowPadding.x + 162.0f + 25.0f + 10.0f,
                           after.y - row - 100.0f + ImGui::GetFrameHeight() / 2.0f);
        ImGui::Button("source", ImVec2(60.0f, 20.0f));
        // ImGui's item queries and BeginDragDropSource refer to the last submitted item, so
        // nothing may be submitted between the button and these calls.
        const ImVec2 min = ImGui::GetItemRectMin();
        source_centre = ImVec2(min.x + 30.0f, min.y + 10.0f);
        if (ImGui::BeginDragDropSource()) {
            // The payload is four floats under ImGui's standard colour type, and its size is part
            // of what a target can check. ImGui copies the data, and EndDragDropSource may be
            // called only when the begin call returned true.
            ImGui::SetDragDropPayload(IMGUI_PAYLOAD_TYPE_COLOR_4F, dropped, sizeof dropped);
            ImGui::EndDragDropSource();
        }
    };
    // The first frame keeps the mouse away and only lays things out, because draw fills in the two
    // positions that the later frames aim at. Then come hover, press, a move of 20 pixels each way
    // to get past ImGui's drag threshold, a move onto the slot and the release that drops the
    // colour.
    imgui.frame(1.0f, 599.0f, false, draw);
    imgui.frame(source_centre.x, source_centre.y, false, draw);
    imgui.frame(source_centre.x, source_centre.y, true, draw);
    imgui.frame(source_centre.x + 20.0f, source_centre.y - 20.0f, true, draw);
    imgui.frame(palette_3.x, palette_3.y, true, draw);
    imgui.frame(palette_3.x, palette_3.y, false, draw);
    EXPECT_FALSE(changed) << "a drop is not a change";
    EXPECT_FLOAT_EQ(palette[3].g, 0.5f);
    EXPECT_FLOAT_EQ(palette[3].b, 0.75f);
    // The neighbouring slot keeps its zero, which shows that the drop reached one slot and not the
    // row.
    EXPECT_FLOAT_EQ(palette[2].g, 0.0f);

    // A click needs a frame with the button down and one with it up, and the change is reported in
    // the second.
    imgui.frame(palette_3.x, palette_3.y, true, draw);
    imgui.frame(palette_3.x, palette_3.y, false, draw);
    EXPECT_TRUE(changed);
    EXPECT_FLOAT_EQ(colour.r, 0.25f);
    EXPECT_FLOAT_EQ(colour.b, 0.75f);
}

}  // namespace
