// The preload clip's panel in ImGui frames driven by a hand-made ImGuiIO:
// the icon's width bands, the control buttons (their row without media and
// the Trigger button's hover rule), the settings window's title, the
// placement choice, the mapping-element chooser, the Tags tab and the drop
// pop-up's Copy, Move and Swap.
#include "preload/kvn_preloadclip_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "clips/layers/kvn_layer.h"
#include "preload/kvn_preload_places_fixture.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_preload_places_test {
namespace {

using band = kvn_preloadclip_panel::icon_band;
using placement = kvn_preloadclip_panel::placement;
using action = kvn_preloadclip_panel::drop_action;

// Four places are put on a canvas and the panel is drawn in ImGui frames. The tests act through
// frame() and then read the preload, the canvas or ImGui's window list. The panel object is built
// anew for each draw, so whatever must last from one frame to the next cannot live in it.
class preloadclip_panel_test : public places_test {
protected:
    // The early return matters because a fatal assertion in the base SetUp leaves only that
    // function. Growing to four gives the indexes 0 to 3, shown to the user as numbers 1 to 4.
    void SetUp() override {
        places_test::SetUp();
        if (HasFatalFailure()) return;
        canvas().grow_to(4);
        // The caller gets only a weak pointer, so the fixture has to own the copy. When the source
        // is already gone, the copy stays empty rather than null.
        services.copy_maker = [this](const kvn_wptr<kvn_clip>& source) {
            copies.push_back(std::make_unique<kvn_clip>(clip_services));
            if (kvn_clip* original = source.target()) copies.back()->copy_from(*original, true);
            return kvn_wptr<kvn_clip>(copies.back().get());
        };
    }
    // Shift is put back while the ImGui context still exists. The copies go after the base
    // teardown, so that whatever is taken down there can still reach them.
    void TearDown() override {
        ImGui::GetIO().KeyShift = false;
        places_test::TearDown();
        copies.clear();
    }
    // One call is one ImGui frame, so a click takes several: pointer over the item, button down,
    // button up. The position (-10, -10) used by many tests lies off the display and hovers
    // nothing.
    template <class Draw>
    void frame(ImVec2 pointer, bool left, Draw draw) {
        imgui.frame_with_buttons(pointer, left, false, draw);
    }
    kvn_preloadclip_panel panel(unsigned index) { return kvn_preloadclip_panel(preload_at(index), canvas()); }
    kvn_preloadclip& filled(unsigned index, const wxString& name) {
        kvn_preloadclip& p = preload_at(index);
        p.set_media(movie(name), true);
        return p;
    }

    // The children of that name drawn in the last frame.
    static int drawn_children(const char* name) {
        // ImGui names a child window parent/name_ID. Cutting after the last slash and asking for
        // the name plus an underscore at position 0 keeps a parent's name or a longer child name
        // from matching. Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole
        // name is compared.
        const std::string part = std::string(name) + "_";
        int found = 0;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            const std::string full(window->Name);
            const std::string last = full.substr(full.rfind('/') + 1);
            // ImGui copies Active into WasActive when a frame begins, so the flag speaks of the
            // frame before the current one. The same content has to be drawn twice before it is
            // counted.
            if (window->WasActive && last.rfind(part, 0) == 0) ++found;
        }
        return found;
    }

