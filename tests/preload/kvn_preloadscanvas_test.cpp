// The preloads canvas's place list: growth by doubling and its limit, the
// look-up that never grows, undo steps of the preloads' properties, clearing
// and destroying places, the current place, the multi-edit group, and files
// dropped onto the panel.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "preload/kvn_preload_multi_edit_group.h"
#include "preload/kvn_preload_places_fixture.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_preload_places_test {
namespace {

// Checks how the canvas makes, finds, resets and destroys its places, and how edits to one place
// reach others. Most tests call the canvas directly and draw no frames; where a pointer matters,
// the places' boxes and the ImGui pointer are set by hand. Undo is checked through the history
// shared by the application context, whose pending changes are committed before its steps are
// counted. The multi-edit tests build on this fixture: they open a place, select others and then
// form the group, in that order, because the group comes from both.
class preloadscanvas_test : public places_test {
protected:
    kvn_undo_history& history() { return kvn_app_context::current().undo_history(); }
    std::size_t undo_steps() {
        history().commit_pending();
        return history().undo_stack.size();
    }
};

TEST_F(preloadscanvas_test, get_preload_at_doubles_until_the_place_fits_and_stops_at_the_limit) {
    struct growth_case {
        unsigned start;
        unsigned index;
        int count_after;
    };
    // A canvas of 3 asked for index 5 doubles once to 6; one of 1 asked for index 9 goes 2, 4, 8,
    // 16. From nothing even index 0 gives 2 places, and index 300 gives 512. Index 2 already fits
    // in 3. From 65536 on the request is refused, and the count stays at 4.
    for (const growth_case& c :
         {growth_case{0, 0, 2}, growth_case{3, 5, 6}, growth_case{3, 2, 3}, growth_case{1, 9, 16},
          growth_case{0, 300, 512}, growth_case{4, 65536, 4}, growth_case{4, 70000, 4}}) {
        // Each case needs its own starting count, so the places of the case before are ended
        // first.
        canvas().destroy_places();
        canvas().grow_to(c.start);
        const kvn_wptr<kvn_preloadclip> preload = canvas().get_preload_at(c.index);
        EXPECT_EQ(canvas().place_count(), c.count_after) << c.start << " -> " << c.index;
        // An index at or over the limit gives an empty pointer, which callers have to check before
        // using it.
        if (c.index < kvn_preloadscanvas::max_places) {
            ASSERT_TRUE(preload) << c.index;
            EXPECT_EQ(preload->get_place_index(), c.index);
        } else {
            EXPECT_FALSE(preload) << c.index;
        }
    }
}

TEST_F(preloadscanvas_test, a_canvas_going_away_takes_its_places_with_it) {
    // The second canvas gets its own maker and is destroyed within the test, so the fixture's
    // canvas keeps its places.
    places_maker other_maker{clip_services, services};
    kvn_wptr<kvn_preloadscanvas> other(new kvn_preloadscanvas(*services.store, other_maker, trigger_cells));
    other->grow_to(3);
    const kvn_wptr<kvn_preloadspacebase> first = other->find_place(0);
    const kvn_wptr<kvn_preloadclip> preload = other->get_preload_at(2);
    // The pointers kept above do not hold their targets alive: they turn empty when the canvas
    // takes its places and preloads with it.
    other.destroy_target();
    EXPECT_FALSE(first);
    EXPECT_FALSE(preload);
}

TEST_F(preloadscanvas_test, find_place_answers_existing_places_only_and_never_grows) {
    canvas().grow_to(3);
    preload_at(1).set_media(movie());
    for (int index : {0, 1, 2}) EXPECT_TRUE(canvas().find_place(index)) << index;
    // These cover a negative index, the first one past the end, a large one that get_preload_at
    // would grow for, and one far over the limit.
    for (int index : {-1, 3, 65535, 1 << 20}) EXPECT_FALSE(canvas().find_place(index)) << index;
    EXPECT_EQ(canvas().place_count(), 3);
    // The maker's count shows that the misses did not create a place, not even one dropped again
    // at once.
    EXPECT_EQ(maker.made, 3);
}

TEST_F(preloadscanvas_test, a_growth_is_one_undo_step_and_undoing_it_keeps_the_places) {
    canvas().grow_to(2);
    const std::size_t before = undo_steps();
    // Adding 38 places is a single step, and asking again for a count already reached records
    // nothing.
    canvas().grow_to(40);
    EXPECT_EQ(undo_steps(), before + 1);
    canvas().grow_to(40);
    EXPECT_EQ(undo_steps(), before + 1);

    history().undo_last();
    // Undo brings back properties, not the number of places, so pointers to the added places stay
    // good.
    EXPECT_EQ(canvas().place_count(), 40);
}

TEST_F(preloadscanvas_test, undo_restores_the_preloads_properties) {
    canvas().grow_to(2);
    preload_at(1).get_child("Speed")->setValue(0.25f);
    preload_at(1).set_track_placement(1);
    // Each push closes one set of changes, so a single undo takes back both the speed and the
    // track placement, to the values of the first push and not to the defaults.
    canvas().push_undo_step();
    preload_at(1).get_child("Speed")->setValue(0.75f);
    preload_at(1).set_track_placement(2);
    canvas().push_undo_step();

    history().undo_last();
    EXPECT_FLOAT_EQ(preload_at(1).get_child("Speed")->get_value(), 0.25f);
    EXPECT_EQ(preload_at(1).get_track_placement(), 1);
    history().redo_last();
    EXPECT_FLOAT_EQ(preload_at(1).get_child("Speed")->get_value(), 0.75f);
    EXPECT_EQ(preload_at(1).get_track_placement(), 2);
}

TEST_F(preloadscanvas_test, the_undo_state_lists_every_place_with_every_property_selected) {
    canvas().grow_to(3);
    // Everything is deselected first, to show that the undo state does not depend on what is
    // selected for other uses.
    canvas().property_selection().select_all(false);
    const TiXmlDocument state = canvas().get_undo_state();
    const TiXmlElement* preloads = state.FirstChildElement("preloads");
    ASSERT_NE(preloads, nullptr);
    int index = 0;
    // Only the first element is looked up by name; the later ones are taken whatever they are
    // called, so a stray sibling would upset the index check.
    for (const TiXmlElement* p = preloads->FirstChildElement("preload"); p; p = p->NextSiblingElement(), ++index) {
        int stored = -1;
        EXPECT_EQ(p->QueryIntAttribute("index", &stored), TIXML_SUCCESS);
        EXPECT_EQ(stored, index);
        EXPECT_NE(p->FirstChildElement("Clip")->FirstChildElement(), nullptr);
    }
    EXPECT_EQ(index, 3);
    // Taking the undo state leaves every property selected, so the deselection made above does not
    // survive it.
    for (const auto& group : canvas().property_selection().groups)
        for (const auto& entry : group.entries) EXPECT_TRUE(entry.selected) << entry.name;
}

TEST_F(preloadscanvas_test, clearing_all_places_leaves_them_empty_and_reset_and_destroying_ends_them) {
    canvas().grow_to(3);
    for (unsigned i = 0; i < 3; ++i) {
        preload_at(i).set_media(movie());
        preload_at(i).set_title("title");
        preload_at(i).set_track_placement(1);
    }
    // Kept across both calls: clearing must keep the same place object, while destroying must turn
    // this pointer empty.
    const kvn_wptr<kvn_preloadspacebase> first = place(0);
    canvas().clear_all_places();
    EXPECT_EQ(canvas().place_count(), 3);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(place(static_cast<int>(i))->has_media()) << i;
        EXPECT_EQ(preload_at(i).get_title(), "") << i;
        EXPECT_EQ(preload_at(i).get_track_placement(), 0) << i;
    }
    EXPECT_EQ(place(0), first);

