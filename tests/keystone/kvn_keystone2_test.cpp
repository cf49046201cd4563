// The keystone editor without GL: its first grid and mask, the addresses
// below /kvn/keystone, the name look-ups, the group reply, duplication, the
// create menu, list moves and deletion, and the output proxy rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <wx/tokenzr.h>

#include "control/kvn_osc_reply.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "kvn_keystone2_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_test::labelled_keystone_element;

// The arguments of a reply, in order.
class k2e_recorded_reply : public kvn_osc_reply {
public:
    using value = std::variant<std::int32_t, std::string>;
    // Only strings and integers are kept by value. Other types leave their type name, so a reply
    // that appends an unexpected float or bool shows up as a mismatch instead of passing
    // unnoticed.
    void append_float(float) override { values.emplace_back(std::string("float")); }
    void append_string(const std::string& text) override { values.emplace_back(text); }
    void append_int32(std::int32_t number) override { values.emplace_back(number); }
    void append_bool(bool) override { values.emplace_back(std::string("bool")); }
    void append_rgba(std::uint32_t) override { values.emplace_back(std::string("rgba")); }
    // Array marks leave no trace, so the recorded values are flat and tests cannot see nesting.
    void begin_array() override {}
    void end_array() override {}
    std::size_t packet_size() const override { return 0; }
    std::vector<value> values;
};

