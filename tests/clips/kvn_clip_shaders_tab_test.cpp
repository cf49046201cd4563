// The Shaders tab of a clip, drawn in headless ImGui frames with a scripted
// pointer and keyboard over real clips and a fake effect renderer: the
// filter (off, on, stored, emptied by the cross), the slot rows, the
// selected slot's parameters, and two clips with different filters.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "support/kvn_fake_effect_renderer.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_textbutton.h"

namespace {

// These tests check what a clip's tab shows by running whole ImGui frames and then reading the
// clip's combos, buttons and draw list. SetUp() publishes the fake renderer, builds the panel
// widgets and draws once. Every frame also records where the first line's items lie, and the click
// helpers aim at those points. The filter's text lives in the shared configuration while its
// on/off switch belongs to each clip, so a test changes one or both and must draw again before it
// looks at the lists.
const std::vector<wxString> shaders_tab_all_names{"0-No-Effect", "Blur", "Glow", "MotionBLUR", "Wave", "ZoomBlur"};

// A widget that counts its ImGui draws.
class shaders_tab_counting_widget : public kvn_widget {
public:
    int get_type_id() const override { return 0; }
    bool draw_imgui() override {
        ++draws;
        return false;
    }
    int draws = 0;
};

// Copies the entries so that lists compare by value. A combo without a list gives an empty vector,
// so the expectation fails instead of dereferencing null.
std::vector<wxString> shaders_tab_entries(const kvn_combo& combo) {
    std::vector<wxString> entries;
    if (combo.get_choices())
        for (const wxString& name : *combo.get_choices()) entries.push_back(name);
    return entries;
}

class ShadersTab : public kvn_test::with_main_frame<kvn_test::clip_test> {
protected:
    void SetUp() override {
        with_main_frame<clip_test>::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it has to be asked for
        // here before cfg is dereferenced.
        if (HasFatalFailure()) return;
        // Read before the next line clears it, so that TearDown() can put the user's setting back.
        kept_filter = (*cfg)->get(kvn_settings::windows_misc_clip_shaders_shader_filter);
        store_filter("");
        renderer.set_names({"0-No-Effect", "Blur", "Glow", "MotionBLUR", "Wave", "ZoomBlur"});
        services.renderer = &renderer;
        imgui = std::make_unique<kvn_test::imgui_test_context>(1200.0f, 800.0f);
        clip->create_panel_widgets();
        // Besides drawing the tab, this first frame runs measure(); until then the click points
        // are all zero.
        draw();
    }
    void TearDown() override {
        // TearDown() runs even when SetUp() stopped early, so cfg may be null here.
        if (cfg) store_filter(kept_filter);
        imgui.reset();
        destroy_clips();
        // The pointer leads to a member of this fixture and must not outlive it.
        services.renderer = nullptr;
        with_main_frame<clip_test>::TearDown();
    }

    void store_filter(const std::string& text) {
        (*cfg)->set(kvn_settings::windows_misc_clip_shaders_shader_filter, text);
    }
    std::string stored_filter() { return (*cfg)->get(kvn_settings::windows_misc_clip_shaders_shader_filter); }

