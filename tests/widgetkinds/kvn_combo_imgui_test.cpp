// The combo box as ImGui items in a bare context: a combo over the entries
// whose pick selects and tells the target, and a plain button with fewer
// than two rows.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "kvn_combo_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

class ComboImgui : public kvn_test::combo_test {
protected:
    // One frame with the pointer at (x, y) drawing the combo under label;
    // keeps the result and the last item's rectangle.
    void frame(float x, float y, bool down) {
        imgui.frame(x, y, down, [&] {
            result = combo->draw_imgui(label);
            low = ImGui::GetItemRectMin();
            high = ImGui::GetItemRectMax();
        });
    }

    kvn_test::imgui_test_context imgui{800.0f, 600.0f};
    wxString label;
    bool result = false;
    ImVec2 low, high;
};

TEST_F(ComboImgui, PickingAnEntrySelectsItAndTellsTheTarget) {
    fill_with({"Alpha", "beta", "Gamma \xc3\xa4"}, 3);
    label = wxS("Pick##combo");
    frame(-100.0f, -100.0f, false);
    const float x = (low.x + high.x) / 2.0f;
    const float y = (low.y + high.y) / 2.0f;
    frame(x, y, true);
    frame(x, y, false);  // the popup opens
    EXPECT_FALSE(result);
    // Third entry of the popup below the combo.
    const float row_height = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
    const float third = high.y + ImGui::GetStyle().WindowPadding.y + 2.5f * row_height;
    bool heard = false;
    for (int step = 0; step < 6 && !heard; ++step) {
        frame(x, third, step % 2 == 1);
        heard = result;
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(combo->get_selection(), 2);
    EXPECT_EQ(combo->get_text(), wxString::FromUTF8("Gamma \xc3\xa4"));
    EXPECT_EQ(kinds(), std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(combo->get_value(), 2.0f / 3.0f);
}

TEST_F(ComboImgui, WithFewerThanTwoRowsItIsAButtonAndDisabledItTakesNoClick) {
    fill_with({"Only"}, 1);
    label = wxS("Single##one");
    frame(-100.0f, -100.0f, false);
    // The last item is the label text; the button is left of it.
    const float x = low.x - 20.0f;
    const float y = (low.y + high.y) / 2.0f;
    frame(x, y, true);
    frame(x, y, false);
    EXPECT_TRUE(result);

    combo->set_enabled(false);
    frame(x, y, true);
    frame(x, y, false);
    EXPECT_FALSE(result);
    EXPECT_TRUE(kinds().empty());
}

// In a panel too narrow for combo and caption, the combo narrows and the
// caption is shortened to what fits, ending in "...", the whole caption its
// tooltip; both kinds (list and single button) stay inside the panel.
TEST_F(ComboImgui, ACaptionTooLongForThePanelIsShortenedWithTheWholeAsTooltip) {
    for (const int rows : {3, 1}) {
        SCOPED_TRACE(rows);
        fill_with({"normal", "add", "multiply"}, rows);
        label = wxS("Render mode##mode");
        std::string logged;
        float panel_right = 0.0f;
        const auto draw = [&](float x, float y) {
            imgui.frame(x, y, false, [&] {
                ImGui::BeginChild("narrow", ImVec2(110.0f, 60.0f));
                ImGui::LogToBuffer();
                result = combo->draw_imgui(label);
                low = ImGui::GetItemRectMin();
                high = ImGui::GetItemRectMax();
                logged = GImGui->LogBuffer.c_str();
                ImGui::LogFinish();
                panel_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
                ImGui::EndChild();
            });
        };
        draw(-100.0f, -100.0f);
        EXPECT_LE(high.x, panel_right + 0.5f) << "the caption stays inside the panel";
        EXPECT_NE(logged.find("..."), std::string::npos) << logged;
        EXPECT_EQ(logged.find("Render mode"), std::string::npos) << logged;
        const float x = (low.x + high.x) / 2.0f;
        const float y = (low.y + high.y) / 2.0f;
        for (int i = 0; i < 3; ++i) draw(x, y);
        bool tooltip = false;
        for (ImGuiWindow* window : GImGui->Windows)
            tooltip = tooltip || ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active);
        EXPECT_TRUE(tooltip) << "pointing at the shortened caption shows the whole";
    }
}

}  // namespace
