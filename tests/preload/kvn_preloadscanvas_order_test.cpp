// The preloads canvas renumbering its places (removing gaps, swapping) with
// the playlist's trigger cells following, its name list, the add-places
// dialog, and a tab's click selection, sort order, zoom and removals.
#include <gtest/gtest.h>
#include <imgui.h>
#include <tinyxml.h>

#include <unistd.h>
#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/spinctrl.h>

#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preloadtab.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_preload_places_test {
namespace {

// Answers the number dialog with a value typed into its field, or cancels.
class order_number_dialogs : public kvn_test::fake_modal_dialogs {
public:
    // Message boxes are handed to the base's answers and are not counted here. For any other
    // dialog an empty answer cancels; otherwise the spin controls among the direct children get
    // the value and the dialog is accepted.
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog)) return answer_message_box(*box);
        ++dialogs_shown;
        if (!answer) return wxID_CANCEL;
        for (wxWindow* child : dialog.GetChildren())
            if (auto* field = dynamic_cast<wxSpinCtrl*>(child)) {
                // The range is noted on the way, so that a test can check the limits the dialog
                // gave its field.
                least = field->GetMin();
                most = field->GetMax();
                field->SetValue(*answer);
            }
        return wxID_OK;
    }
    // Without a value the dialog is cancelled.
    std::optional<int> answer;
    // Stays at -1 until a spin control has been seen, which tells a missing field from a minimum
    // of 0.
    int least = -1;
    int most = -1;
};

// The helpers turn the canvas's state into short strings and number lists, so a whole arrangement
// is compared at once: "A-B" is media A on place 0, nothing on place 1 and media B on place 2.
class preloadscanvas_order_test : public places_test {
protected:
    // Pending changes are committed first; otherwise the latest change could be missing from the
    // count.
    std::size_t undo_steps() {
        kvn_undo_history& history = kvn_app_context::current().undo_history();
        history.commit_pending();
        return history.undo_stack.size();
    }
    // Places holding media where the pattern has a letter (its media name).
    void fill(const std::string& pattern) {
        // The pattern's length decides how far the canvas grows. A dash leaves its place
        // untouched, so it stands for an empty place only on a fresh canvas.
        canvas().grow_to(static_cast<unsigned>(pattern.size()));
        for (std::size_t i = 0; i < pattern.size(); ++i)
            if (pattern[i] != '-') preload_at(static_cast<unsigned>(i)).set_media(movie(std::string(1, pattern[i])));
    }
    std::string order() {
        std::string shown;
        for (const auto& p : canvas().get_places()) {
            wxString name;
            p->get_preload().get_display_name(name);
            // An empty place is shown as a dash and not by its display name, which keeps one
            // character per place.
            shown += p->has_media() ? name.utf8_string() : "-";
        }
        return shown;
    }
    // Read in list order, so 0, 1, 2 and so on means that the places' numbers agree with their
    // positions after a move.
    std::vector<int> numbers() {
        std::vector<int> found;
        for (const auto& p : canvas().get_places()) found.push_back(p->get_index());
        return found;
    }
    kvn_preloadtab& custom_tab(std::vector<int> indexes) {
        // The count is read before the tab is added, so tabs made one after another get different
        // names. Places are listed in the order of the given indexes.
        kvn_preloadtab& tab = *canvas().tabs().add_tab("T" + std::to_string(canvas().tabs().custom_tab_count()));
        for (int index : indexes) canvas().add_to_tab(tab, place(index));
        return tab;
    }
    std::vector<int> selected() {
        std::vector<int> found;
        for (const auto& p : canvas().get_places())
            if (canvas().is_in_selection(p)) found.push_back(p->get_index());
        return found;
    }
};

TEST_F(preloadscanvas_order_test, removing_gaps_moves_media_forward_and_the_trigger_cells_follow) {
    fill("A-B-");
    // Trigger cells count places from 1, while place indexes count from 0. Cell 3 names B on index
    // 2; B moves to index 1, so the cell becomes 2. Cell 2 named the gap, and with two media it
    // becomes 4. Cells 1 and 4 keep their numbers.
    trigger_cells.numbers = {1, 2, 3, 4};
    const std::size_t before = undo_steps();
    canvas().remove_gaps();
    EXPECT_EQ(order(), "AB--");
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(trigger_cells.numbers, (std::vector<int>{1, 4, 2, 4}))
        << "B's cell follows B; the moved-back place's cell names the media count plus two";
    EXPECT_EQ(undo_steps(), before + 1);
    EXPECT_EQ(trigger_cells.playlist_steps, 1);
    // The look-up by number has to agree with the list after the renumbering.
    EXPECT_EQ(canvas().find_place(1), place(1));

    SCOPED_TRACE("without gaps nothing is recorded");
    canvas().remove_gaps();
    EXPECT_EQ(order(), "AB--");
    EXPECT_EQ(undo_steps(), before + 1);
    EXPECT_EQ(trigger_cells.playlist_steps, 1);
}