    // One frame with the pointer at (x, y) drawing the clips' tabs one below
    // the other, each under its own id.
    void frame(float x, float y, bool down, const std::vector<kvn_clip*>& clips) {
        imgui->frame(x, y, down, [&] {
            for (kvn_clip* drawn : clips) {
                // All clips are drawn with the same suffix "7", so without an id of their own the
                // widgets of two clips would collide.
                ImGui::PushID(drawn);
                drawn->draw_shaders_tab("7");
                ImGui::PopID();
            }
            // Measured while the frame is open, with the font and style the tab was just drawn
            // with. The points fit only the first clip in the list, whose line is at the top.
            measure();
        });
    }
    void frame(float x, float y = 790.0f, bool down = false) { frame(x, y, down, {clip}); }
    // Parks the pointer at (1190, 790), near the bottom right corner of the 1200 x 800 area and
    // away from the first line, with the button up.
    void draw() { frame(1190.0f); }
    // Takes three frames: ImGui first has to see the pointer over the item, then the press, and a
    // button normally acts on the release.
    void click(float x, float y) {
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, false);
    }
    // The characters wait in ImGui's queue for one frame and go to the active field, so
    // click_field() must come first. Moving the pointer away without a click keeps the field
    // active.
    void type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        draw();
    }

    // Where the first line's items are: the check box, the filter field
    // and the cross, in the test window (padding 8).
    void measure() {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float h = ImGui::GetFrameHeight();
        line_y = style.WindowPadding.y + h / 2.0f;
        checkbox_x = style.WindowPadding.x + h / 2.0f;
        // Follows the layout from left to right: the check box is a square as wide as the frame
        // height, then come its label and the gap to the next item.
        field_x = style.WindowPadding.x + h + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Filter Shaders").x +
                  style.ItemSpacing.x;
        // 80 is the width of the filter field and must match what the tab draws; click_field()
        // aims at its middle, 40. The last 2 pixels put the point inside the cross rather than on
        // its edge.
        cross_x = field_x + 80.0f + style.ItemSpacing.x + style.FramePadding.x + 2.0f;
    }
    void click_checkbox() { click(checkbox_x, line_y); }
    void click_field() { click(field_x + 40.0f, line_y); }
    void click_cross() { click(cross_x, line_y); }
    // Uses the rectangle from the last drawn frame, so the buttons must have been drawn since the
    // layout last changed.
    void click_slot(std::size_t slot) {
        const kvn_rect& r = clip->get_fx_slot_buttons()[slot]->get_screen_rect();
        click((r.x1 + r.x2) / 2.0f, (r.y1 + r.y2) / 2.0f);
    }
    kvn_combo& combo(std::size_t slot, const kvn_clip* of = nullptr) {
        return *(of ? of : clip)->get_fx_slot_combos()[slot];
    }
    // The colour of the frame of slot button k in the last frame.
    ImU32 button_colour(std::size_t slot) {
        const kvn_rect& r = clip->get_fx_slot_buttons()[slot]->get_screen_rect();
        // The window's draw list still holds the last frame's vertices after that frame has ended.
        const ImGuiWindow* window = ImGui::FindWindowByName("test");
        // The first vertex lying exactly on the button's top left corner decides. This needs
        // square corners, since a rounded frame has no vertex there.
        for (const ImDrawVert& vertex : window->DrawList->VtxBuffer)
            if (vertex.pos.x == r.x1 && vertex.pos.y == r.y1) return vertex.col;
        // Zero is fully transparent and so equals neither of the opaque colours the test expects.
        return 0;
    }

    kvn_test::fake_effect_renderer renderer;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
    std::string kept_filter;
    float line_y = 0.0f;
    float checkbox_x = 0.0f;
    float field_x = 0.0f;
    float cross_x = 0.0f;
};

TEST_F(ShadersTab, FilterOffListsEveryEffectAndKeepsTheStoredTextUntouchable) {
    store_filter("blur");
    draw();
    for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_EQ(shaders_tab_entries(combo(slot)), shaders_tab_all_names);
    // The text filters nothing while off but stays stored; the disabled
    // cross cannot empty it.
    EXPECT_EQ(clip->get_shader_filter(), "");
    click_cross();
    EXPECT_EQ(stored_filter(), "blur");
    EXPECT_FALSE(clip->is_shader_filter_enabled());
}

