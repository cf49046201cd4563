// The extended slider: caption, slider and number field share the width
// three eighths, three eighths and a quarter; link_spinctrl chains the
// number fields for Tab; in ImGui its float slider sets the scaled value
// and its context menu resets it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

#include "support/kvn_test_env.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

class SliderExt : public kvn_test::with_main_frame<kvn_test::registry_test> {
protected:
    void TearDown() override {
        sliders.clear();
        kvn_test::with_main_frame<kvn_test::registry_test>::TearDown();
    }
    kvn_slider_ext& make() {
        sliders.push_back(std::make_unique<kvn_slider_ext>());
        return *sliders.back();
    }
    static void tab(kvn_slider_ext& from, bool shift = false) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = WXK_TAB;
        key.m_shiftDown = shift;
        static_cast<kvn_spinctrl::key_receiver&>(from.get_spin())
            .handle_event(kvn_wxkeyevent(key, kvn_wxkeyevent::character));
    }
    kvn_test::temp_home home;
    std::vector<std::unique_ptr<kvn_slider_ext>> sliders;
};

TEST_F(SliderExt, WidthIsSharedBetweenCaptionSliderAndNumberField) {
    kvn_slider_ext& s = make();
    EXPECT_TRUE(s.get_bbox().equals(kvn_rect(0.0f, 0.0f, 7.5f, 1.0f)));
    EXPECT_FLOAT_EQ(s.get_spin().get_bbox().x2, 5.0f);
    EXPECT_TRUE(s.horizontal);
    EXPECT_EQ(s.get_type_id(), 2);

    s.set_y2(3.0f);
    s.set_x2(20.0f);
    EXPECT_TRUE(s.get_caption_rect().equals(kvn_rect(0.0f, 0.0f, 7.5f, 1.0f)));
    EXPECT_TRUE(s.get_bbox().equals(kvn_rect(0.0f, 0.0f, 7.5f, 1.0f))) << "the slider drawn after 7.5 units";
    EXPECT_FLOAT_EQ(s.get_spin().get_bbox().width(), 5.0f);
    EXPECT_FLOAT_EQ(s.get_width(), 20.0f);

    s.set_y2(2.0f);
    EXPECT_FLOAT_EQ(s.get_bbox().y2, 2.0f);
    EXPECT_FLOAT_EQ(s.get_spin().get_bbox().y2, 2.0f);
}

TEST_F(SliderExt, TheNumberFieldShowsTheScaledValue) {
    kvn_slider_ext& s = make();
    s.set_range(0.0, 100.0);
    s.setValue(0.25f);
    EXPECT_EQ(s.get_spin().shown_text(), wxS("25.00"));
}

TEST_F(SliderExt, LinkedNumberFieldsFormATabChain) {
    kvn_slider_ext& a = make();
    kvn_slider_ext& b = make();
    kvn_slider_ext& c = make();
    a.link_spinctrl(kvn_wptr<kvn_slider_ext>(&b));
    b.link_spinctrl(kvn_wptr<kvn_slider_ext>(&c));
    c.link_spinctrl(kvn_wptr<kvn_slider_ext>());  // changes nothing
    EXPECT_FALSE(c.get_spin().next_field);
    EXPECT_TRUE(c.get_spin().previous_field.target() == &b.get_spin());

    a.get_spin().set_focus(true);
    tab(a);
    EXPECT_TRUE(b.get_spin().has_focus());
    tab(b);
    EXPECT_TRUE(c.get_spin().has_focus());
    tab(c, true);
    EXPECT_TRUE(b.get_spin().has_focus());
    tab(b);
    tab(c);
    EXPECT_TRUE(a.get_spin().has_focus()) << "from the last field to the first";
    a.get_spin().set_focus(false);
    b.get_spin().set_focus(false);
    c.get_spin().set_focus(false);
}

class SliderExtImgui : public SliderExt {
protected:
    // One frame with the pointer at (x, y); keeps the result and the
    // slider's rectangle.
    void frame(kvn_slider_ext& s, float x, float y, bool left, bool right) {
        ImGui::GetIO().MouseDown[1] = right;
        imgui.frame(x, y, left, [&] {
            result = s.draw_imgui(wxS("ext"));
            if (low.x < 0.0f) {
                low = ImGui::GetItemRectMin();
                high = ImGui::GetItemRectMax();
            }
        });
    }
    kvn_test::imgui_test_context imgui{800.0f, 600.0f};
    bool result = false;
    ImVec2 low{-1.0f, -1.0f};
    ImVec2 high{-1.0f, -1.0f};
};