    // The child of that name drawn in the last frame; null when none.
    static ImGuiWindow* drawn_child(const std::string& name) {
        // The match is the same as in drawn_children, but the first hit is returned, so the name
        // must be unique among the children on show.
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            const std::string full(window->Name);
            if (window->WasActive && full.substr(full.rfind('/') + 1).rfind(name + "_", 0) == 0) return window;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<kvn_clip>> copies;
    kvn_test::imgui_test_context imgui{900.0f, 700.0f};
};

// The width counts in units, pixels divided by the DPI scale: 140 pixels at scale 2 are 70 units
// and fall in the same band as 70 pixels at scale 1. The limits are 69.9 for the last picture-only
// width and 70 for the first with a title; 300 still belongs to the middle band and 301 does not.
TEST_F(preloadclip_panel_test, icon_bands_follow_the_tile_width_at_two_dpi_scales) {
    struct row {
        float width_units;
        band expected;
    };
    const row rows[] = {{69.0f, band::picture_only},
                        {69.9f, band::picture_only},
                        {70.0f, band::title_picture_numbered},
                        {300.0f, band::title_picture_numbered},
                        {301.0f, band::title_numbered}};
    for (const float scale : {1.0f, 2.0f})
        for (const row& r : rows)
            EXPECT_EQ(kvn_preloadclip_panel::band_for_width(r.width_units * scale, scale), r.expected)
                << r.width_units << " x " << scale;
}

// At 60 pixels only the body child exists; at 200 and 400 one header and one footer join it. The
// body is checked at each width, so missing bands cannot come from nothing having been drawn.
TEST_F(preloadclip_panel_test, an_icon_body_shows_header_and_footer_bands_above_the_smallest_width) {
    filled(0, "clip");
    struct row {
        float width;
        int bands;
    };
    for (const row r : {row{60.0f, 0}, row{200.0f, 1}, row{400.0f, 1}}) {
        const auto draw_body = [&] {
            ImGui::BeginChild("tile", ImVec2(r.width, r.width), false, ImGuiWindowFlags_NoScrollbar);
            bool active = false;
            panel(0).draw_icon_body("##1", active);
            ImGui::EndChild();
        };
        frame(ImVec2(-10.0f, -10.0f), false, draw_body);
        // Needed because drawn_children reads the state of the frame before: after a single frame
        // it would still see the children of the previous width.
        frame(ImVec2(-10.0f, -10.0f), false, draw_body);
        EXPECT_EQ(drawn_children("header"), r.bands) << r.width;
        EXPECT_EQ(drawn_children("footer"), r.bands) << r.width;
        EXPECT_EQ(drawn_children("passive_preload_body##1"), 1) << r.width;
    }
}

// Place 1 has no media, yet the row must take up its room. With squares of 20 and a spacing of 8,
// for example, that is 5 x 20 + 4 x 8 = 132 wide, not the 200 passed in.
TEST_F(preloadclip_panel_test, without_media_the_button_row_keeps_five_squares_of_room) {
    ImVec2 from, to;
    frame(ImVec2(-10.0f, -10.0f), false, [&] {
        from = ImGui::GetCursorScreenPos();
        panel(1).draw_control_buttons("##2", ImVec2(200.0f, 20.0f));
        // Reads the last item submitted, so the row has to end with one item that covers all of
        // the room.
        to = ImGui::GetItemRectMax();
    });
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    EXPECT_FLOAT_EQ(to.y - from.y, 20.0f);
    EXPECT_FLOAT_EQ(to.x - from.x, 5.0f * 20.0f + 4.0f * spacing);
}

// Trigger places on the press and takes off on the release, but a release counts only over the
// button. The test first presses and lets go outside, then returns without pressing, and at last
// presses and releases in place.
TEST_F(preloadclip_panel_test, trigger_releases_only_while_the_pointer_is_over_it) {
    kvn_preloadclip& p = filled(0, "clip");
    const float s = 30.0f;
    ImVec2 from;
    // A released layer leaves its track at the end of the frame.
    const auto draw_row = [&] {
        from = ImGui::GetCursorScreenPos();
        panel(0).draw_control_buttons("##1", ImVec2(200.0f, s));
        next_frame();
    };
    // The first frame only finds out where the row starts; the positions below are worked out from
    // it.
    frame(ImVec2(-10.0f, -10.0f), false, draw_row);
    const float step = s + ImGui::GetStyle().ItemSpacing.x;
    // Trigger is the third square, index 2. With squares of 30 and a spacing of 8 its centre lies
    // 2 x 38 + 15 = 91 to the right of the row's start.
    const ImVec2 trigger(from.x + 2.0f * step + s / 2.0f, from.y + s / 2.0f);
    const ImVec2 outside(from.x + 400.0f, from.y + 300.0f);
    frame(trigger, false, draw_row);
    frame(trigger, true, draw_row);
    ASSERT_TRUE(p.get_held_layer()) << "held while pressed over Trigger";
    frame(outside, true, draw_row);
    frame(outside, false, draw_row);
    EXPECT_TRUE(p.get_held_layer()) << "a release off the button is not seen";
    frame(trigger, false, draw_row);
    frame(trigger, false, draw_row);
    EXPECT_TRUE(p.get_held_layer()) << "nor is hovering later";
    // The layer is already held, so this press changes nothing by itself. It is there to make the
    // next frame a release, with the button down before and up now.
    frame(trigger, true, draw_row);
    EXPECT_TRUE(p.get_held_layer());
    frame(trigger, false, draw_row);
    EXPECT_FALSE(p.get_held_layer()) << "the release over the button takes the layer off";
}

// Buttons are addressed by their index in the row: 1 is Once, 3 is Flipflop and 4 is clear. Each
// layer is taken off before the next button is tried, since what Flipflop and Once do depends on
// whether one is held.
TEST_F(preloadclip_panel_test, flipflop_and_once_clicks_place_and_clear_records_an_undo_step) {
    kvn_preloadclip& p = filled(0, "clip");
    p.set_title("Named");
    const float s = 30.0f;
    ImVec2 from;
    const auto draw_row = [&] {
        from = ImGui::GetCursorScreenPos();
        panel(0).draw_control_buttons("##1", ImVec2(200.0f, s));
        // Runs after the row has handled its clicks, so a layer released by a click is gone before
        // the test looks.
        next_frame();
    };
    frame(ImVec2(-10.0f, -10.0f), false, draw_row);
    const float step = s + ImGui::GetStyle().ItemSpacing.x;
    const auto click = [&](int button) {
        const ImVec2 at(from.x + static_cast<float>(button) * step + s / 2.0f, from.y + s / 2.0f);
        frame(at, false, draw_row);
        frame(at, true, draw_row);
        frame(at, false, draw_row);
        frame(ImVec2(-10.0f, -10.0f), false, draw_row);
    };
    click(3);
    EXPECT_TRUE(p.get_held_layer()) << "Flipflop places";
    click(3);
    EXPECT_FALSE(p.get_held_layer()) << "Flipflop again takes off";
    click(1);
    EXPECT_TRUE(p.get_held_layer()) << "Once places and holds";
    p.release();
    next_frame();
    kvn_undo_history& history = kvn_app_context::current().undo_history();
    // Commits whatever the lines above left pending, so that the count starts from a settled
    // history. The commit after the clear does the same for that one change.
    history.commit_pending();
    const std::size_t steps = history.undo_stack.size();
    click(4);
    EXPECT_TRUE(p.get_title().empty()) << "the clear button resets the preload";
    EXPECT_NE(p.get_media(), nullptr) << "and keeps its media";
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), steps + 1) << "one undo step";
}