TEST_F(preloadscanvas_order_test, swapping_places_retargets_the_cells_only_when_asked) {
    fill("AB-");
    trigger_cells.numbers = {1, 2, 1, 3};
    canvas().swap_places(place(0), place(1), false);
    EXPECT_EQ(order(), "BA-");
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(trigger_cells.numbers, (std::vector<int>{1, 2, 1, 3}));
    // Indexes 0 and 2 are the cell numbers 1 and 3, so these two trade values and 2 stays: 1, 2,
    // 1, 3 becomes 3, 2, 3, 1.
    canvas().swap_places(place(0), place(2), true);
    EXPECT_EQ(order(), "-AB");
    EXPECT_EQ(trigger_cells.numbers, (std::vector<int>{3, 2, 3, 1}));
    // An empty pointer is refused with an exception and not passed over silently.
    EXPECT_THROW(canvas().swap_places({}, place(0), true), std::runtime_error);
}

TEST_F(preloadscanvas_order_test, the_name_list_is_cached_until_invalidated) {
    fill("A-");
    // An empty place is listed by its number counted from 1, so index 1 gives "2". The temporary
    // vector lives until the end of the full expression, long enough for the array to copy from
    // it.
    EXPECT_EQ(canvas().list_preload_names(), (wxArrayString(2, std::vector<wxString>{"A", "2"}.data())));
    preload_at(1).set_media(movie("C"));
    EXPECT_EQ(canvas().list_preload_names()[1], "2") << "cached";
    canvas().invalidate_names();
    EXPECT_EQ(canvas().list_preload_names()[1], "C");
}

TEST_F(preloadscanvas_order_test, the_add_places_dialog_takes_0_to_500) {
    canvas().grow_to(2);
    order_number_dialogs dialogs;
    struct dialog_case {
        std::optional<int> answer;
        int count_after;
    };
    // The cases share one canvas, so the counts add up and their order matters: 2 + 7 = 9, then 0
    // and a cancel change nothing, 600 is held to 500 and gives 509, and -4 is held to 0.
    for (const dialog_case& c : {dialog_case{7, 9}, dialog_case{0, 9}, dialog_case{std::nullopt, 9},
                                 dialog_case{600, 509}, dialog_case{-4, 509}}) {
        dialogs.answer = c.answer;
        canvas().add_places_dialog(dialogs, nullptr);
        // In the message -1 stands for the cancelled case.
        EXPECT_EQ(canvas().place_count(), c.count_after) << (c.answer ? *c.answer : -1);
    }
    EXPECT_EQ(dialogs.least, 0);
    EXPECT_EQ(dialogs.most, 500);
}

TEST_F(preloadscanvas_order_test, clicks_select_with_ctrl_shift_and_a_missing_anchor) {
    canvas().grow_to(6);
    kvn_preloadtab& tab = custom_tab({2, 3, 4, 5});
    // The two flags are Ctrl and Shift, in this order.
    tab.click_place(canvas(), place(2), false, false);
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    EXPECT_EQ(canvas().get_anchor(), place(2));
    tab.click_place(canvas(), place(5), false, true);
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_FALSE(canvas().get_anchor()) << "a further Shift click starts anew";
    // The range click before this one dropped the anchor, so Shift has nothing to reach from and
    // place 3 is selected alone.
    tab.click_place(canvas(), place(3), false, true);
    EXPECT_EQ(selected(), (std::vector<int>{3}));
    // Taking the last place out of the selection with Ctrl clears the anchor as well; the Ctrl
    // click on place 4 below adds it and sets a new one.
    tab.click_place(canvas(), place(3), true, false);
    EXPECT_EQ(selected(), (std::vector<int>{}));
    EXPECT_FALSE(canvas().get_anchor());
    tab.click_place(canvas(), place(4), true, false);
    EXPECT_EQ(canvas().get_anchor(), place(4));

    SCOPED_TRACE("an anchor the tab does not list is no anchor");
    // The tab lists places 2 to 5, so place 0 has no position in it from which a range could run.
    // The Shift click then acts like a plain one and moves the anchor to place 5.
    canvas().set_anchor(place(0));
    tab.click_place(canvas(), place(5), false, true);
    EXPECT_EQ(selected(), (std::vector<int>{5}));
    EXPECT_EQ(canvas().get_anchor(), place(5));
    EXPECT_EQ(tab.position_of(place(0)), kvn_preloadtab::not_listed);
}

