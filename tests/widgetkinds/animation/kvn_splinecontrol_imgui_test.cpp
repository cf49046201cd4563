// The curve editor as an ImGui item in a bare ImGui context: sample counts
// by width, the popup's entries and their enable states, a handle's right
// click opening the popup in the same frame, and the position following a
// press on the plot.
#include <gtest/gtest.h>

#include <imgui.h>

#include "kvn_splinecontrol_fixture.h"
#include "widgets/kvn_main_frame_scope.h"

namespace kvn_test {
namespace {

class spline_imgui_test : public with_main_frame<spline_test> {
protected:
    // A fatal failure in the base setup returns before a context exists; context then stays null,
    // which TearDown checks.
    void SetUp() override {
        with_main_frame<spline_test>::SetUp();
        if (HasFatalFailure()) return;
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(640.0f, 480.0f);
        // A null name keeps ImGui from loading or saving window settings, so one run cannot
        // influence the next.
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 30.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Fetching the pixels builds the font atlas, which ImGui needs before NewFrame. No
        // renderer backend does it here, and the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // This lies outside the 400 by 300 host window, so nothing is hovered until a test moves
        // the pointer.
        io.MousePos = ImVec2(630.0f, 470.0f);
        // ImGui's default minimum of 32 would widen the 31 pixel host of the sample test and hide
        // the limit it checks.
        ImGui::GetStyle().WindowMinSize = ImVec2(4.0f, 4.0f);
    }
    void TearDown() override {
        if (context) ImGui::DestroyContext(context);
        with_main_frame<spline_test>::TearDown();
    }
    // One frame: a host window at (0, 0) of host_size with the editor
    // filling it.
    void frame(ImVec2 host_size = ImVec2(400.0f, 300.0f), bool editing = true) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(host_size);
        // Begin reads the padding, so the style is popped straight after it and the popup keeps
        // its normal padding.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        ImGui::PopStyleVar();
        curve->draw_imgui("t", {0.0f, 0.0f}, editing, {{0.2f, 0.4f}}, &position_changed);
        ImGui::End();
        ImGui::Render();
    }
    // Writes the input state directly; ImGui picks it up at the next NewFrame, so a call has no
    // effect until frame() runs.
    void pointer(ImVec2 at, int button, bool down) {
        ImGui::GetIO().MousePos = at;
        ImGui::GetIO().MouseDown[button] = down;
    }
    static bool popup_open() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }

    ImGuiContext* context = nullptr;
    bool position_changed = false;
};

TEST_F(spline_imgui_test, samples_follow_the_draw_area_width) {
    // Without labels the draw area is the host less one pixel each side.
    make_default();
    // 31 pixels less the two border pixels leave 29, one short of the 30 at which sample_count
    // first gives samples. The next host, 32 wide, leaves exactly 30 and so 15 samples.
    frame(ImVec2(31.0f, 200.0f));
    EXPECT_TRUE(curve->get_points(0.0f).empty());
    curve->constrain_pivots();
    frame(ImVec2(32.0f, 200.0f));
    EXPECT_EQ(curve->get_points(0.0f).size(), 15u);
}

TEST_F(spline_imgui_test, popup_entries_and_their_enable_states) {
    open_spline& c = make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    // Reads the entries anew on each call, so it reflects the position and selection at that
    // moment.
    const auto enabled = [&] {
        std::vector<int> ids;
        for (const auto& entry : c.curve_popup_entries())
            if (entry.enabled) ids.push_back(entry.id);
        return ids;
    };
    std::vector<int> all;
    for (const auto& entry : c.curve_popup_entries()) all.push_back(entry.id);
    EXPECT_EQ(all, (std::vector<int>{1973, 1979, 1994, 2000, 2005, 2010, 2016, 2023}));
    // With no position set and no pivot selected, 1973, 1994 and 2016 are disabled. The next steps
    // supply both and all eight become enabled.
    EXPECT_EQ(enabled(), (std::vector<int>{1979, 2000, 2005, 2010, 2023}));
    c.set_position(0.25f);
    select(c, 1);
    EXPECT_EQ(enabled(), (std::vector<int>{1973, 1979, 1994, 2000, 2005, 2010, 2016, 2023}));
    select(c, 2);  // an end pivot: nothing can be removed
    EXPECT_EQ(enabled(), (std::vector<int>{1973, 1979, 2000, 2005, 2010, 2016, 2023}));

    kvn_pivot::clear_selection();
    // Inserts at the position 0.25 set above. The new pivot takes the curve's own height there,
    // 0.25 on the diagonal.
    c.run_popup_entry(1973);
    ASSERT_EQ(c.get_pivots().size(), 4u);
    EXPECT_FLOAT_EQ(c.get_pivots()[1]->get_x(), 0.25f);
    EXPECT_NEAR(c.get_pivots()[1]->get_y(), 0.25f, 1e-6f);
    // Entry 1979 takes both coordinates from the mouse, so the pivot gets y 0.1 and not the
    // curve's 0.75. It lands at index 3, after 0, 0.25 and 0.5.
    c.set_popup_mouse_position({0.75, 0.1});
    c.run_popup_entry(1979);
    ASSERT_EQ(c.get_pivots().size(), 5u);
    EXPECT_FLOAT_EQ(c.get_pivots()[3]->get_y(), 0.1f);
    owner->heard.clear();
    // The second argument carries the chosen curve type. The change sends a single notification of
    // kind 53 and is taken back by one undo.
    c.run_popup_entry(2023, kvn_splinecontrol::bezier);
    EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::bezier);
    EXPECT_EQ(owner->kinds(), (std::vector<float>{53.0f}));
    c.undo();
    EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::linear);
}

TEST_F(spline_imgui_test, a_right_click_on_a_handle_opens_the_popup_in_that_frame) {
    make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    frame();
    frame();
    // The middle pivot's handle: the centre of the draw area.
    const ImVec2 middle(200.0f, 150.0f);
    // The pointer first rests on the handle with the button up, so the next frame sees a fresh
    // press on an item that is already under it.
    pointer(middle, 1, false);
    frame();
    EXPECT_FALSE(popup_open());
    pointer(middle, 1, true);
    frame();
    EXPECT_TRUE(popup_open());
    // The request flag is static, shared by all curves. It must be used up within the frame, or a
    // later frame could open the popup again.
    EXPECT_FALSE(kvn_splinecontrol::popup_request);
}

TEST_F(spline_imgui_test, a_press_on_the_plot_moves_the_position_only_while_editing) {
    make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    frame();
    // The draw area starts at x = 1 and is 398 wide, so a press at 100 maps to 99 / 398, about
    // 0.249.
    const ImVec2 at(100.0f, 60.0f);
    pointer(at, 0, false);
    frame(ImVec2(400.0f, 300.0f), false);
    pointer(at, 0, true);
    frame(ImVec2(400.0f, 300.0f), false);
    EXPECT_FLOAT_EQ(curve->get_position(), kvn_splinecontrol::no_position);
    EXPECT_FALSE(position_changed);
    // ImGui reports a click on the change from up to down. Without this release the button would
    // still count as held and the second press would go unnoticed.
    pointer(at, 0, false);
    frame();
    pointer(at, 0, true);
    frame();
    EXPECT_NEAR(curve->get_position(), 99.0f / 398.0f, 1e-4f);
    EXPECT_TRUE(position_changed);
    pointer(at, 0, false);
    frame();
}

}  // namespace
}  // namespace kvn_test
