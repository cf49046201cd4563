// The colour matrix control's ImGui editor: the page combo, then the chosen
// page alone (a curve editor that samples its curve, or a damp time field
// that a drag changes).
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <memory>

#include "imgui/kvn_editor_harness.h"
#include "widgetkinds/animation/kvn_splinecontrol_fixture.h"
#include "widgetkinds/kvn_colormatrix_control.h"
#include "widgets/kvn_main_frame_scope.h"

namespace kvn_test {
namespace {

// The control lives inside the main frame and is drawn through the harness, so both are made
// before it and outlast it.
class colormatrix_imgui_test : public with_main_frame<spline_test> {
protected:
    void SetUp() override {
        with_main_frame<spline_test>::SetUp();
        // A fatal failure in the base only leaves the base's own SetUp. Without this check the
        // harness would be built on a half-made frame.
        if (HasFatalFailure()) return;
        harness = std::make_unique<editor_harness>();
        control = std::make_unique<kvn_colormatrix_control>();
    }
    void TearDown() override {
        control.reset();
        harness.reset();
        with_main_frame<spline_test>::TearDown();
    }
    void frame() {
        harness->frame([this] { control->draw_curve_editor("matrix"); });
    }
    // A curve has points only once its editor has sampled it, so a non-empty list tells which
    // editor was drawn.
    std::array<bool, 4> sampled_curves() {
        std::array<bool, 4> sampled{};
        kvn_splinecontrol* curves[] = {&control->master_curve(), &control->red_curve(), &control->green_curve(),
                                       &control->blue_curve()};
        for (std::size_t i = 0; i < 4; ++i) sampled[i] = !curves[i]->get_points(0.0f).empty();
        return sampled;
    }

    std::unique_ptr<editor_harness> harness;
    std::unique_ptr<kvn_colormatrix_control> control;
};

TEST_F(colormatrix_imgui_test, each_page_shows_its_own_editor) {
    struct page_case {
        std::int32_t page;
        std::array<bool, 4> sampled;  // master, red, green, blue
    };
    const page_case cases[] = {
        {kvn_colormatrix_control::page_damp_up, {false, false, false, false}},
        {kvn_colormatrix_control::page_damp_down, {false, false, false, false}},
        {kvn_colormatrix_control::page_brightness, {true, false, false, false}},
        {kvn_colormatrix_control::page_red, {false, true, false, false}},
        {kvn_colormatrix_control::page_green, {false, false, true, false}},
        {kvn_colormatrix_control::page_blue, {false, false, false, true}},
    };
    for (const page_case& c : cases) {
        SCOPED_TRACE(c.page);
        // Samples stay in a curve after its page is left, so each case needs a new control.
        control = std::make_unique<kvn_colormatrix_control>();
        ASSERT_EQ(control->page_combo().entry_count(), 6u);
        control->page_combo().set_selection(c.page);
        frame();
        // ImGui lays out partly from sizes measured in the frame before, so the checks follow a
        // second frame.
        frame();
        EXPECT_EQ(sampled_curves(), c.sampled);
        // A curve page's editor takes the rest of the window.
        if (c.sampled != std::array<bool, 4>{}) {
            EXPECT_GT(harness->item().GetHeight(), 300.0f);
        }
    }
}

TEST_F(colormatrix_imgui_test, dragging_the_damp_field_sets_that_time_only) {
    control->page_combo().set_selection(kvn_colormatrix_control::page_damp_down);
    // The field must have been drawn once before its place can be read from the harness.
    frame();
    // The drag field starts the row of the last item (its step field).
    const ImVec2 start(ImGui::GetStyle().WindowPadding.x + 10.0f, harness->item().GetCenter().y);
    // The pointer rests on the field for a frame before the button goes down, so that the press
    // lands on an item ImGui already knows as hovered.
    harness->move_to(start);
    frame();
    harness->button(true);
    for (int step = 1; step <= 5; ++step) {
        // Five moves of 10 pixels, each in its own frame, because a drag field works from the
        // mouse movement between frames.
        harness->move_to(ImVec2(start.x + 10.0f * static_cast<float>(step), start.y));
        frame();
    }
    harness->button(false);
    frame();
    EXPECT_GT(control->damp_down_control().get_int_value(), 1000);
    EXPECT_LE(control->damp_down_control().get_int_value(), kvn_colormatrix_control::damp_time_maximum);
    // Both times start at 1000. The other one still being there shows that the drag reached one
    // field only.
    EXPECT_EQ(control->damp_up_control().get_int_value(), 1000);
}

}  // namespace
}  // namespace kvn_test
