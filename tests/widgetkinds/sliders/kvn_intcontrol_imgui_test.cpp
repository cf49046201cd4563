// The integer control as ImGui items: the drag field sets the number
// through set_value_from (the target hears kind 23, the widget value
// becomes 0) and reports the end of an edit; the one-pixel field's buttons
// step by 1 whatever the control's step; a pool is edited by neither.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "imgui/kvn_editor_harness.h"
#include "kvn_intcontrol_fixture.h"

namespace {

using kvn_test::editor_harness;

class IntControlImGui : public kvn_test::intcontrol_test {
protected:
    // One frame; the result of draw_imgui is kept.
    void frame() {
        harness.frame([this] { results.push_back(control->draw_imgui()); });
    }
    // Drags the field 50 pixels to the right, 10 at a time, and releases.
    void drag_right() {
        frame();
        const ImVec2 start = harness.at(0.5f, 0.5f);
        harness.move_to(start);
        frame();
        harness.button(true);
        for (int step = 1; step <= 5; ++step) {
            harness.move_to(ImVec2(start.x + 10.0f * step, start.y));
            frame();
        }
        results.clear();
        owner->heard.clear();
        harness.button(false);
        frame();
    }
    // Clicks the centre of the one-pixel field's "+" (or "-") button, the
    // last items of the control.
    void click_step(bool up) {
        frame();
        const ImRect group = harness.item();
        const float button = ImGui::GetFrameHeight();
        float x = group.Max.x - button / 2.0f;
        if (!up) x -= button + ImGui::GetStyle().ItemInnerSpacing.x;
        const ImVec2 centre(x, group.GetCenter().y);
        harness.move_to(centre);
        frame();
        results.clear();
        owner->heard.clear();
        harness.click(centre, [this] { results.push_back(control->draw_imgui()); });
    }

    editor_harness harness;
    std::vector<bool> results;
};

TEST_F(IntControlImGui, DraggingTheFieldSetsTheNumberAndEndsWithAnEdit) {
    control->show_step_buttons = false;
    control->set_range(0, 1000, 1);
    control->set_value(50);
    control->kvn_widget::setValue(1.0f);
    drag_right();
    EXPECT_GT(control->get_int_value(), 50);
    EXPECT_LE(control->get_int_value(), 100) << "at most a step per pixel";
    EXPECT_FLOAT_EQ(control->get_scaled_value(), 0.0f) << "the widget value of the field's event";
    EXPECT_EQ(results, std::vector<bool>{true}) << "the edit ends at the release";
}

TEST_F(IntControlImGui, TheOnePixelFieldStepsByOneWhateverTheStep) {
    control->set_range(0, 100, 5);
    control->set_value(50);
    click_step(true);
    EXPECT_EQ(control->get_int_value(), 51);
    EXPECT_EQ(kinds(), std::vector<float>{kvn_intcontrol::kind_changed});
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    click_step(false);
    EXPECT_EQ(control->get_int_value(), 50);
}

TEST_F(IntControlImGui, APoolIsNeitherDraggedNorStepped) {
    remake(kvn_intcontrol::type_pool);
    control->set_pool_text("1-3");
    control->set_value(2);
    click_step(true);
    EXPECT_EQ(control->get_int_value(), 2);
    EXPECT_TRUE(owner->heard.empty());
    control->show_step_buttons = false;
    drag_right();
    EXPECT_EQ(control->get_int_value(), 2);
    EXPECT_TRUE(owner->heard.empty());
}

}  // namespace
