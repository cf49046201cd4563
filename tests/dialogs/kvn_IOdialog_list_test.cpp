// The External IO dialog's button grid on a real DMX and MIDI receiver:
// moving at both ends, adding with and without a focused row, removing,
// copying to the next channel, re-indexing, the message boxes, mapping
// files loaded, inserted (and cancelled) and saved, and the HTML export.
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <filesystem>

#include "dialogs/kvn_dialog_getreindex_values.h"
#include "kvn_io_dialog_fixture.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;
using kvn_io_test::mapline;

// Drives the mapping list of the dialog by its buttons: lines are loaded into a receiver, the
// dialog is opened on it (0 for DMX, 1 for MIDI), rows are selected, a button is clicked, and the
// lines, the selection and the current line are compared. The edits are made on the dialog's own
// lines. Answers to file choosers and to the re-index dialog stand in for the user and have to be
// prepared before the click, which does not return until they are used.
class IoMapList : public io_dialog_test {
protected:
    // Five DMX lines 1/1 .. 1/5 to /a .. /e.
    kvn_IOdialog& five_lines() {
        std::vector<TiXmlElement> lines;
        for (int i = 0; i < 5; ++i) lines.push_back(mapline(0, i + 1, std::string("/") + char('a' + i), 1));
        load(*dmx, lines);
        return open_on(0);
    }
    static std::vector<std::string> targets(const kvn_IOdialog& shown) {
        std::vector<std::string> texts;
        for (const auto& line : shown.lines()) texts.push_back(line->address);
        return texts;
    }
    // Places mapping files next to the test's settings file.
    std::filesystem::path file(const char* name) const { return config.file().parent_path() / name; }
};

}  // namespace

TEST_F(IoMapList, MovingStopsAtBothEndsAndKeepsTheSelection) {
    struct move_case {
        std::vector<int> selected;
        int step;
        int times;
        std::vector<std::string> order;
        std::set<int> selected_after;
    };
    // A selected block moves as one and stops as one. With rows 1 and 2 moving down, /b and /c
    // reach rows 3 and 4 after two clicks, and a third changes nothing. Rows 0 and 1 moving up
    // stay as they are; row 1 must not climb past row 0.
    const move_case cases[] = {
        {{0, 1}, -1, 1, {"/a", "/b", "/c", "/d", "/e"}, {0, 1}},
        {{1, 2}, +1, 2, {"/a", "/d", "/e", "/b", "/c"}, {3, 4}},
        {{1, 2}, +1, 3, {"/a", "/d", "/e", "/b", "/c"}, {3, 4}},
        {{3}, -1, 1, {"/a", "/b", "/d", "/c", "/e"}, {2}},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.step * c.times);
        kvn_IOdialog& shown = five_lines();
        // select adds to the rows already selected, so one call for each row builds up the whole
        // selection.
        for (const int row : c.selected) select(shown, {row});
        for (int i = 0; i < c.times; ++i)
            click(shown, c.step < 0 ? kvn_IOdialog::id_move_up : kvn_IOdialog::id_move_down);
        EXPECT_EQ(targets(shown), c.order);
        EXPECT_EQ(shown.selected_rows(), c.selected_after);
    }
}

TEST_F(IoMapList, AddAppendsOrInsertsAfterTheFocusedRowAndRemoveKeepsTheOthers) {
    kvn_IOdialog& shown = five_lines();
    // No row has the focus in a freshly opened list, so the new line goes to the end, row 5. With
    // row 2 focused, as below, it becomes row 3.
    click(shown, kvn_IOdialog::id_add);
    EXPECT_EQ(shown.lines().size(), 6u);
    EXPECT_EQ(shown.lines()[5]->address, "[no receiver]");
    EXPECT_EQ(shown.current_line(), 5);

    kvn_IOdialog& again = five_lines();
    select(again, {2});
    click(again, kvn_IOdialog::id_add);
    EXPECT_EQ(again.lines()[3]->address, "[no receiver]");
    EXPECT_EQ(again.current_line(), 3);

    kvn_IOdialog& removing = five_lines();
    select(removing, {0, 2});
    click(removing, kvn_IOdialog::id_remove);
    EXPECT_EQ(targets(removing), (std::vector<std::string>{"/b", "/d", "/e"}));
    // Removing leaves no current line, and this is what makes the click on Copy below do nothing.
    EXPECT_EQ(removing.current_line(), kvn_IOdialog::no_line);
    EXPECT_TRUE(removing.changed());
    click(removing, kvn_IOdialog::id_copy);  // no current line: nothing
    EXPECT_EQ(removing.lines().size(), 3u);
}

TEST_F(IoMapList, CopyTakesTheNextFreeDmxChannelOnly) {
    struct copy_case {
        int entry;
        int type;
        int keyB_after;
    };
    // A DMX line of type 1 takes one channel, so the copy of channel 10 goes to 11. Type 11 takes
    // two, 10 and 11, so its copy goes to 12. A MIDI line is copied with its key unchanged.
    for (const copy_case c : {copy_case{0, 1, 11}, copy_case{0, 11, 12}, copy_case{1, 11, 10}}) {
        SCOPED_TRACE(c.entry * 100 + c.type);
        // The cast gives both branches the common base type, without which the conditional would
        // not compile.
        load(c.entry == 0 ? static_cast<kvn_iobase&>(*dmx) : *midi, {mapline(0, 10, "/kvn/render/opacity", c.type)});
        kvn_IOdialog& shown = open_on(c.entry);
        select(shown, {0});
        click(shown, kvn_IOdialog::id_copy);
        ASSERT_EQ(shown.lines().size(), 2u);
        EXPECT_EQ(shown.lines()[1]->keyB, c.keyB_after);
        EXPECT_EQ(shown.lines()[1]->type, c.type);
        EXPECT_EQ(shown.current_line(), 1);
    }
}