// Places count from zero and titles from one, so 4 reads as Preload 5. In the second call the
// window's own place comes first as 2, then the selection {3, 0} follows in the given order as 4
// and 1. ImGui shows only the text before ### and takes the window's identity from the rest.
TEST_F(preloadclip_panel_test, the_window_title_names_one_place_or_every_selected_one) {
    EXPECT_EQ(kvn_preloadclip_panel::settings_window_title(4, {}), "Preload 5###active_preload_label");
    EXPECT_EQ(kvn_preloadclip_panel::settings_window_title(1, {3, 0}), "Preloads: 2 and 4 1###active_preload_label");

    // Drawn: the window keeps one identity whatever its title.
    canvas().toggle_selection(place(1));
    canvas().toggle_selection(place(3));
    canvas().set_current(place(1));
    // The group is rebuilt after each change of selection and before the draw that shows it. Place
    // 1 is both current and selected, yet the title names it once.
    canvas().rebuild_multi_edit_group();
    bool open = true;
    frame(ImVec2(-10.0f, -10.0f), false, [&] { panel(1).draw_settings_window(&open); });
    ImGuiWindow* window = ImGui::FindWindowByName("###active_preload_label");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->Name, "Preloads: 2 and 4###active_preload_label");
    canvas().clear_selection();
    canvas().rebuild_multi_edit_group();
    frame(ImVec2(-10.0f, -10.0f), false, [&] { panel(1).draw_settings_window(&open); });
    EXPECT_EQ(ImGui::FindWindowByName("###active_preload_label"), window) << "one identity for every title";
}