    canvas().destroy_places();
    EXPECT_EQ(canvas().place_count(), 0);
    EXPECT_FALSE(first);
    // The main tab refers to the same places, so its list has to be emptied along with them.
    EXPECT_TRUE(canvas().tabs().main_tab().places.empty());
}

TEST_F(preloadscanvas_test, select_preload_opens_one_place_and_minus_one_closes_it) {
    canvas().grow_to(3);
    // The opened place is returned and becomes the current one as well.
    const kvn_wptr<kvn_preloadspacebase> opened = canvas().select_preload(1);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->is_open());
    EXPECT_EQ(canvas().get_current(), place(1));

    // At most one place is open, so opening place 2 closes place 1 without a separate call.
    canvas().select_preload(2);
    EXPECT_FALSE(place(1)->is_open());
    EXPECT_TRUE(place(2)->is_open());

    // With -1 there is no place to return, so the result is empty although the call did its work.
    EXPECT_FALSE(canvas().select_preload(-1));
    EXPECT_FALSE(place(2)->is_open());
    EXPECT_FALSE(canvas().get_current());

    canvas().select_preload(0);
    canvas().close_current();
    EXPECT_FALSE(place(0)->is_open());
    EXPECT_FALSE(canvas().get_current());
}

TEST_F(preloadscanvas_test, the_place_opens_from_its_button_and_preload_and_closes_from_close_preview) {
    canvas().grow_to(1);
    kvn_preloadspacebase& p = *place(0);
    struct notification_case {
        float id;
        float kind;
        bool open_after;
    };
    // The cases run on one place, so each result depends on the one before. Ids 0 and 1 open the
    // place and id 2 closes it, but only with kind 1: id 2 with kind 0 leaves it open. Id -1 does
    // not close an open place, and id 7 does not open a closed one.
    for (const notification_case& c :
         {notification_case{0, 1, true}, notification_case{2, 1, false}, notification_case{1, 1, true},
          notification_case{2, 0, true}, notification_case{-1, 1, true}, notification_case{2, 1, false},
          notification_case{7, 1, false}}) {
        p.receive_notification({c.id, 1.0f, 0.0f, c.kind});
        EXPECT_EQ(p.is_open(), c.open_after) << c.id << " kind " << c.kind;
    }
}