TEST_F(ShadersTab, FilterNarrowsTheSelectedSlotOnlyInAnyCaseAndPicksNothingByItself) {
    click_checkbox();
    ASSERT_TRUE(clip->is_shader_filter_enabled());
    click_field();
    type("bLuR");
    EXPECT_EQ(clip->get_shader_filter(), "bLuR");
    EXPECT_EQ(stored_filter(), "bLuR");
    // The slot's own effect stays first so that the combo still shows it.
    const std::vector<wxString> narrowed{"0-No-Effect", "Blur", "MotionBLUR", "ZoomBlur"};
    EXPECT_EQ(shaders_tab_entries(combo(0)), narrowed);
    EXPECT_EQ(combo(0).get_text(), "0-No-Effect");
    for (std::size_t slot = 1; slot < 4; ++slot) EXPECT_EQ(shaders_tab_entries(combo(slot)), shaders_tab_all_names);

    // Choosing another slot moves the narrowed list there; the chain keeps
    // what was chosen.
    click_slot(2);
    // The click changes the selection during its own last frame; one more frame lets the combos be
    // filled for the new slot.
    draw();
    EXPECT_EQ(clip->get_selected_fx_slot(), 2);
    EXPECT_EQ(clip->get_effect_names(), std::vector<wxString>{"0-No-Effect"});
    EXPECT_EQ(shaders_tab_entries(combo(2)), narrowed);
    EXPECT_EQ(shaders_tab_entries(combo(0)), shaders_tab_all_names);

    // A choice from the narrowed list enters the chain; the list then holds
    // only matches.
    click_slot(0);
    draw();
    ASSERT_EQ(shaders_tab_entries(combo(0)), narrowed);
    // The value 3 is an index into the narrowed list, where it means "ZoomBlur"; in the full list
    // it would be "MotionBLUR".
    combo(0).set_value_from(kvn_io_event{0.0f, 3.0f, 0, 0});
    draw();
    EXPECT_EQ(clip->get_effect_names(), std::vector<wxString>{"ZoomBlur"});
    // "0-No-Effect" is gone because it was listed only as the slot's own effect, and the slot now
    // holds "ZoomBlur", which matches by itself.
    EXPECT_EQ(shaders_tab_entries(combo(0)), (std::vector<wxString>{"Blur", "MotionBLUR", "ZoomBlur"}));
    EXPECT_EQ(combo(0).get_text(), "ZoomBlur");
}

TEST_F(ShadersTab, TheCrossEmptiesTheStoredFilterForGood) {
    store_filter("glow");
    clip->set_shader_filter_enabled(true);
    draw();
    EXPECT_EQ(clip->get_shader_filter(), "glow");
    EXPECT_EQ(shaders_tab_entries(combo(0)), (std::vector<wxString>{"0-No-Effect", "Glow"}));
    click_cross();
    EXPECT_EQ(stored_filter(), "");
    // Further frames would reveal the old text being written back from a copy kept by the clip or
    // the field.
    draw();
    draw();
    EXPECT_EQ(clip->get_shader_filter(), "");
    // The filter is still switched on here; an empty text lets every effect through.
    EXPECT_EQ(shaders_tab_entries(combo(0)), shaders_tab_all_names);
}

