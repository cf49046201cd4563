// The buttons as ImGui items in a bare context: what they put on the draw
// list (the skin element's corners and tint, the ticked checkbox, the dark
// red of a toggled button), what a click does, and that a click reaches only
// the widget whose item it hit when two widgets draw alike items in one
// window. The skin atlas needs GL, hence the window.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "kvn_skinbuttons_fixture.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"
#include "widgetkinds/buttons/kvn_skinnedbutton.h"
#include "widgetkinds/buttons/kvn_toggleabletextbutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_openpanelchoice.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

using kvn_test::heard_list;

// Draws button widgets in a bare ImGui context, moves and clicks a simulated pointer over them,
// then compares the draw data, the widget values and the notifications with what is expected. A
// draw lambda places the widgets and is handed to imgui.frame together with one pointer state;
// click chains three such frames. The vertex helpers read the draw data of the latest frame, so
// they have to run after a frame and before the next one replaces it. Style colours are looked up
// through ImGui at run time instead of being written down.
class ImGuiButtons : public kvn_test::skin_widget_test {
protected:
    // Pointer over (x, y): moved there, pressed, released.
    template <class Draw>
    void click(float x, float y, Draw draw) {
        // ImGui decides what is under the pointer from the items submitted in a frame, so the
        // pointer rests on the item for one frame before the press. Press and release need a frame
        // each, because a button reports its click on the release over the same item. The draw
        // lambda therefore runs three times per click.
        imgui.frame(x, y, false, draw);
        imgui.frame(x, y, true, draw);
        imgui.frame(x, y, false, draw);
    }

    kvn_test::imgui_test_context imgui{400, 300};
};

// The vertices of the draw commands that use texture.
std::vector<ImDrawVert> vertices_of_texture(ImTextureID texture) {
    std::vector<ImDrawVert> found;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Text and plain shapes use ImGui's font texture, so they drop out here and the skin
            // images remain.
            if (cmd.TextureId != texture) continue;
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // Indices count from the command's VtxOffset and its run of them starts at
                // IdxOffset, hence both additions. Going through the indices gives three entries
                // per triangle, so a quad comes back as 6 vertices with two corners repeated.
                found.push_back(list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]]);
            }
        }
    }
    return found;
}

// Walks the vertex buffers directly instead of the indices, so a shared corner counts once. The
// packed colour must match exactly, alpha included. Callers compare the count with zero, not with
// an exact figure.
int vertices_of_colour(ImU32 colour) {
    int count = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) count += v.col == colour ? 1 : 0;
    }
    return count;
}

// Label and size are equal, so the two items would share one ImGui ID if the label alone
// identified them. The squares span x 10 to 50 and 100 to 140, which puts one click inside each.
TEST_F(ImGuiButtons, TwoImageButtonsInOneWindowEachTakeOnlyTheirOwnClicks) {
    kvn_skinnedbutton left(kvn_skin_elements::choice, false);
    kvn_skinnedbutton right(kvn_skin_elements::choice, false);
    kvn_test::notification_log left_owner, right_owner;
    left.set_target(left_owner.self(), 1);
    right.set_target(right_owner.self(), 2);
    const auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        left.draw_imgui(wxS("same"), {40.0, 40.0});
        ImGui::SetCursorScreenPos(ImVec2(100, 10));
        right.draw_imgui(wxS("same"), {40.0, 40.0});
    };
    click(30, 30, draw);
    EXPECT_FLOAT_EQ(left.get_value(), 1.0f);
    EXPECT_FLOAT_EQ(right.get_value(), 0.0f);
    EXPECT_TRUE(right_owner.heard.empty());
    // The left value stays at 1 and its owner's list still holds a single entry afterwards, so
    // this second click did not toggle or notify the left button.
    click(120, 30, draw);
    EXPECT_FLOAT_EQ(left.get_value(), 1.0f);
    EXPECT_FLOAT_EQ(right.get_value(), 1.0f);
    EXPECT_EQ(left_owner.values_and_kinds(), (heard_list{{1, kvn_button::kind_value_high}}));
    EXPECT_EQ(right_owner.values_and_kinds(), (heard_list{{1, kvn_button::kind_value_high}}));
}