TEST_F(preloadscanvas_test, the_address_rewrite_takes_each_members_place_number) {
    struct rewrite_case {
        const char* address;
        int place_index;
        const char* expected;
    };
    // Addresses count places from 1, so index 4 is written as 5 and the rest of the address is
    // kept. An address without anything after the number, one outside the preloads or one without
    // a numeric place gives an empty string.
    for (const rewrite_case& c :
         {rewrite_case{"/kvn/preload/3/Speed", 4, "/kvn/preload/5/Speed"},
          rewrite_case{"/kvn/preload/3/layer/opacity", 8, "/kvn/preload/9/layer/opacity"},
          rewrite_case{"/kvn/preload/65536/KeyIn", 0, "/kvn/preload/1/KeyIn"}, rewrite_case{"/kvn/preload/3", 4, ""},
          rewrite_case{"/kvn/track/1/Speed", 4, ""}, rewrite_case{"/kvn/preload/x/Speed", 4, ""}}) {
        EXPECT_EQ(kvn_preload_multi_edit_group::rewrite_address(c.address, c.place_index), c.expected) << c.address;
    }
}

// Sets up place index 2 as the open one and 4 and 8 as its group, with the address objects needed
// to pass a changed control on to them.
class preloadscanvas_multi_edit_test : public preloadscanvas_test {
protected:
    void SetUp() override {
        preloadscanvas_test::SetUp();
        // The base SetUp may have failed fatally, which does not stop this one by itself.
        if (HasFatalFailure()) return;
        canvas().grow_to(10);
        bank = std::make_unique<places_address_bank>(canvas());
        // The editor is built on the bank, so the bank has to exist first.
        editor = std::make_unique<places_address_editor>(*bank);
        // The registry gets a pointer to the editor, while the unique_ptr remains its owner.
        registry->enter_address_resolver("preload", kvn_wptr<kvn_address_subresolver>(editor.get()));
        bank->enter_addresses(*registry);
        // Place number 3 open, 5 and 9 selected with it.
        canvas().select_preload(2);
        // The open place is selected too, but the group leaves it out because it is the source of
        // the copies.
        for (int index : {2, 4, 8}) canvas().toggle_selection(place(index));
        // The group is worked out from the open place and the selection as they are now, so this
        // comes after both.
        canvas().rebuild_multi_edit_group();
    }
    void TearDown() override {
        // Taken down in reverse order, the editor before the bank it uses, and both before the
        // base fixture ends what they refer to.
        editor.reset();
        bank.reset();
        preloadscanvas_test::TearDown();
    }
    std::unique_ptr<places_address_bank> bank;
    std::unique_ptr<places_address_editor> editor;
};

TEST_F(preloadscanvas_multi_edit_test, the_group_holds_the_other_selected_places_marked) {
    EXPECT_TRUE(place(4)->has_multi_edit_mark());
    EXPECT_TRUE(place(8)->has_multi_edit_mark());
    EXPECT_FALSE(place(2)->has_multi_edit_mark());
    // Three places are selected, but the open one is not a member, which leaves two.
    EXPECT_EQ(canvas().multi_edit_group().members().size(), 2u);
    EXPECT_TRUE(canvas().multi_edit_group().is_valid());
}

