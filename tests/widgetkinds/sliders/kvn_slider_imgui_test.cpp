// The slider and the audio fader as ImGui items in a bare context: a drag
// sets the value (the target hears it), a double click on the item returns
// it to the default value.
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>
#include <utility>
#include <vector>

#include "widgetkinds/sliders/kvn_audioslider.h"
#include "widgetkinds/sliders/kvn_sliders_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

class SliderImgui : public kvn_test::with_main_frame<kvn_test::slider_test> {
protected:
    static constexpr float width = 40.0f, height = 200.0f;

    // One frame with the pointer at (x, y) drawing s; keeps the result and
    // where the item began.
    void frame(kvn_slider& s, float x, float y, bool down) {
        imgui.frame(x, y, down, [&] {
            corner = ImGui::GetCursorScreenPos();
            result = s.draw_imgui_slider(wxS("Level##slider"), {width, height}, false);
        });
        changed = changed || result;
    }
    // Presses in the middle of the item and drags above its top edge.
    void drag_to_top(kvn_slider& s) {
        frame(s, -100.0f, -100.0f, false);
        const float x = corner.x + width / 2.0f;
        const float middle = corner.y + height / 2.0f;
        frame(s, x, middle, true);
        for (float y = middle; y > corner.y - 40.0f; y -= 30.0f) frame(s, x, y, true);
        frame(s, x, corner.y - 40.0f, false);
    }
    // Two clicks on the item's lower quarter, one frame apart.
    void double_click(kvn_slider& s) {
        frame(s, -100.0f, -100.0f, false);
        const float x = corner.x + width / 2.0f;
        const float y = corner.y + height * 0.75f;
        changed = false;
        for (const bool down : {true, false, true}) frame(s, x, y, down);
        frame(s, x, y, false);
    }

    kvn_test::imgui_test_context imgui{400.0f, 400.0f};
    ImVec2 corner;
    bool result = false;
    bool changed = false;
};

TEST_F(SliderImgui, DragSetsTheValueAndDoubleClickResetsIt) {
    std::vector<std::unique_ptr<kvn_slider>> kinds;
    kinds.push_back(std::make_unique<kvn_slider>());
    kinds.push_back(std::make_unique<kvn_audioslider>());
    for (const auto& s : kinds) {
        SCOPED_TRACE(dynamic_cast<kvn_audioslider*>(s.get()) ? "audio fader" : "value slider");
        s->set_default_value(0.25f);
        s->setValue(0.5f);
        s->set_target(owner->self(), 3);
        owner->heard.clear();
        changed = false;

        drag_to_top(*s);
        EXPECT_TRUE(changed);
        EXPECT_FLOAT_EQ(s->get_value(), 1.0f);
        EXPECT_GE(heard(3, kvn_slider::kind_value_set), 1);

        double_click(*s);
        EXPECT_TRUE(changed);
        EXPECT_FLOAT_EQ(s->get_value(), 0.25f);
    }
}

TEST_F(SliderImgui, AClickWithoutDragChangesNothing) {
    kvn_slider s;
    s.setValue(0.5f);
    frame(s, -100.0f, -100.0f, false);
    changed = false;
    const float x = corner.x + width / 2.0f;
    frame(s, x, corner.y + 10.0f, true);
    frame(s, x, corner.y + 10.0f, false);
    EXPECT_FALSE(changed);
    EXPECT_FLOAT_EQ(s.get_value(), 0.5f);
}

}  // namespace