TEST_F(preloadscanvas_order_test, the_list_order_follows_each_column_in_both_directions) {
    fill("B-A");
    // Media sizes: place 0 is 100 x 40 frames long, place 2 longer.
    owned_media[1]->set_frames(300, 40.0f);
    struct sort_case {
        int column;
        ImGuiSortDirection direction;
        std::string order;
    };
    // Descending lists increasing values here: numbers 0, 1, 2 in column 0, names A, B in column 1
    // and the shorter media first in column 3. In columns 1 and 3 the empty place comes last in
    // both directions, while column 0 orders it by its number like the others.
    const std::vector<sort_case> cases = {
        {0, ImGuiSortDirection_Descending, "B-A"}, {0, ImGuiSortDirection_Ascending, "A-B"},
        {1, ImGuiSortDirection_Descending, "AB-"}, {1, ImGuiSortDirection_Ascending, "BA-"},
        {3, ImGuiSortDirection_Descending, "BA-"}, {3, ImGuiSortDirection_Ascending, "AB-"},
    };
    for (const sort_case& c : cases) {
        // The sort specs are filled by hand, so the comparison is tested without drawing a table.
        // The column is recognised by its user id.
        ImGuiTableColumnSortSpecs spec{};
        spec.ColumnUserID = static_cast<ImGuiID>(c.column);
        spec.SortDirection = c.direction;
        ImGuiTableSortSpecs specs{};
        specs.Specs = &spec;
        specs.SpecsCount = 1;
        // A copy is sorted, so each case starts from the canvas's own order. std::sort needs a
        // strict ordering from the comparison, also between equal places.
        std::vector<kvn_wptr<kvn_preloadspacebase>> sorted = canvas().get_places();
        std::sort(sorted.begin(), sorted.end(), [&specs](const auto& a, const auto& b) {
            return kvn_preloadtab::compare_by_sort_specs(specs, a, b);
        });
        std::string shown;
        for (const auto& p : sorted) {
            wxString name;
            p->get_preload().get_display_name(name);
            shown += p->has_media() ? name.utf8_string() : "-";
        }
        EXPECT_EQ(shown, c.order) << "column " << c.column << " direction " << c.direction;
    }
}

TEST_F(preloadscanvas_order_test, zoom_stays_within_the_slider) {
    struct zoom_case {
        float zoom;
        int tenths;
    };
    // Tenths are held between 3 and 15, so 0 gives 3 and 9 gives 15. NaN compares false with every
    // bound and has no defined conversion to int, so its result of 3 has to be settled before the
    // conversion.
    for (const zoom_case& c : {zoom_case{0.5f, 5}, zoom_case{1.5f, 15}, zoom_case{0.3f, 3}, zoom_case{0.0f, 3},
                               zoom_case{9.0f, 15}, zoom_case{std::nanf(""), 3}})
        EXPECT_EQ(kvn_preloadtab::zoom_tenths(c.zoom), c.tenths) << c.zoom;
    EXPECT_FLOAT_EQ(kvn_preloadtab::zoom_from_tenths(15), 1.5f);
    EXPECT_FLOAT_EQ(kvn_preloadtab::zoom_from_tenths(99), 1.5f);
    kvn_preloadtab tab(*services.store, "Z", true, kvn_preloadtab::zoom_from_tenths(15));
    // 1.5 times 144 is 216, and below 0.3 times 144 is 43.2.
    EXPECT_FLOAT_EQ(tab.icon_edge(), 216.0f);
    tab.set_zoom(kvn_preloadtab::zoom_from_tenths(3));
    EXPECT_NEAR(tab.icon_edge(), 43.2f, 1e-4f);
}

