// The tabs of the Preload panel: the main tab's list, adding places to a
// tab, the "tabs" element written and read back, and the tabs' undo.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preloadtab.h"
#include "preload/kvn_preloadtabscontainer.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_preload_places_test {
namespace {

// Helpers that turn a tab into a list of indexes and the whole container into one line of XML, so
// the tests can compare plain values.
class preloadtabs_test : public places_test {
protected:
    kvn_preloadtabscontainer& tabs() { return canvas().tabs(); }
    std::vector<int> tab_indexes(const kvn_preloadtab& tab) {
        std::vector<int> indexes;
        // A reference whose place is gone shows up as -1, so a lost place fails the comparison
        // instead of being dereferenced.
        for (const auto& p : tab.places) indexes.push_back(p ? p->get_index() : -1);
        return indexes;
    }
    std::string stored_tabs() {
        TiXmlElement element("tabs");
        tabs().store_tabs(element);
        TiXmlPrinter printer;
        printer.SetIndent("");
        printer.SetLineBreak("");
        element.Accept(&printer);
        return printer.CStr();
    }
    // The fatal check leaves only this helper. After a text that does not parse, the calling test
    // carries on with the tabs it had.
    void load_tabs_text(const char* text) {
        TiXmlDocument document;
        document.Parse(text);
        ASSERT_FALSE(document.Error()) << text;
        tabs().load_tabs(*document.RootElement());
    }
};

TEST_F(preloadtabs_test, the_main_tab_lists_every_place_after_a_refresh) {
    canvas().grow_to(3);
    tabs().refresh_main_tab();
    EXPECT_EQ(tab_indexes(tabs().main_tab()), (std::vector<int>{0, 1, 2}));
    // Asking for index 4 when three places exist makes the bank grow, here to six places, and only
    // requests a refresh. The main tab's list does not change until refresh_main_tab() runs.
    canvas().get_preload_at(4);
    EXPECT_TRUE(tabs().main_tab_refresh_requested());
    tabs().refresh_main_tab();
    EXPECT_EQ(tab_indexes(tabs().main_tab()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(preloadtabs_test, add_to_tab_appends_a_place_once) {
    canvas().grow_to(3);
    kvn_preloadtab& tab = *tabs().add_tab("A");
    EXPECT_TRUE(canvas().add_to_tab(tab, place(2)));
    EXPECT_TRUE(canvas().add_to_tab(tab, place(0)));
    // A place already listed and an empty reference are both refused with false, and neither
    // changes the order, which is the order of adding.
    EXPECT_FALSE(canvas().add_to_tab(tab, place(2)));
    EXPECT_FALSE(canvas().add_to_tab(tab, {}));
    EXPECT_EQ(tab_indexes(tab), (std::vector<int>{2, 0}));
    // A title that is taken gives a null pointer, so a caller may dereference the result only when
    // the title is known to be free.
    EXPECT_EQ(tabs().add_tab("A"), nullptr);
}

TEST_F(preloadtabs_test, the_tabs_element_round_trips) {
    canvas().grow_to(8);
    kvn_preloadtab& a = *tabs().add_tab("A");
    for (int index : {0, 4, 7}) canvas().add_to_tab(a, place(index));
    tabs().add_tab("B");
    const std::string written = stored_tabs();
    // Each index is followed by a comma, the last one too, and a tab without places has no
    // "indexes" attribute at all.
    EXPECT_EQ(written, "<tabs><first_tab /><tab title=\"A\" indexes=\"0,4,7,\" /><tab title=\"B\" /></tabs>");

    // Empties the container first, so that the tabs compared below can only come from the written
    // text.
    load_tabs_text("<tabs/>");
    EXPECT_EQ(tabs().custom_tab_count(), 0u);
    load_tabs_text(written.c_str());
    EXPECT_EQ(stored_tabs(), written);
}

TEST_F(preloadtabs_test, reading_tabs_skips_what_names_nothing) {
    canvas().grow_to(4);
    struct read_case {
        const char* text;
        std::vector<std::string> titles;
        std::vector<std::vector<int>> places;
    };
    // In the third row the bank has places 0 to 3, so "x", 9, -1, 4 and 65536 are dropped and only
    // 2 stays; 65536 must not wrap round to place 0. A repeated title, a tab without a title and a
    // repeated index are skipped as well. An element of another name counts only once a "tab" has
    // come before it.
    const std::vector<read_case> cases = {
        {"<tabs><first_tab/><tab title=\"A\" indexes=\"2,0,\"/><tab title=\"B\"/></tabs>", {"A", "B"}, {{2, 0}, {}}},
        {"<tabs><tab title=\"A\" indexes=\"1,,3\"/><tab title=\"A\" indexes=\"2,\"/></tabs>", {"A"}, {{1, 3}}},
        {"<tabs><tab title=\"A\" indexes=\"x,9,-1,4,65536,2\"/></tabs>", {"A"}, {{2}}},
        {"<tabs><tab indexes=\"1,\"/><other title=\"C\" indexes=\"1,1,\"/></tabs>", {"C"}, {{1}}},
        {"<tabs><other title=\"before the first tab\"/></tabs>", {}, {}},
    };
    for (const read_case& c : cases) {
        // Loading replaces the custom tabs, so the rows do not add up.
        load_tabs_text(c.text);
        std::vector<std::string> titles;
        std::vector<std::vector<int>> places;
        for (std::size_t i = 0; i < tabs().custom_tab_count(); ++i) {
            titles.push_back(tabs().custom_tab(i).get_title().utf8_string());
            places.push_back(tab_indexes(tabs().custom_tab(i)));
        }
        EXPECT_EQ(titles, c.titles) << c.text;
        EXPECT_EQ(places, c.places) << c.text;
    }
}

TEST_F(preloadtabs_test, loading_drops_a_current_custom_tab_back_to_the_main_tab) {
    canvas().grow_to(2);
    tabs().set_current_tab(*tabs().add_tab("A"));
    // The loaded tab has the same title as the current one, but a title does not carry the
    // selection over.
    load_tabs_text("<tabs><tab title=\"A\"/></tabs>");
    EXPECT_EQ(&tabs().current_tab(), &tabs().main_tab());
    tabs().set_current_tab(*tabs().add_tab("B"));
    // The loaded "A" is at index 0, so index 1 is "B", the current tab.
    tabs().remove_tab(1);
    EXPECT_EQ(&tabs().current_tab(), &tabs().main_tab());
}

TEST_F(preloadtabs_test, the_current_tab_survives_new_closed_and_reloaded_tabs) {
    canvas().grow_to(3);
    tabs().add_tab("A");
    kvn_preloadtab& b = *tabs().add_tab("B");
    canvas().add_to_tab(b, place(2));
    tabs().set_current_tab(b);
    // Forty additions make the container grow while b is still in use, so a tab has to stay at its
    // address.
    for (int i = 0; i < 40; ++i) tabs().add_tab(wxString::Format("new %d", i));
    EXPECT_EQ(&tabs().current_tab(), &b) << "new tabs move nothing";
    // Removes "A" and shifts "B" from index 1 to 0. The second remove_tab(0) below therefore
    // closes "B" itself, and b must not be used after it.
    tabs().remove_tab(0);
    EXPECT_EQ(&tabs().current_tab(), &b) << "closing a tab before it moves nothing";
    EXPECT_EQ(tabs().current_tab().get_title(), "B");
    EXPECT_EQ(tab_indexes(tabs().current_tab()), (std::vector<int>{2}));
    tabs().remove_tab(0);
    EXPECT_EQ(&tabs().current_tab(), &tabs().main_tab()) << "closing it falls back to the main tab";
    tabs().set_current_tab(*tabs().add_tab("C"));
    load_tabs_text("<tabs><tab title=\"C\" indexes=\"1,\"/></tabs>");
    EXPECT_EQ(&tabs().current_tab(), &tabs().main_tab()) << "reloaded tabs are new tabs";
    // A tab built outside the container; making it current must not take effect.
    kvn_preloadtab stranger(*services.store, "D", true, 0.5f);
    tabs().set_current_tab(stranger);
    EXPECT_EQ(&tabs().current_tab(), &tabs().main_tab()) << "only the container's own tabs become current";
}

TEST_F(preloadtabs_test, a_selection_added_to_a_tab_appends_what_is_new_as_one_step) {
    canvas().grow_to(4);
    kvn_preloadtab& tab = *tabs().add_tab("A");
    canvas().add_to_tab(tab, place(1));
    kvn_undo_history& history = kvn_app_context::current().undo_history();
    // Closes whatever is still pending, so that the count taken next grows only by what this test
    // does.
    history.commit_pending();
    const std::size_t before = history.undo_stack.size();
    // Place 1 is in the tab already, so only 0 and 3 are new.
    for (int index : {0, 1, 3}) canvas().toggle_selection(place(index));
    tabs().add_selection_to_tab(tab);
    std::vector<int> listed = tab_indexes(tab);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], 1) << "what was there stays first";
    // Only the part behind the first entry is sorted: the test leaves open in which order a
    // selection is appended, but not that the old entry comes first.
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed, (std::vector<int>{1, 0, 3})) << "the new ones behind";
    EXPECT_TRUE(canvas().selected_places().empty());
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), before + 1);
    canvas().toggle_selection(place(3));
    tabs().add_selection_to_tab(tab);
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), before + 1) << "nothing new, no step";
}

TEST_F(preloadtabs_test, undo_brings_back_a_removed_tab_with_its_places) {
    canvas().grow_to(3);
    kvn_preloadtab& a = *tabs().add_tab("A");
    canvas().add_to_tab(a, place(1));
    // One step is pushed with the tab still there and one after its removal, so a single undo goes
    // back to the state that has it.
    tabs().push_undo_step();
    tabs().remove_tab(0);
    tabs().push_undo_step();
    ASSERT_EQ(tabs().custom_tab_count(), 0u);

    kvn_app_context::current().undo_history().undo_last();
    ASSERT_EQ(tabs().custom_tab_count(), 1u);
    EXPECT_EQ(tabs().custom_tab(0).get_title(), "A");
    EXPECT_EQ(tab_indexes(tabs().custom_tab(0)), (std::vector<int>{1}));
}

}  // namespace
}  // namespace kvn_preload_places_test