TEST_F(ShadersTab, TwoEffectsLeaveTheLastSlotsEmptyAndOnlyTheSelectedButtonIsDarkRed) {
    clip->set_effect_names({"Glow", "Wave"});
    // The second value counts slots from 1, so 2 selects index 1, "Wave".
    clip->receive_notification({static_cast<float>(kvn_clip::effectbank_index), 2.0f, 0.0f, 4.0f});
    ASSERT_EQ(clip->get_selected_fx_slot(), 1);
    draw();
    EXPECT_EQ(combo(0).get_text(), "Glow");
    EXPECT_EQ(combo(1).get_text(), "Wave");
    EXPECT_EQ(combo(2).get_text(), "0-No-Effect");
    EXPECT_EQ(combo(3).get_text(), "0-No-Effect");
    const ImU32 dark_red = ImGui::GetColorU32(ImVec4(0.6f, 0.0f, 0.0f, 1.0f));
    const ImU32 grey = ImGui::GetColorU32(ImVec4(0.45f, 0.45f, 0.45f, 1.0f));
    const std::vector<ImU32> colours{button_colour(0), button_colour(1), button_colour(2), button_colour(3)};
    EXPECT_EQ(colours, (std::vector<ImU32>{grey, dark_red, grey, grey}));
    for (std::size_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(clip->get_fx_slot_buttons()[slot]->get_text(), wxString::Format("%zu", slot + 1));
}

TEST_F(ShadersTab, TheSelectedSlotsParametersAreDrawnAndAMissingWidgetIsSkippedAndLoggedOnce) {
    shaders_tab_counting_widget first;
    shaders_tab_counting_widget third;
    shaders_tab_counting_widget other_effect;
    // "Wave" claims three parameters, but the next line gives widgets only for 0 and 2, so
    // parameter 1 is the missing one.
    renderer.counts = {{"Wave", 3}, {"Glow", 1}};
    renderer.parameters = {{{"Wave", 0}, &first}, {{"Wave", 2}, &third}, {{"Glow", 0}, &other_effect}};
    clip->set_effect_names({"Glow", "Wave"});
    clip->receive_notification({static_cast<float>(kvn_clip::effectbank_index), 2.0f, 0.0f, 4.0f});
    kvn_test::log_recorder log;
    draw();
    // The second frame meets the same gap again, which is what shows that it is logged once and
    // not once per frame.
    draw();
    // The frame goes on past the missing widget.
    EXPECT_EQ(first.draws, 2);
    EXPECT_EQ(third.draws, 2);
    EXPECT_EQ(other_effect.draws, 0);
    const std::vector<kvn_test::log_record> records = log.records();
    const auto about_wave = std::count_if(records.begin(), records.end(), [](const kvn_test::log_record& record) {
        return record.text.find("\"Wave\"") != std::string::npos;
    });
    EXPECT_EQ(about_wave, 1);

    // A slot past the chain shows the parameters of no effect.
    clip->receive_notification({static_cast<float>(kvn_clip::effectbank_index), 4.0f, 0.0f, 4.0f});
    draw();
    // Still the 2 + 2 + 0 draws from before, so the third frame drew no parameter widget.
    EXPECT_EQ(first.draws + third.draws + other_effect.draws, 4);
}

TEST_F(ShadersTab, EveryClipKeepsItsOwnFilteredList) {
    kvn_clip* other = make_clip();
    other->create_panel_widgets();
    store_filter("blur");
    clip->set_shader_filter_enabled(true);
    // This frame is needed: the clip takes up "blur" now, before the shared setting changes to
    // "glow" for the other clip.
    draw();
    store_filter("glow");
    other->set_shader_filter_enabled(true);
    frame(1190.0f, 790.0f, false, {clip, other});
    // Drawn again in reverse order, so that neither list can depend on which clip came last.
    frame(1190.0f, 790.0f, false, {other, clip});
    EXPECT_EQ(shaders_tab_entries(combo(0)), (std::vector<wxString>{"0-No-Effect", "Blur", "MotionBLUR", "ZoomBlur"}));
    EXPECT_EQ(shaders_tab_entries(combo(0, other)), (std::vector<wxString>{"0-No-Effect", "Glow"}));
    // Equal pointers would mean one shared list, which the clip drawn last would overwrite for
    // both.
    EXPECT_NE(combo(0).get_choices(), combo(0, other).get_choices());
}

TEST_F(ShadersTab, FilteredListsFollowTheEffectListChangedInPlace) {
    kvn_clip* other = make_clip();
    other->create_panel_widgets();
    store_filter("blur");
    clip->set_shader_filter_enabled(true);
    other->set_shader_filter_enabled(true);
    frame(1190.0f, 790.0f, false, {clip, other});
    ASSERT_EQ(shaders_tab_entries(combo(0)), (std::vector<wxString>{"0-No-Effect", "Blur", "MotionBLUR", "ZoomBlur"}));
    // The renderer's list changes under the combos, same length, same object.
    renderer.set_names({"0-No-Effect", "Blur", "Glow", "MotionBLUR", "Wave", "RadialBlur"});
    frame(1190.0f, 790.0f, false, {clip, other});
    const std::vector<wxString> narrowed{"0-No-Effect", "Blur", "MotionBLUR", "RadialBlur"};
    EXPECT_EQ(shaders_tab_entries(combo(0)), narrowed);
    EXPECT_EQ(shaders_tab_entries(combo(0, other)), narrowed);
}

}  // namespace
