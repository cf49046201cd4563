// The combo box: rows and scrolling with more and fewer entries than rows,
// the wheel, reopening, type-ahead, arrows, picking a row, the values, both
// XML forms and the shared list of entries.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/event.h>

#include <string>
#include <vector>

#include "kvn_combo_fixture.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

// Drives the combo by calling its handlers directly with hand-made events, without a window or a
// canvas. The tests then read the selection, the offset, the row texts and what the target heard.
class Combo : public kvn_test::combo_test {
protected:
    // The wheel reaches the combo only while a part of it is hovered.
    void wheel(int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        combo->handle_event(event);
    }
    void key(int code, wxChar character = 0) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        // Without a character of its own, the key code serves as one too.
        event.m_uniChar = character ? character : static_cast<wxChar>(code);
        combo->handle_event(kvn_wxkeyevent(event, kvn_wxkeyevent::character));
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) key(*c, static_cast<wxChar>(*c));
    }
    // One release on the box opens a closed list and closes an open one; no press has to come
    // first.
    void release_on_combo() { combo->handle_mouseevent(t_widget_mouse_event{5, 5, kvn_mouse_kind::release, 0}); }
    // Rows without an entry come out as empty texts, so the size is always the number of rows.
    std::vector<wxString> row_texts() const {
        std::vector<wxString> out;
        for (const auto& row : combo->get_rows()) out.push_back(row->get_text());
        return out;
    }
    bool hovered = false;
};

// A combo whose own box counts as hovered when the test says so.
class hover_combo : public kvn_combo {
public:
    // Keeps a reference to the flag, not a copy, so a test can turn hovering on after the combo is
    // built.
    explicit hover_combo(const bool& hovered_flag) : hovered(hovered_flag) {}
    std::int64_t get_hover_time() override { return hovered ? 5 : 0; }
    const bool& hovered;
};

TEST_F(Combo, RowsShowTheEntriesFromTheOffsetAndScrollOnlyWhenEntriesOutnumberRows) {
    struct rows_case {
        int entries, rows;
        bool scrollable;
        std::vector<wxString> shown;
    };
    // Equal numbers of entries and rows do not scroll. Spare rows stay empty, and with no rows at
    // all the list does not scroll although it has two entries.
    const std::vector<rows_case> cases = {
        {10, 4, true, {"e0", "e1", "e2", "e3"}},
        {3, 5, false, {"e0", "e1", "e2", "", ""}},
        {4, 4, false, {"e0", "e1", "e2", "e3"}},
        {2, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.rows << " rows");
        fill(c.entries, c.rows);
        EXPECT_EQ(combo->is_scrollable(), c.scrollable);
        EXPECT_EQ(row_texts(), c.shown);
        EXPECT_EQ(combo->get_text(), wxS("e0"));
    }
}

TEST_F(Combo, WheelScrollsALongListAndStepsTheSelectionInAShortOne) {
    combo = std::make_unique<hover_combo>(hovered);
    // The combo built by the fixture has just been replaced, so the new one needs its target
    // again.
    combo->set_target(owner->self(), 7);
    hovered = true;
    fill(10, 4);
    wheel(-120);  // one notch down
    // The position falls from 1 at the top by one entry in ten for each notch.
    EXPECT_FLOAT_EQ(combo->get_scroll_position(), 0.9f);
    // The wheel moves the position; this call carries it over to the offset and the rows.
    combo->follow_scroll_position();
    EXPECT_FLOAT_EQ(combo->get_scroll_offset(), 1.0f);
    EXPECT_EQ(row_texts(), (std::vector<wxString>{"e1", "e2", "e3", "e4"}));
    // Ten notches in all would reach offset 10, but the last full page of 4 rows starts at 10 - 4
    // = 6.
    for (int i = 0; i < 9; ++i) wheel(-120);
    combo->follow_scroll_position();
    EXPECT_FLOAT_EQ(combo->get_scroll_offset(), 6.0f);  // the last page, not beyond
    EXPECT_EQ(combo->get_selection(), 0);

    // Three entries in ten rows cannot scroll, so from here the wheel steps the selection instead.
    fill(3, 10);
    combo->set_selection(1);
    wheel(120);  // up: the previous entry
    EXPECT_EQ(combo->get_selection(), 0);
    wheel(120);  // at the start nothing changes
    EXPECT_EQ(combo->get_selection(), 0);
    wheel(-120);
    EXPECT_EQ(combo->get_selection(), 1);
    // Stepping with the wheel changes the selection without telling the target.
    EXPECT_TRUE(kinds().empty());
}