// The upper part must keep at least 100 pixels and leave 100 of the available height: with 600
// available, a drag far down stops it at 500 and one far up at 100.
TEST_F(preloadclip_panel_test, the_upper_divider_stays_within_its_bounds_when_dragged_past_them) {
    filled(1, "clip");
    canvas().set_current(place(1));
    bool open = true;
    const auto draw = [&] { panel(1).draw_settings_window(&open); };
    const ImVec2 away(-10.0f, -10.0f);
    frame(away, false, draw);
    frame(away, false, draw);
    ImGuiWindow* window = ImGui::FindWindowByName("###active_preload_label");
    ASSERT_NE(window, nullptr);
    const float avail = window->ContentRegionRect.GetHeight();
    struct row {
        const char* name;
        float drag;
        float expected;
    };
    for (const row r : {row{"far down", 2000.0f, avail - 100.0f}, row{"far up", -2000.0f, 100.0f}}) {
        ImGuiWindow* top = drawn_child("Preload 2##881top");
        ASSERT_NE(top, nullptr) << r.name;
        // Grabs the divider 4 pixels below the upper part. The position is worked out again for
        // each row, because the second drag starts where the first one left the divider.
        const ImVec2 handle(top->Pos.x + 50.0f, top->Pos.y + top->Size.y + 4.0f);
        frame(handle, false, draw);
        frame(handle, true, draw);
        // Four equal moves with the button down, 500 pixels each for 2000, so the bound has to
        // hold over several frames and not just at the release.
        for (int i = 1; i <= 4; ++i)
            frame(ImVec2(handle.x, handle.y + r.drag * static_cast<float>(i) / 4.0f), true, draw);
        frame(ImVec2(handle.x, handle.y + r.drag), false, draw);
        frame(away, false, draw);
        top = drawn_child("Preload 2##881top");
        ASSERT_NE(top, nullptr) << r.name;
        EXPECT_NEAR(top->Size.y, r.expected, 1.0f) << r.name;
    }
}

// The layer goes away between two draws of the same window. The second draw has to choose its
// layer anew, as a pointer kept from the first would be stale.
TEST_F(preloadclip_panel_test, a_held_layer_that_goes_away_leaves_the_window_on_the_own_layer) {
    kvn_preloadclip& p = filled(1, "clip");
    canvas().set_current(place(1));
    ASSERT_TRUE(p.place(1, 0, 0));
    bool open = true;
    frame(ImVec2(-10.0f, -10.0f), false, [&] { panel(1).draw_settings_window(&open); });
    p.release();
    next_frame();
    ASSERT_FALSE(p.get_held_layer());
    EXPECT_NO_THROW(frame(ImVec2(-10.0f, -10.0f), false, [&] { panel(1).draw_settings_window(&open); }));
    EXPECT_TRUE(open);
}

// The mode is derived from the stored values: a name means mapping element, else a track or layer
// number above 0 means track and layer, else it is normal. A choice must therefore store values
// that lead back to it. That is why track and layer turns 0 and 0 into track 1, and why an element
// choice with no name to store ends as normal.
TEST_F(preloadclip_panel_test, placement_choices_as_a_transition_table) {
    struct row {
        const char* name;
        wxString target;
        int track, layer;
        placement chosen;
        std::vector<wxString> elements;
        wxString target_after;
        int track_after, layer_after;
        placement mode_after;
    };
    const std::vector<row> rows = {
        {"normal resets all", "E", 0, 0, placement::normal, {}, "", 0, 0, placement::normal},
        {"normal from track and layer", "", 2, 1, placement::normal, {}, "", 0, 0, placement::normal},
        {"track and layer from nothing takes Track 1",
         "",
         0,
         0,
         placement::track_and_layer,
         {},
         "",
         1,
         0,
         placement::track_and_layer},
        {"track and layer keeps a layer choice",
         "",
         0,
         2,
         placement::track_and_layer,
         {},
         "",
         0,
         2,
         placement::track_and_layer},
        {"track and layer clears the element",
         "E",
         1,
         0,
         placement::track_and_layer,
         {},
         "",
         1,
         0,
         placement::track_and_layer},
        {"element takes the first name",
         "",
         0,
         0,
         placement::mapping_element,
         {"A", "B"},
         "A",
         0,
         0,
         placement::mapping_element},
        {"element with none listed keeps the name",
         "Old",
         1,
         0,
         placement::mapping_element,
         {},
         "Old",
         1,
         0,
         placement::mapping_element},
        {"element with none listed and no name stays normal",
         "",
         0,
         0,
         placement::mapping_element,
         {},
         "",
         0,
         0,
         placement::normal},
    };
    kvn_preloadclip& p = preload_at(0);
    for (const row& r : rows) {
        // The rows share one preload, so all three values are set each time; otherwise a row would
        // start from the result of the one before.
        p.set_keystone_target_name(r.target);
        p.set_track_placement(r.track);
        p.set_layer_placement(r.layer);
        kvn_preloadclip_panel::select_placement(p, r.chosen, r.elements);
        EXPECT_EQ(p.get_keystone_target_name(), r.target_after) << r.name;
        EXPECT_EQ(p.get_track_placement(), r.track_after) << r.name;
        EXPECT_EQ(p.get_layer_placement(), r.layer_after) << r.name;
        EXPECT_EQ(kvn_preloadclip_panel::current_placement(p), r.mode_after) << r.name;
    }
    // The list gathers over the whole table, so A at its front also means that no earlier row
    // showed an element.
    ASSERT_FALSE(services.elements_shown.empty());
    EXPECT_EQ(services.elements_shown.front(), "A") << "the chosen element shows its layer";
}

