// The combo box as ImGui items in a bare context: a combo over the entries
// whose pick selects and tells the target, and a plain button with fewer
// than two rows.
#include <gtest/gtest.h>

#include <imgui.h>

#include "kvn_combo_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

class ComboImgui : public kvn_test::combo_test {
protected:
    kvn_test::imgui_test_context imgui{800.0f, 600.0f};
};

TEST_F(ComboImgui, PickingAnEntrySelectsItAndTellsTheTarget) {
    fill_with({"Alpha", "beta", "Gamma \xc3\xa4"}, 3);
    ImVec2 low, high;
    bool changed = false;
    auto draw = [&] {
        changed = combo->draw_imgui(wxS("Pick##combo"));
        low = ImGui::GetItemRectMin();
        high = ImGui::GetItemRectMax();
    };
    imgui.frame(-100.0f, -100.0f, false, draw);
    const float x = (low.x + high.x) / 2.0f;
    const float y = (low.y + high.y) / 2.0f;
    imgui.frame(x, y, true, draw);
    imgui.frame(x, y, false, draw);  // the popup opens
    EXPECT_FALSE(changed);
    // Third entry of the popup below the combo.
    const float row_height = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
    const float third = high.y + ImGui::GetStyle().WindowPadding.y + 2.5f * row_height;
    bool heard = false;
    for (int frame = 0; frame < 4 && !heard; ++frame) {
        imgui.frame(x, third, frame % 2 == 1, draw);
        heard = changed;
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(combo->get_selection(), 2);
    EXPECT_EQ(combo->get_text(), wxString::FromUTF8("Gamma \xc3\xa4"));
    EXPECT_EQ(kinds(), std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(combo->get_value(), 2.0f / 3.0f);
}

TEST_F(ComboImgui, WithFewerThanTwoRowsItIsAButtonAndDisabledItTakesNoClick) {
    fill_with({"Only"}, 1);
    ImVec2 low, high;
    bool pressed = false;
    auto draw = [&] {
        pressed = combo->draw_imgui(wxS("Single##one"));
        low = ImGui::GetItemRectMin();
        high = ImGui::GetItemRectMax();
    };
    imgui.frame(-100.0f, -100.0f, false, draw);
    // The last item is the label text; the button is left of it.
    const float x = low.x - 20.0f;
    const float y = (low.y + high.y) / 2.0f;
    imgui.frame(x, y, true, draw);
    imgui.frame(x, y, false, draw);
    EXPECT_TRUE(pressed);

    combo->set_enabled(false);
    imgui.frame(x, y, true, draw);
    imgui.frame(x, y, false, draw);
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(kinds().empty());
}

}  // namespace