TEST_F(Combo, ReopeningWithoutPickingRestoresTheOffsetAndPickingARowSelectsIt) {
    fill(10, 4);
    combo->set_selection(2);
    release_on_combo();
    ASSERT_TRUE(combo->is_open());
    EXPECT_TRUE(static_cast<kvn_combo::key_receiver&>(*combo).has_exclusive());
    combo->set_selection(7);  // as scrolling with the keys would
    release_on_combo();
    EXPECT_FALSE(combo->is_open());
    // Back to 2, the offset at opening, although selecting 7 had moved the list in between.
    EXPECT_FLOAT_EQ(combo->get_scroll_offset(), 2.0f);
    EXPECT_EQ(row_texts()[0], wxS("e2"));

    release_on_combo();
    // A row reports itself as first_row_index plus its place on screen. Row 1 at offset 2 is entry
    // 3.
    combo->receive_notification(t_widget_notification{kvn_combo::first_row_index + 1.0f, 0, 0, 1.0f});
    EXPECT_FALSE(combo->is_open());
    EXPECT_EQ(combo->get_selection(), 3);
    EXPECT_EQ(combo->get_text(), wxS("e3"));
    // Only the pick is heard, neither the set_selection calls nor the opening and closing.
    EXPECT_EQ(kinds(), std::vector<float>{1.0f});
    release_on_combo();
    release_on_combo();  // closed again: a pick keeps its offset
    EXPECT_FLOAT_EQ(combo->get_scroll_offset(), 3.0f);
}

TEST_F(Combo, EmptyRowsAreNotClickableAndAPressOutsideBeforeTheFirstDrawKeepsTheListOpen) {
    fill(3, 10);
    release_on_combo();
    // Row 5 exists, as there are ten, but the three entries end at row 2.
    combo->receive_notification(t_widget_notification{kvn_combo::first_row_index + 5.0f, 0, 0, 1.0f});
    EXPECT_TRUE(combo->is_open());
    EXPECT_TRUE(kinds().empty());
    combo->handle_mouseevent(t_widget_mouse_event{900, 900, kvn_mouse_kind::other_pressed, 0});
    EXPECT_TRUE(combo->is_open());
}

TEST_F(Combo, TypeAheadFindsLoweredEntriesAndTabCyclesThroughTheMatches) {
    struct typing_case {
        const char* what;
        std::vector<int> keys;  // characters, Tab and Backspace
        int selected;
    };
    // Entries are lowered before the search, the typed text is not, so "AL" matches nothing. "al"
    // is in Alpha (0) and alphabet (3), and Tab goes round between them; "el" is found inside
    // Delta (4).
    const std::vector<typing_case> cases = {
        {"two letters", {'a', 'l'}, 0},
        {"tab to the next match", {'a', 'l', WXK_TAB}, 3},
        {"tab wraps", {'a', 'l', WXK_TAB, WXK_TAB}, 0},
        {"upper case finds nothing", {'A', 'L'}, 2},
        {"in the middle of an entry", {'e', 'l'}, 4},
        {"backspace on empty text keeps it", {WXK_BACK}, 2},
        {"backspace widens the search", {'b', 'x', WXK_BACK}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_with({"Alpha", "beta", "Gamma", "alphabet", "Delta"}, 3);
        // No case that finds a match ends on 2, so a 2 afterwards means that nothing was found.
        combo->set_selection(2);
        release_on_combo();
        for (int k : c.keys) key(k, static_cast<wxChar>(k));
        EXPECT_EQ(combo->get_selection(), c.selected);
        // A selection sets the offset to its own index, even past the last full page: 4 here,
        // where 5 entries in 3 rows would end at 2.
        EXPECT_FLOAT_EQ(combo->get_scroll_offset(), static_cast<float>(c.selected));
        key(WXK_RETURN);
        EXPECT_FALSE(combo->is_open());
        // The typed text is read from the class, not from one combo, so text left over would leak
        // into the next case.
        EXPECT_TRUE(kvn_combo::get_typeahead_text().empty());
        // Only the last notification is compared, because the list of those heard is not cleared
        // between cases.
        EXPECT_EQ(kinds().back(), 1.0f);
    }
}

TEST_F(Combo, ArrowsMoveTheSelectionAndStopAtTheEnds) {
    struct arrow_case {
        int start, code, selected;
    };
    // Left goes with Down to the next entry, Right with Up to the previous one. Unlike Tab in
    // type-ahead, the arrows do not wrap at the ends.
    const std::vector<arrow_case> cases = {
        {1, WXK_LEFT, 2}, {1, WXK_DOWN, 2}, {1, WXK_UP, 0},   {1, WXK_RIGHT, 0},
        {2, WXK_DOWN, 2}, {0, WXK_UP, 0},   {2, WXK_LEFT, 2},
    };
    fill(3, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.code);
        combo->set_selection(c.start);
        key(c.code);
        EXPECT_EQ(combo->get_selection(), c.selected);
    }
    EXPECT_TRUE(kinds().empty());
}