TEST_F(IoMapList, ReIndexNumbersTheSelectedLinesFromTheChosenChannel) {
    load(*dmx, {mapline(0, 1, "/a", 1), mapline(0, 2, "/b", 11), mapline(0, 3, "/c", 1), mapline(3, 9, "/d", 1)});
    kvn_IOdialog& shown = open_on(0);
    select(shown, {0, 1, 2});
    wxString labels;
    modal_answer = [&](wxDialog& asked) {
        // The cast to a reference throws if another dialog is shown, so a wrong dialog cannot pass
        // unnoticed.
        auto& values = dynamic_cast<kvn_dialog_getreindex_values&>(asked);
        labels = values.first_label()->GetLabel() + "|" + values.second_label()->GetLabel();
        EXPECT_EQ(values.first_spin()->GetMax(), 4);
        EXPECT_EQ(values.second_spin()->GetMax(), 512);
        values.first_spin()->SetValue(2);
        values.second_spin()->SetValue(100);
        return wxID_OK;
    };
    click(shown, kvn_IOdialog::id_reindex);
    EXPECT_EQ(labels, "Universe Index|First DMX Channel");
    // The universe is stored from zero, so the chosen 2 becomes 1, while the row text shows 2
    // again. Channels run on from 100 by what each line takes: /b has type 11 and fills 101 and
    // 102, so /c gets 103. The unselected fourth line keeps 3/9.
    EXPECT_EQ(copies(shown), (std::vector<std::string>{"1/100>/a:1", "1/101>/b:11", "1/103>/c:1", "3/9>/d:1"}));
    EXPECT_EQ(rows(shown)[0], "2/100 /a");

    modal_answer = [](wxDialog&) { return wxID_CANCEL; };
    select(shown, {3});
    click(shown, kvn_IOdialog::id_reindex);
    EXPECT_EQ(shown.lines()[3]->keyB, 9);
}

TEST_F(IoMapList, TheMessageBoxesNameWhatIsMissing) {
    load(*midi, {mapline(0, 1, "/a", 1), mapline(0, 2, "/b", 1)});
    kvn_IOdialog& shown = open_on(1);
    click(shown, kvn_IOdialog::id_reindex);  // nothing selected
    select(shown, {0});
    click(shown, kvn_IOdialog::id_reindex);  // no key ranges
    // Row 0 is still selected, so this makes two, and Insert needs exactly one row to know its
    // place.
    select(shown, {1});
    click(shown, kvn_IOdialog::id_insert);  // two rows selected
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Please select some events");
    EXPECT_EQ(dialogs.boxes()[0].caption, "No events selected");
    EXPECT_EQ(dialogs.boxes()[1].message, "Not supported");
    EXPECT_EQ(dialogs.boxes()[1].caption, "This IO does not support Re-Indexing");
    EXPECT_EQ(dialogs.boxes()[2].message, "Please select one single insertion point");
    EXPECT_EQ(dialogs.boxes()[2].caption, "No events");
    for (const auto& box : dialogs.boxes()) EXPECT_EQ(box.parent, nullptr);
}

TEST_F(IoMapList, MappingFilesSaveLoadAndInsertAndACancelledDialogChangesNothing) {
    kvn_IOdialog& shown = five_lines();
    const wxString saved = wxString::FromUTF8(file("map.dmxmappings").string());
    dialogs.choose(saved);
    click(shown, kvn_IOdialog::id_save);
    ASSERT_TRUE(std::filesystem::exists(file("map.dmxmappings")));

    // Unapplied edits survive a cancelled Load; a cancelled Insert adds nothing.
    select(shown, {0});
    click(shown, kvn_IOdialog::id_remove);
    dialogs.cancel();
    click(shown, kvn_IOdialog::id_load);
    EXPECT_EQ(shown.lines().size(), 4u);
    select(shown, {1});
    dialogs.cancel();
    click(shown, kvn_IOdialog::id_insert);
    EXPECT_EQ(targets(shown), (std::vector<std::string>{"/b", "/c", "/d", "/e"}));

    dialogs.choose(saved);
    click(shown, kvn_IOdialog::id_insert);
    // The file's five lines go in before the selected row 1, pushing /c down to row 6, whereas Add
    // puts its line after the focused row. The inserted rows 1 to 5 are then the selection.
    EXPECT_EQ(targets(shown), (std::vector<std::string>{"/b", "/a", "/b", "/c", "/d", "/e", "/c", "/d", "/e"}));
    EXPECT_EQ(shown.selected_rows(), (std::set<int>{1, 2, 3, 4, 5}));

    dialogs.choose(saved);
    click(shown, kvn_IOdialog::id_load);
    // Loading replaces the list: the nine lines give way to the five in the file.
    EXPECT_EQ(targets(shown), (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e"}));
}