// Entries run from the last element to the first. A stored name that is not listed is added at the
// end, a listed one is not repeated, and an empty one adds nothing.
TEST_F(preloadclip_panel_test, the_chooser_lists_elements_last_first_and_keeps_a_deleted_target) {
    EXPECT_EQ(kvn_preloadclip_panel::chooser_entries({"A", "B", "C"}, "B"), (std::vector<wxString>{"C", "B", "A"}));
    EXPECT_EQ(kvn_preloadclip_panel::chooser_entries({"A", "B"}, "Gone"), (std::vector<wxString>{"B", "A", "Gone"}));
    EXPECT_EQ(kvn_preloadclip_panel::chooser_entries({}, "Gone"), (std::vector<wxString>{"Gone"}));
    EXPECT_TRUE(kvn_preloadclip_panel::chooser_entries({}, "").empty());

    // Drawn with its element gone, the stored name still shows and stays.
    kvn_preloadclip& p = preload_at(0);
    p.set_keystone_target_name("Gone");
    services.warp_names = {"A"};
    ImVec2 combo;
    const auto draw = [&] {
        combo = ImGui::GetCursorScreenPos();
        panel(0).draw_keystone_target_chooser("##keystone_target");
    };
    frame(ImVec2(-10.0f, -10.0f), false, draw);
    // A point just inside the chooser, as placed by the frame before. Clicking there without
    // picking an entry must not replace the stored name.
    const ImVec2 at(combo.x + 5.0f, combo.y + 5.0f);
    frame(at, true, draw);
    frame(at, false, draw);
    frame(at, false, draw);
    EXPECT_EQ(p.get_keystone_target_name(), "Gone");
}