TEST_F(SliderExtImgui, TheSliderSetsTheScaledValueAndTheMenuResetsIt) {
    kvn_slider_ext& s = make();
    s.set_caption(wxS("Gain"));
    s.set_range(0.0, 10.0);
    s.set_default_value(0.0f);
    s.setValue(0.1f);
    frame(s, -100.0f, -100.0f, false, false);
    EXPECT_FALSE(result);
    ASSERT_GT(high.x, low.x);
    // The slider item is the last one drawn with its label; its grab area
    // runs over the frame's width.
    const float y = (low.y + high.y) / 2.0f;
    const float x = low.x + 0.75f * (high.x - low.x);
    frame(s, x, y, false, false);
    // A change counts once the pointer really drags.
    bool changed = false;
    for (const float way : {0.0f, 10.0f, 20.0f, 30.0f}) {
        frame(s, x + way, y, true, false);
        changed = changed || result;
    }
    frame(s, x + 30.0f, y, false, false);
    EXPECT_TRUE(changed);
    EXPECT_GT(s.get_scaled_value(), 5.0f) << "the value follows the pointer to the right";
    EXPECT_FLOAT_EQ(s.get_value() * 10.0f, s.get_scaled_value());

    // A right click opens the menu at the pointer; its one item resets.
    frame(s, x, y, false, true);
    frame(s, x, y, false, false);
    frame(s, x, y, false, false);
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const float item_x = x + padding.x + 10.0f;
    const float item_y = y + padding.y + ImGui::GetFontSize() / 2.0f;
    bool reset = false;
    for (int step = 0; step < 6 && !reset; ++step) {
        frame(s, item_x, item_y, step % 2 == 1, false);
        reset = result;
    }
    EXPECT_TRUE(reset);
    EXPECT_FLOAT_EQ(s.get_value(), 0.0f);
}

// In a panel too narrow for slider and caption, the slider narrows to leave
// the caption a share of the row and the caption is shortened to what fits,
// ending in "..."; pointing at it shows the whole caption. With room enough
// the caption shows whole.
TEST_F(SliderExtImgui, ACaptionTooLongForThePanelIsShortenedWithTheWholeAsTooltip) {
    kvn_slider_ext& s = make();
    s.set_caption(wxS("Transparency"));
    s.set_range(0.0, 1.0);
    struct width_case {
        float panel;
        bool shortened;
    };
    for (const width_case c : {width_case{130.0f, true}, width_case{400.0f, false}}) {
        SCOPED_TRACE(c.panel);
        ImVec2 last_min, last_max, content_max;
        std::string logged;
        const auto draw = [&] {
            ImGui::BeginChild("narrow", ImVec2(c.panel, 100.0f), false);
            ImGui::LogToBuffer();
            s.draw_imgui(wxS("ext"));
            last_min = ImGui::GetItemRectMin();
            last_max = ImGui::GetItemRectMax();
            logged = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            content_max = ImGui::GetWindowContentRegionMax();
            content_max.x += ImGui::GetWindowPos().x;
            ImGui::EndChild();
        };
        imgui.frame(-100.0f, -100.0f, false, draw);
        EXPECT_LE(last_max.x, content_max.x + 0.5f) << "the last item drawn stays inside the panel";
        if (c.shortened) {
            EXPECT_NE(logged.find("Tr"), std::string::npos) << "the slider leaves the caption some room: " << logged;
            EXPECT_NE(logged.find("..."), std::string::npos) << logged;
            EXPECT_EQ(logged.find("Transparency"), std::string::npos) << logged;
            const ImVec2 caption((last_min.x + last_max.x) / 2.0f, (last_min.y + last_max.y) / 2.0f);
            imgui.frame(caption.x, caption.y, false, draw);
            imgui.frame(caption.x, caption.y, false, draw);
            bool tooltip = false;
            for (ImGuiWindow* window : GImGui->Windows)
                tooltip = tooltip || ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active);
            EXPECT_TRUE(tooltip) << "pointing at the shortened caption shows the whole";
        } else {
            EXPECT_NE(logged.find("Transparency"), std::string::npos) << logged;
        }
    }
}

}  // namespace