TEST_F(Combo, SetValueMapsByRowsAndGetValueByEntries) {
    fill(8, 4);
    combo->set_selection(2);
    // Selection 2 of 8 entries.
    EXPECT_FLOAT_EQ(combo->get_value(), 0.25f);
    struct value_case {
        float value;
        int selected;
    };
    // Fractions are taken of the 4 rows, not of the 8 entries: 0.5 gives 2 and 0.75 gives 3. The
    // value 3.0 acts as a number counted from 1 and gives 2; 9.0 stops at 3, the last row.
    for (const auto& c : std::vector<value_case>{{0.5f, 2}, {-1.0f, 0}, {0.75f, 3}, {3.0f, 2}, {9.0f, 3}}) {
        SCOPED_TRACE(c.value);
        combo->setValue(c.value);
        EXPECT_EQ(combo->get_selection(), c.selected);
    }
    // Each setValue call is heard once, also when its value is out of range; the set_selection
    // above is not heard.
    EXPECT_EQ(kinds().size(), 5u);
    combo->set_choices(nullptr);
    // With no entries to divide by, the value is 0.
    EXPECT_FLOAT_EQ(combo->get_value(), 0.0f);
    combo->setValue(0.5f);  // no choices: nothing to select
    EXPECT_EQ(combo->get_selection(), 0);
}

TEST_F(Combo, XmlStoresTheSelectionAndReadsBothForms) {
    fill(8, 4);
    combo->set_selection(5);
    TiXmlElement root("Root");
    combo->store_xml(&root);
    const TiXmlElement* stored = root.FirstChildElement("Choice2");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Attribute("value"), "5");
    EXPECT_NE(stored->FirstChildElement("InnerWidget"), nullptr);

    struct xml_case {
        const char* xml;
        int selected;
    };
    // With "elements" the value is a fraction, 0.5 of 4 giving 2; without it, the value is the
    // index itself. The order matters: 30 is beyond the 8 entries and keeps the 3 that the case
    // before it loaded.
    const std::vector<xml_case> cases = {
        {R"(<Choice2 elements="4" value="0.5"/>)", 2},
        {R"(<Choice2 value="3"/>)", 3},
        {R"(<Choice2 value="30"/>)", 3},  // out of range: kept
        {R"(<Choice2/>)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        doc.Parse(c.xml);
        combo->load_xml(doc.RootElement(), 0);
        EXPECT_EQ(combo->get_selection(), c.selected);
    }
}

TEST_F(Combo, TheSharedListOutlivesItsOwnerAndRefreshAllShowsInPlaceChanges) {
    fill(3, 3);
    // A weak pointer sees when the list is freed without keeping it alive.
    std::weak_ptr<wxArrayString> watched = list;
    (*list)[1] = wxS("renamed");
    // The combo gets no word of a change made inside the list, so the rows are brought up to date
    // by this call.
    kvn_combo::refresh_all();
    EXPECT_EQ(row_texts()[1], wxS("renamed"));
    list.reset();  // the owner lets go
    ASSERT_FALSE(watched.expired());
    // Reads the list after its owner has let go, which works because the combo holds a share of
    // it.
    combo->set_selection(1);
    EXPECT_EQ(combo->get_text(), wxS("renamed"));
    combo.reset();
    // The combo held the last share, so the list goes with it.
    EXPECT_TRUE(watched.expired());
}

}  // namespace