TEST_F(preloadclip_panel_test, the_tags_tab_writes_an_edit_back_and_leaves_long_tags_alone_otherwise) {
    kvn_preloadclip& p = preload_at(0);
    const wxString long_tags(wxString::FromUTF8("\xc3\xa9"), 1500);  // 3000 bytes
    p.set_tags(long_tags);
    ImVec2 from, to;
    const auto draw = [&] {
        if (ImGui::BeginTabBar("tags_test")) {
            kvn_preloadclip_panel::draw_tags_tab(p, "Tags");
            // This is the rectangle of the last item the tab drew. The click below uses it as the
            // text field, so the field has to come last in the tab.
            from = ImGui::GetItemRectMin();
            to = ImGui::GetItemRectMax();
            ImGui::EndTabBar();
        }
    };
    frame(ImVec2(-10.0f, -10.0f), false, draw);
    frame(ImVec2(-10.0f, -10.0f), false, draw);
    EXPECT_EQ(p.get_tags(), long_tags) << "shown cut, stored as it was";

    p.set_tags("live");
    const ImVec2 inside((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f);
    frame(inside, false, draw);
    frame(inside, true, draw);
    frame(inside, false, draw);
    ImGuiIO& io = ImGui::GetIO();
    // The character is queued for the next frame and goes to the field that has the keyboard, so
    // the click has to come first.
    io.AddInputCharacter('X');
    frame(inside, false, draw);
    EXPECT_TRUE(p.get_tags().Contains("X")) << p.get_tags();
    EXPECT_TRUE(p.get_tags().Contains("live"));
}

// With Shift down the stored choice is carried out in the first frame, without a click. Copy and
// move leave the cells alone even with the update flag set. For a swap the flag decides: {1, 3}
// becomes {3, 1} when the cells follow their preloads to the new numbers, and stays {1, 3} when
// they keep to the places.
TEST_F(preloadclip_panel_test, shift_carries_out_the_drop_choice_at_once) {
    struct row {
        const char* name;
        action choice;
        bool update_playlist;
        std::vector<std::int32_t> cells_after;
    };
    // Cells name place 1 (the source) and place 3 (the target).
    const std::vector<row> rows = {
        {"copy", action::copy, true, {1, 3}},
        {"move", action::move, true, {1, 3}},
        {"swap updating the playlist", action::swap, true, {3, 1}},
        {"swap leaving the playlist", action::swap, false, {1, 3}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A swap changes which object sits where, so each row empties the places and fetches
        // source and target by index again.
        canvas().clear_all_places();
        trigger_cells.numbers = {1, 3};
        kvn_preloadclip& source = filled(0, "source");
        source.set_title("Source title");
        kvn_preloadclip& target = preload_at(2);
        target.set_drop_partner(kvn_wptr<kvn_preloadclip>(&source));
        canvas().panel_state().drop_choice = r.choice;
        canvas().panel_state().drop_updates_playlist = r.update_playlist;
        ImGui::GetIO().KeyShift = true;
        bool done = false;
        frame(ImVec2(-10.0f, -10.0f), false, [&] { done = panel(2).draw_drop_popup(); });
        ImGui::GetIO().KeyShift = false;
        EXPECT_TRUE(done);
        EXPECT_FALSE(target.get_drop_partner()) << "the pop-up forgets the partner";
        EXPECT_EQ(trigger_cells.numbers, r.cells_after);
        // A swap trades the objects themselves, so the reference to the source now finds it at
        // index 2. Copy and move hand over the media and leave the source object in place.
        if (r.choice == action::swap) {
            EXPECT_EQ(&preload_at(2), &source) << "the places changed numbers";
            EXPECT_EQ(source.get_place_index(), 2u);
        } else {
            EXPECT_NE(target.get_media(), nullptr) << "the target took the media";
            EXPECT_EQ(source.get_title().empty(), r.choice == action::move) << "a move clears the source";
        }
    }
}

// Nothing is carried out in three cases: no choice yet, Cancel, and a partner that was destroyed.
// The return value says only whether a choice was carried out, so it is false for Cancel too,
// although the partner is forgotten by then.
TEST_F(preloadclip_panel_test, the_drop_popup_waits_for_a_choice_and_a_vanished_partner_ends_it) {
    kvn_preloadclip& source = filled(0, "source");
    kvn_preloadclip& target = preload_at(2);
    target.set_drop_partner(kvn_wptr<kvn_preloadclip>(&source));
    bool done = true;
    frame(ImVec2(-10.0f, -10.0f), false, [&] { done = panel(2).draw_drop_popup(); });
    EXPECT_FALSE(done);
    EXPECT_TRUE(target.get_drop_partner()) << "no button, no Shift: still open";
    EXPECT_EQ(target.get_media(), nullptr);

    // Cancel, the last item of the pop-up, forgets the partner and does nothing.
    ImVec2 cancel;
    const auto draw = [&] {
        done = panel(2).draw_drop_popup();
        // Taken after the pop-up is drawn and used as the pointer of the next frame, so the first
        // frame below only learns the position.
        cancel = ImGui::GetItemRectMin() + ImVec2(4.0f, 4.0f);
    };
    frame(ImVec2(-10.0f, -10.0f), false, draw);
    frame(cancel, false, draw);
    frame(cancel, true, draw);
    frame(cancel, false, draw);
    EXPECT_FALSE(done);
    EXPECT_FALSE(target.get_drop_partner());
    EXPECT_EQ(target.get_media(), nullptr);

    // The places are destroyed and made again, so source and target above must not be used from
    // here on.
    canvas().destroy_places();
    canvas().grow_to(4);
    kvn_preloadclip& fresh = preload_at(2);
    {
        // The block ends the partner's life before the pop-up is drawn, which leaves the weak
        // pointer in the target empty.
        auto gone = std::make_unique<kvn_preloadclip>(clip_services, services, 9u);
        fresh.set_drop_partner(kvn_wptr<kvn_preloadclip>(gone.get()));
    }
    EXPECT_NO_THROW(frame(ImVec2(-10.0f, -10.0f), false, [&] { done = panel(2).draw_drop_popup(); }));
    EXPECT_FALSE(done);
    EXPECT_FALSE(fresh.get_drop_partner());
}

}  // namespace
}  // namespace kvn_preload_places_test