bool k2e_logged(const kvn_test::log_recorder& log, const std::string& part) {
    for (const kvn_test::log_record& record : log.records()) {
        if (record.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// Gives plain pointers in list order, so comparing two lists checks identity as well as order: an
// element replaced by an equal one counts as a change.
std::vector<kvn_keystone2element*> k2e_list(const kvn_keystone2& editor) {
    std::vector<kvn_keystone2element*> list;
    for (const auto& entry : editor.elements()) list.push_back(entry.target());
    return list;
}

class Keystone2Editor : public kvn_test::keystone2_widget_test {
protected:
    // The STRTOK mode drops empty tokens, so "" yields none and resolves to the editor itself,
    // while "Grabber/1" yields "Grabber" and "1".
    kvn_wptr<kvn_widget> resolve(const wxString& address) {
        wxStringTokenizer tokens(address, "/", wxTOKEN_STRTOK);
        return editor().resolve_address(tokens, 0);
    }
};

// The other tests call clear_elements() first because of this initial element.
TEST_F(Keystone2Editor, StartsWithOneGridElementAndAFullMaskOfTheRenderSize) {
    ASSERT_EQ(editor().elements().size(), 1u);
    kvn_keystone2element& first = *editor().elements().front().get();
    EXPECT_EQ(first.get_type(), kvn_keystone2element::type_plain);
    EXPECT_EQ(first.keystone_element_name, "Element 1");
    EXPECT_EQ(first.get_edit_mode(), 1);
    EXPECT_DOUBLE_EQ(first.get_x(), 0.5);
    EXPECT_DOUBLE_EQ(first.get_y(), 0.5);

    kvn_bitmask& mask = editor().bitmask();
    EXPECT_EQ(mask.width(), 64);
    EXPECT_EQ(mask.height(), 48);
    // Four bytes for each pixel: 64 * 48 * 4 = 12288.
    ASSERT_EQ(mask.byte_size(), 64u * 48u * 4u);
    EXPECT_TRUE(std::all_of(mask.pixels().begin(), mask.pixels().end(), [](std::uint8_t b) { return b == 255; }));
    ASSERT_NE(mask.element().target(), nullptr);
    EXPECT_EQ(mask.element()->get_type(), kvn_keystone2element::type_bitmask);
    EXPECT_EQ(mask.element()->get_type_label(), "Bitmask");
    // Being outside the list, it is reached through bitmask().element(), as the tests for
    // duplicating and deleting do.
    EXPECT_FALSE(editor().has_element(*mask.element().target())) << "the bitmask element never stands in the list";
    EXPECT_TRUE(editor().get_child("select_blacklevel_indexed")) << "the four indexed receivers are children";
}

// Numbers start at 1 and count within a group in list order, passing over other kinds: Element/2
// is W2 although it stands sixth. Both grabber kinds share one group, so Grabber/2 is the Art-Net
// one. "active" instead needs the full type label, with a selected element of that type.
TEST_F(Keystone2Editor, AddressesResolveGroupsNumbersActivePivotsAndChildren) {
    editor().clear_elements();
    auto& g1 = add(kvn_keystone2element::type_dmx_grabber, "Grabber DMX", "G1");
    auto& w1 = add_warp("W1");
    auto& g2 = add(kvn_keystone2element::type_artnet_grabber, "Grabber Art-Net", "G2");
    auto& s1 = add(kvn_keystone2element::type_softedge, "Softedge", "S1");
    auto& b1 = add(kvn_keystone2element::type_blacklevel, "Black Level", "B1");
    auto& w2 = add_warp("W2");
    // With false the earlier selection stays, so all four elements are selected at once and each
    // group has its own active one.
    kvn_selectablepivot<kvn_keystone2element>::select(&s1, false);
    kvn_selectablepivot<kvn_keystone2element>::select(&w2, false);
    // The black level really is selected, so the null result for "Black Level/active" comes from
    // its kind and not from a missing selection.
    kvn_selectablepivot<kvn_keystone2element>::select(&b1, false);
    kvn_selectablepivot<kvn_keystone2element>::select(&g1, false);

    struct address_case {
        const char* address;
        kvn_widget* want;
    };
    // Pivots are stored column by column with two rows each, so the index is (col - 1) * 2 + (row
    // - 1): col 2, row 1 gives 2, and col 1, row 2 gives 1. The column must come before the row. A
    // null target means that the address finds nothing.
    const address_case cases[] = {
        {"", &editor()},
        {"Grabber/1", &g1},
        {"Grabber/2", &g2},
        {"Grabber/0", nullptr},
        {"Grabber/3", nullptr},
        {"Element/2", &w2},
        {"Element/-1", nullptr},
        {"Black/1", &b1},
        {"Softedge/1", &s1},
        {"Unknown/1", nullptr},
        {"Nothing/1", nullptr},
        {"Element/first", nullptr},
        {"Softedge/active", &s1},
        {"Element/active", &w2},
        {"Black Level/active", nullptr},  // black levels are never "active"
        {"Grabber/active", nullptr},      // the full label must match
        {"Grabber DMX/active", &g1},
        {"Element/1/pivot/col/2/row/1", w1.pivots.at(2).target()},
        {"Element/1/pivot/col/1/row/2", w1.pivots.at(1).target()},
        {"Element/1/pivot/col/3/row/1", nullptr},
        {"Element/1/pivot/row/1/col/1", nullptr},
        {"Element/1/video_track_number", w1.get_child("video_track_number").target()},
        {"Element/1/no_such_child", nullptr},
        {"element/2", &w2},  // address keywords match in any case
        {"softedge/ACTIVE", &s1},
        {"element/1/PIVOT/col/2/row/1", w1.pivots.at(2).target()},
        {"Element/9/video_track_number", nullptr},
    };
    for (const address_case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(resolve(c.address).target(), c.want);
    }
    EXPECT_EQ(resolve("select_grabbers_indexed").target(), editor().get_child("select_grabbers_indexed").target());
    // Needed besides the line above, which would also hold if both look-ups found nothing.
    EXPECT_NE(resolve("select_grabbers_indexed").target(), nullptr);
    EXPECT_EQ(resolve("no_child").target(), nullptr);
}

// The name look-up covers all kinds and returns the first match in list order, so "A" gives the
// warp and not the softedge added after it. Unlike address keywords, names must match in case and
// in trailing blanks.
TEST_F(Keystone2Editor, FindsElementsByExactNameAndListsWarpNamesBackwards) {
    editor().clear_elements();
    auto& a1 = add_warp("A");
    add(kvn_keystone2element::type_softedge, "Softedge", "A");
    add_warp("B");
    struct name_case {
        const char* text;
        kvn_keystone2element* want;
    };
    for (const name_case& c : {name_case{"A", &a1}, name_case{"a", nullptr}, name_case{"A ", nullptr},
                               name_case{"", nullptr}, name_case{"B", editor().elements().back().target()}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(editor().find_element_by_name(c.text).target(), c.want);
    }

    editor().clear_elements();
    add_warp("W1");
    add(kvn_keystone2element::type_softedge, "Softedge", "S");
    add_warp("D");  // a 3D element has type 0 too
    add_warp("W2");
    // The softedge S is left out, since only type 0 is listed, and the last element comes first.
    EXPECT_EQ(editor().list_warp_element_names(), (std::vector<wxString>{"W2", "D", "W1"}));
}

// Each group gives the number of its selected member counted from 1, that member's name, the count
// of members, and all names with a comma after each one. Four groups make 16 values, in the order
// Element, Softedge, Grabber, Black.
TEST_F(Keystone2Editor, TheReplyGivesFourValuesForEachOfFourGroups) {
    using v = k2e_recorded_reply::value;
    editor().clear_elements();
    auto& s1 = add(kvn_keystone2element::type_softedge, "Softedge", "S1");
    auto& s2 = add(kvn_keystone2element::type_softedge, "Softedge", "S2");
    add(kvn_keystone2element::type_blacklevel, "Black Level", "B1");
    // Belongs to none of the four groups, so it must not change any count or name list.
    add(kvn_keystone2element::type_monitor_proxy, "Unknown", "M1");

    struct reply_case {
        const char* what;
        std::vector<kvn_keystone2element*> selected;
        std::vector<v> softedges;
    };
    // In the third case S2 is put into the selection before S1 and is still the one reported.
    // "Last" therefore does not mean the order of selecting; S2 is the later one in the element
    // list.
    const reply_case cases[] = {
        {"none selected", {}, {v{-1}, v{std::string()}, v{2}, v{std::string("S1,S2,")}}},
        {"S1 selected", {&s1}, {v{1}, v{std::string("S1")}, v{2}, v{std::string("S1,S2,")}}},
        {"the last selected member counts", {&s2, &s1}, {v{2}, v{std::string("S2")}, v{2}, v{std::string("S1,S2,")}}},
    };
    // A group without members gives -1, an empty name, 0 and an empty list, so the reply keeps its
    // length and a reader can rely on fixed positions.
    const std::vector<v> empty_group{v{-1}, v{std::string()}, v{0}, v{std::string()}};
    for (const reply_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is filled directly, so the one from the previous case must be emptied
        // first.
        editor().selection_list.clear();
        for (kvn_keystone2element* element : c.selected) editor().selection_list.emplace_back(element);
        k2e_recorded_reply reply;
        editor().osc_append_reply(reply);
        std::vector<v> want = empty_group;                                                // Element
        want.insert(want.end(), c.softedges.begin(), c.softedges.end());                  // Softedge
        want.insert(want.end(), empty_group.begin(), empty_group.end());                  // Grabber
        want.insert(want.end(), {v{-1}, v{std::string()}, v{1}, v{std::string("B1,")}});  // Black
        EXPECT_EQ(reply.values, want);
    }
}

// Both refusals must leave the element list as it was. The message boxes add up over the test,
// hence one after the first call and two after the second.
TEST_F(Keystone2Editor, DuplicatingWithoutSelectionOrOnTheBitmaskOnlyShowsAMessage) {
    const auto before = k2e_list(editor());
    editor().duplicate_selected_elements();
    ASSERT_EQ(services.modal_dialogs.boxes().size(), 1u);
    EXPECT_EQ(services.modal_dialogs.boxes()[0].message, "M001: No element selected");
    EXPECT_EQ(services.modal_dialogs.boxes()[0].caption, "Message");
    EXPECT_EQ(k2e_list(editor()), before);

    // The mask's element can be selected although it is not in the list, so duplication has to
    // refuse it explicitly.
    kvn_selectablepivot<kvn_keystone2element>::select(editor().bitmask().element().target(), false);
    editor().duplicate_selected_elements();
    ASSERT_EQ(services.modal_dialogs.boxes().size(), 2u);
    EXPECT_EQ(services.modal_dialogs.boxes()[1].message, "M003: cannot duplicate bitmask");
    EXPECT_EQ(k2e_list(editor()), before);
}

// One failing element must not stop the others. R refuses and is only logged, K is copied, and the
// list grows from two to three with the copy at the end.
TEST_F(Keystone2Editor, DuplicatingCopiesEverySelectedElementAndReportsTheOneThatFails) {
    editor().clear_elements();
    auto& keep = add_warp("K");
    auto& refuse = add_warp("R");
    refuse.refuse_duplicate = true;
    keep.set_position_xy(0.25f, 0.75f);
    kvn_selectablepivot<kvn_keystone2element>::select(&keep, false);
    kvn_selectablepivot<kvn_keystone2element>::select(&refuse, false);

    // Has to exist before the call, or the message about R would not be recorded.
    kvn_test::log_recorder log;
    editor().duplicate_selected_elements();
    EXPECT_TRUE(k2e_logged(log, "M010: Cannot duplicate keystone2 element"));
    ASSERT_EQ(editor().elements().size(), 3u);
    kvn_keystone2element& copy = *editor().elements().back().get();
    EXPECT_NE(&copy, &keep);
    EXPECT_EQ(copy.keystone_element_name, "K");
    EXPECT_DOUBLE_EQ(copy.get_x(), 0.25);
    EXPECT_DOUBLE_EQ(copy.get_y(), 0.75);
    ASSERT_EQ(editor().selection_list.size(), 1u);
    EXPECT_EQ(editor().selection_list.front().target(), &copy);
    // The selection is held in two places, the editor's selection_list and the selection shared by
    // the pivots. Both must name the copy alone, or a later command would act on the originals.
    const auto selected = kvn_selectablepivot<kvn_keystone2element>::get_all_selected();
    ASSERT_EQ(selected.size(), 1u) << "the copies replace the selection";
    EXPECT_EQ(selected.front().target(), &copy);
}

TEST_F(Keystone2Editor, TheCreateMenuAppendsTheBuiltKindsOnly) {
    // No monitors: "Keystone 3D" finds none to set up for and makes nothing
    // (its GL test makes one).
    kvn_test::fake_display_targets no_monitors;
    services.targets = &no_monitors;
    const kvn_test::log_recorder log;
    EXPECT_EQ(editor().create_menu_labels(), (std::vector<wxString>{"Keystone", "Keystone 3D", "Softedge", "Blacklevel",
                                                                    "DMX Grabber", "Art-Net Grabber"}));
    struct menu_case {
        const char* label;
        std::size_t added;
        std::int32_t type;
    };
    // Labels must match exactly: "keystone" in lower case and the empty label create nothing. In
    // rows that add nothing the type is a filler and is not read.
    for (const menu_case& c : {menu_case{"Keystone", 1, 0}, menu_case{"Softedge", 1, 2}, menu_case{"Blacklevel", 1, 3},
                               menu_case{"Keystone 3D", 0, 0}, menu_case{"keystone", 0, 0}, menu_case{"", 0, 0}}) {
        SCOPED_TRACE(c.label);
        const std::size_t before = editor().elements().size();
        editor().create_element_menu(c.label);
        ASSERT_EQ(editor().elements().size(), before + c.added);
        // Without a new element, back() would return one made by an earlier row.
        if (c.added == 0) continue;
        EXPECT_EQ(editor().elements().back().get()->get_type(), c.type);
        if (c.type == kvn_keystone2element::type_blacklevel) {
            const kvn_keystone2element& black = *editor().elements().back().get();
            // The width is right minus left: 0 - (-0.25) = 0.25.
            EXPECT_FLOAT_EQ(black.output_rect[2] - black.output_rect[0], 0.25f) << "(-0.25, -0.5)-(0, 0.5)";
            EXPECT_EQ(black.iprecision, 2);
        }
        if (c.type != kvn_keystone2element::type_plain) continue;
        const kvn_keystone2element& made = *editor().elements().back().get();
        EXPECT_EQ(made.get_type(), kvn_keystone2element::type_plain);
        EXPECT_EQ(made.inumpivots, 2);
        EXPECT_EQ(made.iprecision, 10);
        EXPECT_FLOAT_EQ(made.output_rect[0], -0.5f);
        EXPECT_FLOAT_EQ(made.texture_rect[2], 1.0f);
    }
    std::size_t no_monitor_errors = 0;
    for (const kvn_test::log_record& record : log.records())
        no_monitor_errors +=
            record.text.find("M019: 3D keystone element error: there is no monitor 1") != std::string::npos;
    // Exactly one, from the "Keystone 3D" row. The unknown labels must not log this error, and
    // neither must the kinds that need no monitor.
    EXPECT_EQ(no_monitor_errors, 1u);
}

// A moved element takes the place that the target had before the move. Moving down it ends behind
// the target: A to C's place turns ABCD into BCAD. Moving up it ends in front: D to B's place
// turns that into DBCA.
TEST_F(Keystone2Editor, MovingRemovingAndDeletingKeepTheOrderOfTheRestAndTheElementsAlive) {
    editor().clear_elements();
    auto& a = add_warp("A");
    auto& b = add_warp("B");
    auto& c = add_warp("C");
    auto& d = add_warp("D");
    const auto ref = [](kvn_keystone2element& e) { return kvn_wptr<kvn_keystone2element>(&e); };

    editor().move_element(ref(a), ref(c));
    EXPECT_EQ(k2e_list(editor()), (std::vector<kvn_keystone2element*>{&b, &c, &a, &d}));
    editor().move_element(ref(d), ref(b));
    EXPECT_EQ(k2e_list(editor()), (std::vector<kvn_keystone2element*>{&d, &b, &c, &a}));

    // The list is now D, B, C, A, B; removing B must take out both entries and leave D, C, A.
    editor().append_element(ref(b));  // a second reference goes too
    // Selects C, not the element being removed, so the empty selection below shows that a removal
    // clears the whole selection.
    editor().selection_list.push_back(ref(c));
    editor().remove_element(ref(b));
    EXPECT_EQ(k2e_list(editor()), (std::vector<kvn_keystone2element*>{&d, &c, &a}));
    EXPECT_TRUE(editor().selection_list.empty());
    EXPECT_TRUE(editor().lacks_element(ref(b)));
    EXPECT_EQ(b.keystone_element_name, "B") << "taken out of the list, the element lives on";

    editor().request_delete(c);
    EXPECT_EQ(k2e_list(editor()), (std::vector<kvn_keystone2element*>{&d, &a}));
    // The bitmask's element can be passed here like any other, but the request must leave the list
    // unchanged.
    editor().request_delete(*editor().bitmask().element().target());
    EXPECT_EQ(k2e_list(editor()), (std::vector<kvn_keystone2element*>{&d, &a}));

    editor().append_element({});
    // The name matches nothing, so the search runs past D and A and reaches the empty entry, where
    // it throws instead of skipping it.
    EXPECT_THROW(editor().find_element_by_name("none"), std::runtime_error) << "an empty entry is a Null pointer";
}

// Monitor proxies (type 6) and output-window proxies (type 7) are compared with their own counts,
// so a change in one group leaves the other group's objects alone.
TEST_F(Keystone2Editor, ProxiesStandAtTheEndAndAreRebuiltOnlyWhenTheirCountChanges) {
    kvn_test::fake_display_targets windows;
    windows.windows = 1;
    services.targets = &windows;
    windows.monitor_list.resize(2);
    editor().clear_elements();
    auto& w = add_warp("W");
    editor().rebuild_output_proxies();
    auto types = [this] {
        std::vector<int> list;
        for (const auto& entry : editor().elements()) list.push_back(entry->get_type());
        return list;
    };
    EXPECT_EQ(types(), (std::vector<int>{0, 6, 6, 7}));
    const auto first = k2e_list(editor());

    editor().rebuild_output_proxies();
    // Compares pointers, so proxies replaced by new ones of the same types would fail here.
    EXPECT_EQ(k2e_list(editor()), first) << "the same monitors and windows keep their proxies";

    windows.monitor_list.resize(3);
    // Puts an entry behind the proxies, giving 0, 6, 6, 7, 0. The next rebuild takes out both 6s
    // and appends three new ones, while the 7 and the second 0 keep their order.
    editor().append_element(kvn_wptr<kvn_keystone2element>(&w));
    editor().rebuild_output_proxies();
    EXPECT_EQ(types(), (std::vector<int>{0, 7, 0, 6, 6, 6})) << "only the monitor proxies are made anew";
    // Index 3 of the first list was the output-window proxy; the same object now stands at index
    // 1.
    EXPECT_EQ(editor().elements()[1].target(), first[3]);

    services.shutting_down = true;
    // A change from three monitors to one would normally cause a rebuild, so the unchanged size
    // shows that the shutdown flag is checked first.
    windows.monitor_list.resize(1);
    editor().rebuild_output_proxies();
    EXPECT_EQ(types().size(), 6u) << "nothing while the program goes down";
}

// An element that notes the order in which elements prepared their frame.
class k2e_preparing_element : public labelled_keystone_element {
public:
    // Holds the vector by reference, so all elements made with the same one write into a single
    // shared order.
    k2e_preparing_element(kvn_keystone_editor_link& editor, std::vector<int>& order, int number)
        : labelled_keystone_element(editor, type_plain, "Element"), order_(order), number_(number) {}
    void before_draw_and_render() override { order_.push_back(number_); }

private:
    std::vector<int>& order_;
    int number_;
};

TEST_F(Keystone2Editor, EveryFrameUpdateLetsEachElementPrepareInListOrder) {
    editor().clear_elements();
    std::vector<int> order;
    // The numbers are neither rising nor falling, so an update in sorted or reversed order would
    // give a different result.
    for (int number : {3, 1, 2}) {
        auto& made = editor().make_element<k2e_preparing_element>(editor(), order, number);
        editor().append_element(kvn_wptr<kvn_keystone2element>(&made));
    }
    editor().update();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

// Output windows whose count asks the editor for a rebuild, as a window
// that the rebuild resizes calls back.
class k2e_reentrant_targets : public kvn_test::fake_display_targets {
public:
    // Calls back while the editor is asking for the number of windows, in the middle of a rebuild.
    // Without a guard in the editor the two calls would repeat each other without end.
    std::size_t count() const override {
        ++calls;
        if (editor) editor->rebuild_output_proxies();
        return 2;
    }
    // Null until the test sets it, and count() then only counts and returns 2.
    kvn_keystone2* editor = nullptr;
    // Mutable because count() is const and still has to note the call.
    mutable int calls = 0;
};

TEST_F(Keystone2Editor, ARebuildCalledFromInsideARebuildDoesNothing) {
    k2e_reentrant_targets windows;
    windows.editor = &editor();
    services.targets = &windows;
    editor().clear_elements();
    editor().rebuild_output_proxies();
    EXPECT_EQ(windows.calls, 1) << "the nested call returned before asking again";
    // The outer rebuild still finishes: two windows and no monitors give two proxies, not four.
    EXPECT_EQ(editor().elements().size(), 2u);
}

}  // namespace