TEST_F(preloadscanvas_multi_edit_test, listed_addresses_are_copied_under_each_members_number) {
    preload_at(2).get_child("Speed")->setValue(0.25f);
    // Only the first address has an effect. The unknown control and the track address are passed
    // over without keeping the first from being copied.
    canvas().multi_edit_group().apply({"/kvn/preload/3/Speed", "/kvn/preload/3/NoSuchControl", "/kvn/track/1/x"},
                                      *registry);
    for (unsigned index : {4u, 8u}) EXPECT_FLOAT_EQ(preload_at(index).get_child("Speed")->get_value(), 0.25f);
    // Place 5 is outside the group; comparing it with the untouched place 0 saves knowing the
    // control's default.
    EXPECT_FLOAT_EQ(preload_at(5).get_child("Speed")->get_value(), preload_at(0).get_child("Speed")->get_value());
}

TEST_F(preloadscanvas_multi_edit_test, closing_the_open_place_copies_its_layer_settings_to_the_group) {
    preload_at(2).own_layer_settings().Opacity.setValue(0.3f);
    // Closing has to copy the settings before the group is dissolved, as the members are no longer
    // known afterwards.
    canvas().close_current();

    for (unsigned index : {4u, 8u}) EXPECT_FLOAT_EQ(preload_at(index).own_layer_settings().Opacity.get_value(), 0.3f);
    // Place 5 shows that the copy goes to the members and not to every place.
    EXPECT_NE(preload_at(5).own_layer_settings().Opacity.get_value(), 0.3f);
    EXPECT_FALSE(place(4)->has_multi_edit_mark());
    EXPECT_FALSE(canvas().multi_edit_group().is_valid());
    EXPECT_TRUE(canvas().multi_edit_group().members().empty());
}

// Files dropped onto the Preload panel (the drop point is ImGui's pointer):
// the place drawn under it imports them from its own number on; beside
// every place they are imported after the last place.
TEST_F(preloadscanvas_test, files_dropped_on_the_panel_go_to_the_place_under_the_pointer_else_after_the_last) {
    // The drop reads the pointer from ImGui, so a context has to exist although no frame is drawn.
    kvn_test::imgui_test_context imgui(800.0f, 600.0f);
    canvas().grow_to(3);
    for (int i = 0; i < 3; ++i) {
        const auto left = static_cast<float>(10 + 60 * i);
        // The boxes cover x 10 to 60, 70 to 120 and 130 to 180, with gaps of 10 between them and y
        // from 10 to 60.
        place(i)->set_bbox(kvn_rect{left, 10.0f, left + 50.0f, 60.0f});
    }
    const std::set<wxString> files{"/media/a.mov", "/media/b.png"};
    struct drop_case {
        float x, y;
        unsigned start;
    };
    // 35 lies in place 0 and 140 in place 2. The point at y 300 is under every box and x 65 is in
    // the gap between two, so both go to number 3, the first one after the three places.
    for (const drop_case& c :
         {drop_case{35, 35, 0}, drop_case{140, 20, 2}, drop_case{100, 300, 3}, drop_case{65, 35, 3}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        services.opened.clear();
        ImGui::GetIO().MousePos = ImVec2(c.x, c.y);
        EXPECT_TRUE(canvas().drop_files(files));
        // Both files arrive in a single import with one starting number, not as one import per
        // file.
        ASSERT_EQ(services.opened.size(), 1u);
        EXPECT_EQ(services.opened[0].second, c.start);
        EXPECT_EQ(services.opened[0].first.size(), 2u);
    }
    // A place not drawn in the last frame takes nothing.
    place(1)->set_bbox(kvn_rect());
    services.opened.clear();
    // This point was inside place 1 until its box was emptied, so the files now go after the last
    // place.
    ImGui::GetIO().MousePos = ImVec2(85, 35);
    EXPECT_TRUE(canvas().drop_files(files));
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_EQ(services.opened[0].second, 3u);
}

// Files dropped on the button of an empty place (kind 16, which the file
// browser's drops recognise) reach the place's preload and are imported
// from that place on.
TEST_F(preloadscanvas_test, files_dropped_on_an_empty_places_button_are_imported_from_that_place) {
    canvas().grow_to(3);
    kvn_preloadbutton& button = place(1)->get_button();
    EXPECT_EQ(button.get_type_id(), 16);
    services.opened.clear();
    // The drop goes straight to the button, so no box or pointer takes part and the starting
    // number comes from the place itself.
    EXPECT_TRUE(button.drop_files({"/media/a.mov"}));
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_EQ(services.opened[0].second, 1u);
    EXPECT_EQ(services.opened[0].first.size(), 1u);
}

}  // namespace
}  // namespace kvn_preload_places_test