TEST_F(ImGuiButtons, TwoEqualGlyphButtonsInOneWindowEachTakeOnlyTheirOwnClicks) {
    kvn_addbutton left;
    kvn_addbutton right;
    kvn_test::notification_log left_owner, right_owner;
    left.set_target(left_owner.self(), 1);
    right.set_target(right_owner.self(), 2);
    std::vector<ImGuiID> ids;
    const auto draw = [&] {
        // One click draws three frames; without clearing, ids would collect six entries. What
        // remains is the pair from the last frame.
        ids.clear();
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        left.draw_imgui(wxS("left"), {30.0, 30.0});
        // GetItemID refers to the item submitted last, so it has to be read before the next button
        // is drawn.
        ids.push_back(ImGui::GetItemID());
        ImGui::SetCursorScreenPos(ImVec2(100, 10));
        right.draw_imgui(wxS("right"), {30.0, 30.0});
        ids.push_back(ImGui::GetItemID());
    };
    click(20, 20, draw);
    EXPECT_EQ(left_owner.values_and_kinds(), (heard_list{{0, kvn_button::kind_value_low}}))
        << "the text button's click";
    EXPECT_TRUE(right_owner.heard.empty());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    // Both carry the label glyph + "##test" (the given label is not used).
    const wxString label = left.get_text() + wxS("##test");
    // An ID is a hash seeded by the window and the ID stack, so recomputing it needs an open
    // frame, the same window name and the widget's own id pushed. EndFrame then closes the frame
    // without rendering it.
    ImGui::NewFrame();
    ImGui::Begin("test");
    ImGui::PushID(static_cast<int>(left.get_id()));
    EXPECT_EQ(ImGui::GetID(label.utf8_str()), ids[0]);
    ImGui::PopID();
    ImGui::PushID(static_cast<int>(right.get_id()));
    EXPECT_EQ(ImGui::GetID(label.utf8_str()), ids[1]);
    ImGui::PopID();
    ImGui::End();
    ImGui::EndFrame();
}

TEST_F(ImGuiButtons, AnImageButtonShowsTheElementUprightBrightWhileOn) {
    struct look_case {
        float value;
        std::pair<double, double> size;
        ImGuiCol tint;
        ImVec2 extent;
    };
    // A value of 0.5 still gets the disabled tint, so half is not on. In the last case a width of
    // -1 and a height of 10 both come out as 20.
    const look_case cases[] = {
        {1.0f, {40.0, 30.0}, ImGuiCol_Text, ImVec2(40, 30)},
        {0.5f, {40.0, 30.0}, ImGuiCol_TextDisabled, ImVec2(40, 30)},
        {0.0f, {-1.0, 10.0}, ImGuiCol_TextDisabled, ImVec2(20, 20)},
    };
    // The GL texture name is widened to pointer size first, so that the cast to ImTextureID works
    // between types of equal width.
    const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlas->texture));
    for (const look_case& c : cases) {
        SCOPED_TRACE(c.value);
        kvn_skinnedbutton button(kvn_skin_elements::choice, false);
        button.setValue(c.value);
        imgui.frame(0, 0, false, [&] {
            ImGui::SetCursorScreenPos(ImVec2(10, 20));
            button.draw_imgui(wxS("face"), c.size);
        });
        const std::vector<ImDrawVert> quad = vertices_of_texture(texture);
        ASSERT_EQ(quad.size(), 6u) << "one image quad";
        for (const ImDrawVert& v : quad) {
            EXPECT_EQ(v.col, ImGui::GetColorU32(c.tint));
            // The upper-left corner shows the element's top-left: x1, y2.
            const bool left = v.pos.x == 10.0f;
            const bool top = v.pos.y == 20.0f;
            EXPECT_FLOAT_EQ(v.pos.x, left ? 10.0f : 10.0f + c.extent.x);
            EXPECT_FLOAT_EQ(v.pos.y, top ? 20.0f : 20.0f + c.extent.y);
            EXPECT_FLOAT_EQ(v.uv.x, (left ? 308.0f : 371.0f) / 512.0f);
            // Texture coordinates run upwards in the atlas while screen y runs downwards, so the
            // top edge takes the larger value: 64 / 512 = 0.125 at the top and 0 at the bottom.
            EXPECT_FLOAT_EQ(v.uv.y, (top ? 64.0f : 0.0f) / 512.0f);
        }
    }
}

TEST_F(ImGuiButtons, AChoiceIsTickedOnlyAtOneAndAClickOnTheCheckboxSetsTheOtherEnd) {
    // A value of 0.7 separates the two rules: it draws no tick, and a click takes it to 1, not to
    // 0. A click leads to 0 only from the ticked state.
    struct tick_case {
        float value;  // set by a route
        bool ticked;
        float after_click;
    };
    for (const tick_case c :
         {tick_case{0.0f, false, 1.0f}, tick_case{0.7f, false, 1.0f}, tick_case{1.0f, true, 0.0f}}) {
        SCOPED_TRACE(c.value);
        kvn_choice choice(kvn_skin_elements::choice);
        choice.setValue(c.value);
        const auto draw = [&] {
            ImGui::SetCursorScreenPos(ImVec2(10, 10));
            choice.draw_imgui(wxS("Loop"), {-1.0, -1.0});
        };
        // The pointer stays at (0, 0), off the checkbox, so this frame shows the value set by the
        // route before a click can change it.
        imgui.frame(0, 0, false, draw);
        EXPECT_EQ(vertices_of_colour(ImGui::GetColorU32(ImGuiCol_CheckMark)) > 0, c.ticked);
        click(15, 15, draw);
        EXPECT_FLOAT_EQ(choice.get_value(), c.after_click);
    }
}