TEST_F(preloadscanvas_order_test, pending_removals_clear_in_the_main_tab_and_unlist_in_a_custom_tab) {
    fill("ABC");
    kvn_preloadtab& tab = custom_tab({0, 1, 2});
    for (int index : {0, 2}) canvas().toggle_selection(place(index));
    // The request only marks the selected places; the tab's list and the media change when the
    // pending removals are applied.
    tab.request_remove_selected(canvas());
    // Counted after the request, so the difference shows the step of the applying alone.
    const std::size_t before = undo_steps();
    tab.apply_pending_removals(canvas());
    EXPECT_EQ(tab.places, (std::vector<kvn_wptr<kvn_preloadspacebase>>{place(1)}));
    EXPECT_EQ(order(), "ABC") << "references only";
    EXPECT_EQ(undo_steps(), before + 1);

    // No frame is drawn here, so the main tab's list is brought up to date by hand before it is
    // used.
    canvas().tabs().refresh_main_tab();
    kvn_preloadtab& main = canvas().tabs().main_tab();
    // Places 0 and 2 are still selected after leaving the custom tab. In the main tab the same
    // request empties them, but all three places stay listed.
    main.request_remove_selected(canvas());
    main.apply_pending_removals(canvas());
    EXPECT_EQ(order(), "-B-");
    EXPECT_EQ(main.places.size(), 3u);
    EXPECT_EQ(undo_steps(), before + 2);
    // The first call used up the pending removals, so repeating it changes nothing.
    main.apply_pending_removals(canvas());
    EXPECT_EQ(undo_steps(), before + 2) << "nothing pending, nothing recorded";
}

TEST_F(preloadscanvas_order_test, the_list_texts_of_a_place_and_their_blanks) {
    fill("A-");
    const kvn_preloadspacebase& with = *place(0).target();
    const kvn_preloadspacebase& without = *place(1).target();
    EXPECT_EQ(with.get_name_text(), "A");
    // The texts of an empty place are a single space, whereas the media kind has an empty name.
    EXPECT_EQ(without.get_name_text(), " ");
    EXPECT_EQ(without.get_length_text(), " ");
    EXPECT_EQ(without.get_size_text(), " ");
    EXPECT_EQ(kvn_preloadspacebase::media_kind_name(without.get_media_kind()), "");
    EXPECT_EQ(kvn_preloadspacebase::media_kind_name(with.get_media_kind()), "ffmpeg");
    // Trimming tells a real length from the single space of a blank one.
    EXPECT_FALSE(with.get_length_text().Trim().empty());
    owned_media[0]->set_size(1280, 720);
    EXPECT_EQ(with.get_size_text(), "1280x720");
    // The frame count alone gives no length: with a frame duration of 0 the text stays blank
    // although there are 100 frames.
    owned_media[0]->set_frames(100, 0.0f);
    EXPECT_EQ(with.get_length_text(), " ") << "no frame duration, no frame count";
}

TEST_F(preloadscanvas_order_test, the_undo_document_reads_as_xml_and_restores_the_places) {
    fill("A--");
    // A child whose name is no XML name is in the document too.
    ASSERT_TRUE(preload_at(1).get_child("Place this Preload on Layer .."));
    preload_at(1).set_layer_opacity(0.25);
    TiXmlDocument state = canvas().get_undo_state();
    const TiXmlElement* preloads = state.FirstChildElement("preloads");
    ASSERT_TRUE(preloads);
    int expected = 0;
    // The loop visits every child element, not just those named preload, so a foreign element
    // would fail the name check. The indexes have to run 0, 1, 2 without a gap, empty places
    // included.
    for (const TiXmlElement* element = preloads->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        EXPECT_EQ(element->ValueStr(), "preload");
        int index = -1;
        element->QueryIntAttribute("index", &index);
        EXPECT_EQ(index, expected++);
    }
    EXPECT_EQ(expected, 3);

    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("kvn_preload_undo_" + std::to_string(::getpid()) + ".xml")).string();
    ASSERT_TRUE(state.SaveFile(file.c_str()));
    // The result is 0 only if xmllint ran and could parse the file, so the test needs that tool to
    // be installed.
    const int read = std::system(("xmllint --noout '" + file + "' 2>/dev/null").c_str());
    // Removed before the check, so the file goes away when the check fails too.
    std::filesystem::remove(file);
    EXPECT_EQ(read, 0) << "every element name is a name xmllint reads";

    // The value is moved away from the saved 0.25 first; otherwise a restore that did nothing
    // would pass.
    preload_at(1).set_layer_opacity(1.0);
    canvas().set_undo_state(state);
    EXPECT_NEAR(preload_at(1).get_layer_opacity(), 0.25, 1e-6);
    EXPECT_EQ(canvas().place_count(), 3) << "a state removes no place and adds none it does not list";
}

}  // namespace
}  // namespace kvn_preload_places_test