TEST_F(ImGuiButtons, AnOpenPanelChoiceIsAHeaderOpenWhileOn) {
    for (const float value : {1.0f, 0.0f}) {
        SCOPED_TRACE(value);
        kvn_openpanelchoice panel;
        panel.setValue(value);
        // Overwritten by each frame's draw_imgui result, so the checks see the state of the latest
        // frame.
        bool open = false;
        const auto draw = [&] {
            ImGui::SetCursorScreenPos(ImVec2(10, 10));
            open = panel.draw_imgui(wxS("Effects"), {-1.0, -1.0});
        };
        imgui.frame(0, 0, false, draw);
        EXPECT_EQ(open, value > 0.5f);
        click(40, 15, draw);  // the click toggles the header
        EXPECT_FLOAT_EQ(panel.get_value(), 1.0f - value);
        // One more frame after the click shows that the header follows the new value: starting
        // from 1, the click gives 0 and the header now reports closed.
        imgui.frame(0, 0, false, draw);
        EXPECT_EQ(open, value < 0.5f);
    }
}

TEST_F(ImGuiButtons, AToggledTextButtonIsDarkRedAndAClickToggles) {
    kvn_toggleabletextbutton button;
    button.set_text(wxS("Loop"));
    kvn_test::notification_log owner;
    button.set_target(owner.self(), 5);
    const auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        button.draw_imgui(wxS("loop"), {80.0, 20.0});
    };
    // Taken through GetColorU32 so that it is packed, and scaled by the style's alpha, the same
    // way as a colour that ImGui draws.
    const ImU32 dark_red = ImGui::GetColorU32(ImVec4(0.3f, 0.0f, 0.0f, 1.0f));
    imgui.frame(0, 0, false, draw);
    EXPECT_EQ(vertices_of_colour(dark_red), 0);
    click(20, 15, draw);
    EXPECT_FLOAT_EQ(button.get_value(), 1.0f);
    EXPECT_EQ(owner.values_and_kinds(), (heard_list{{0, kvn_button::kind_value_low}, {1, kvn_button::kind_value_high}}))
        << "the click, then the new value";
    // The pointer leaves the button for this frame, so the colour found comes from the toggled
    // value and not from hovering or pressing.
    imgui.frame(0, 0, false, draw);
    EXPECT_GT(vertices_of_colour(dark_red), 0);
    click(20, 15, draw);
    EXPECT_FLOAT_EQ(button.get_value(), 0.0f);
}

// The glyph's font size follows the button's smaller side on the screen.
TEST_F(ImGuiButtons, AGlyphButtonTakesItsFontSizeFromItsSmallerSide) {
    struct size_case {
        float side;
        std::int32_t current;
        std::int32_t size;
    };
    const size_case rule[] = {
        {0.0f, 36, 36},                    // no screen rectangle yet: unchanged
        {10.0f, 36, 18}, {11.9f, 24, 18},  // less than half the medium size (12)
        {12.0f, 18, 24}, {20.0f, 36, 24}, {400.0f, 18, 24},
    };
    // The current size matters only for a side of 0. Otherwise the side decides: 11.9 gives 18 and
    // 12 gives 24, and even 400 stays at 24, not 36.
    for (const size_case& c : rule) {
        EXPECT_EQ(kvn_singlechar_textbutton::glyph_font_size(c.side, c.current), c.size) << c.side;
    }

    for (const auto& [side, size] : {std::pair{20.0, 24}, std::pair{10.0, 18}}) {
        SCOPED_TRACE(side);
        kvn_addbutton button;
        EXPECT_EQ(button.get_font_size(), 36);
        // The height is twice the width, so the width decides: 20 by 40 gives 24, and 10 by 20
        // gives 18, although its height alone would give 24.
        const auto draw = [&] { button.draw_imgui(wxS("add"), {side, side * 2}); };
        imgui.frame(0, 0, false, draw);
        EXPECT_EQ(button.get_font_size(), 36) << "the first frame: no screen rectangle yet";
        imgui.frame(0, 0, false, draw);
        EXPECT_EQ(button.get_font_size(), size);
    }
}

}  // namespace
