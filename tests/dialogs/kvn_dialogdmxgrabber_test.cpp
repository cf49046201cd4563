// "DMX Grabber": the universe preview of a layout, the warning for layouts
// over one universe, the controls read from a fixture, the layout written
// into it, and fixture files saved and loaded from the dialog.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>

#include <string>
#include <vector>

#include "control/kvn_dmx_fixture.h"
#include "dialogs/kvn_dialogdmxgrabber.h"
#include "foundation/report/kvn_report.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_test::answering_dialogs;

// What a cell of the preview shows.
struct cell_look {
    wxString text;
    wxColour background;
};

// The grid is filled row by row, so a channel's index is row * preview_columns + column. Indexes
// count from 0, while the number printed in an unmarked cell is the index plus 1.
cell_look cell(const kvn_dialogdmxgrabber& dialog, int channel_index) {
    const int row = channel_index / kvn_dialogdmxgrabber::preview_columns;
    const int column = channel_index % kvn_dialogdmxgrabber::preview_columns;
    return {dialog.preview()->GetCellValue(row, column), dialog.preview()->GetCellBackgroundColour(row, column)};
}

// The cells that show a mark instead of their channel number.
std::vector<int> marked_cells(const kvn_dialogdmxgrabber& dialog) {
    std::vector<int> marked;
    // Any text other than the cell's own number counts as a mark, so cell 0 is unmarked when it
    // shows "1". The result is in ascending order, which lets tests compare it directly with
    // range().
    for (int i = 0; i < kvn_dialogdmxgrabber::universe_channels; ++i)
        if (cell(dialog, i).text != wxString::Format("%d", i + 1)) marked.push_back(i);
    return marked;
}

// Both ends are included: range(0, 191) has 192 numbers. If last is below first the result is
// empty.
std::vector<int> range(int first, int last) {
    std::vector<int> numbers;
    for (int i = first; i <= last; ++i) numbers.push_back(i);
    return numbers;
}

// Fields not set here keep their defaults, so the result equals a channel written by the dialog
// only if the dialog leaves them alone too.
kvn_dmx_fixture::channel fixture_channel(const char* name, int value_type) {
    kvn_dmx_fixture::channel channel;
    channel.name = name;
    channel.value_type = value_type;
    return channel;
}

// Tests open the dialog in two ways. edit_fixture runs a whole edit, with a callback acting as the
// user, and shows what OK or Cancel does to the fixture and the start channel. A dialog built
// directly is not shown, and the test calls its methods or sends it events, so controls and
// preview can be read at leisure.
class DmxGrabberDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        reset_error_session();
    }
    // Sets the controls as a user would, then redraws as their events do.
    static void set_layout(kvn_dialogdmxgrabber& dialog, int x, int y, int type, int before, int after, int start) {
        dialog.size_x_control()->SetValue(x);
        dialog.size_y_control()->SetValue(y);
        dialog.grab_type_control()->SetSelection(type);
        dialog.channels_before_control()->SetValue(before);
        dialog.channels_after_control()->SetValue(after);
        dialog.start_channel_control()->SetValue(start);
        // Setting controls from code sends no events, so the preview would keep the old layout.
        // Drawing once after the six changes also avoids a warning about a mixture of old and new
        // values.
        dialog.draw_preview();
    }
    // Counts matching records of every level, so a message logged twice is noticed.
    int logged(const std::string& part) const {
        int count = 0;
        for (const kvn_test::log_record& record : log.records())
            if (record.text.find(part) != std::string::npos) ++count;
        return count;
    }
    // Checks the content of each box while counting, so an unexpected box fails the test even when
    // the total is right.
    std::size_t warnings(const answering_dialogs& dialogs) const {
        std::size_t count = 0;
        for (const auto& box : dialogs.boxes()) {
            EXPECT_EQ(box.caption, "Grabber exceeded");
            EXPECT_EQ(box.message, "Warning: sum greater than one Universe");
            EXPECT_EQ(box.style, wxOK | wxICON_ERROR);
            EXPECT_EQ(box.parent, nullptr);
            ++count;
        }
        return count;
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::log_recorder log;
};

}  // namespace

TEST_F(DmxGrabberDialog, ANewElementShowsANumberedUniverseAndGetsAnEmptyFixture) {
    kvn_dmx_fixture fixture;
    fixture.name = "kept";
    int start = 37;
    answering_dialogs dialogs([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialogdmxgrabber&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "DMX Grabber");
        EXPECT_EQ(dialog.size_x_control()->GetValue(), 0);
        EXPECT_EQ(dialog.size_y_control()->GetValue(), 0);
        EXPECT_EQ(dialog.start_channel(), 37);
        EXPECT_EQ(dialog.channels_before_control()->GetValue(), 0);
        EXPECT_EQ(dialog.channels_after_control()->GetValue(), 0);
        EXPECT_EQ(dialog.grab_type_control()->GetStringSelection(), "RGB");
        // The size is 0 x 0, so no cell is marked although the start channel is 37.
        EXPECT_EQ(marked_cells(dialog), std::vector<int>{});
        EXPECT_EQ(cell(dialog, 511).background, wxColour(250, 250, 250));
        EXPECT_EQ(dialog.preview()->GetCellTextColour(0, 0), wxColour(200, 200, 200));
        return wxID_OK;
    });
    EXPECT_TRUE(kvn_dialogdmxgrabber::edit_fixture(*config, dialogs, nullptr, fixture, start));
    EXPECT_EQ(dialogs.dialogs_shown, 1);
    EXPECT_EQ(start, 37);
    EXPECT_EQ(fixture.matrix_width, 0);
    EXPECT_EQ(fixture.matrix_height, 0);
    // The start channel is kept twice, in the caller's variable and in the fixture, and OK has to
    // write both.
    EXPECT_EQ(fixture.matrix_dmx_start, 37);
    EXPECT_TRUE(fixture.sub_fixtures.empty());
    EXPECT_EQ(fixture.name, "kept") << "fields the dialog does not show stay";
}

TEST_F(DmxGrabberDialog, PreviewMarksTheLayoutAndWarnsPastOneUniverse) {
    using G = kvn_dialogdmxgrabber;
    // RGB and RGBW layouts take before + colours + after channels for a pixel. 8 x 8 RGB needs
    // 192, and 16 x 8 RGBW needs exactly 512, which still fits. One extra channel before or after
    // makes that 640, and 17 x 8 RGBW needs 544. The sum mode has one colour channel, so 2 pixels
    // with one before and one after take 6, here 10 to 15.
    const struct {
        const char* what;
        int x, y, type, before, after, start;
        std::vector<int> marked;  // empty with warn: numbers only
        bool warn;
    } cases[] = {
        {"8 x 8 RGB", 8, 8, G::grab_rgb, 0, 0, 0, range(0, 191), false},
        {"wraps at the end", 8, 8, G::grab_rgb, 0, 0, 400,
         [] {
             // From 400 on, 112 of the 192 channels fit up to 511. The other 80 continue at 0, and
             // they come first here because marked_cells goes upwards.
             std::vector<int> cells = range(0, 79);
             const std::vector<int> tail = range(400, 511);
             cells.insert(cells.end(), tail.begin(), tail.end());
             return cells;
         }(),
         false},
        {"16 x 8 RGBW fills the universe", 16, 8, G::grab_rgbw, 0, 0, 0, range(0, 511), false},
        {"one channel before too many", 16, 8, G::grab_rgbw, 1, 0, 0, {}, true},
        {"one channel after too many", 16, 8, G::grab_rgbw, 0, 1, 0, {}, true},
        {"17 x 8 too many", 17, 8, G::grab_rgbw, 0, 0, 0, {}, true},
        {"sum with before and after", 2, 1, G::grab_rgb_sum, 1, 1, 10, range(10, 15), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new driver for each case makes the warning count belong to that case alone.
        answering_dialogs dialogs;
        kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
        set_layout(dialog, c.x, c.y, c.type, c.before, c.after, c.start);
        EXPECT_EQ(warnings(dialogs), c.warn ? 1u : 0u);
        // A layout that is too large is not drawn in part: its expected list is empty, so the
        // cells go back to plain numbers.
        EXPECT_EQ(marked_cells(dialog), c.marked);
    }

    answering_dialogs dialogs;
    kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
    // Cell 191 is the blue channel of the last of the 64 pixels, which starts at 63 * 3 = 189.
    // Cell 190 is its green channel.
    set_layout(dialog, 8, 8, G::grab_rgb, 0, 0, 0);
    EXPECT_EQ(cell(dialog, 0).text + cell(dialog, 1).text + cell(dialog, 2).text + cell(dialog, 191).text, "rgbb");
    EXPECT_EQ(cell(dialog, 190).background, wxColour(128, 0, 0));
    EXPECT_EQ(dialog.preview()->GetCellTextColour(0, 0), wxColour(200, 200, 200));
    // One pixel with 3 + 4 + 3 channels fills ten cells. "<" opens the channels before the
    // colours, ">" closes those after them, and "-" fills the rest.
    set_layout(dialog, 1, 1, G::grab_rgbw, 3, 3, 0);
    const std::vector<std::pair<const char*, wxColour>> expected = {
        {"<", {0, 150, 0}},    {"-", {0, 150, 0}},    {"-", {0, 150, 0}}, {"r", {255, 128, 64}}, {"g", {255, 128, 64}},
        {"b", {255, 128, 64}}, {"w", {255, 128, 64}}, {"-", {0, 100, 0}}, {"-", {0, 100, 0}},    {">", {0, 100, 0}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cell(dialog, static_cast<int>(i)).text, expected[i].first) << i;
        EXPECT_EQ(cell(dialog, static_cast<int>(i)).background, expected[i].second) << i;
    }
    // In sum mode the pixels take three cells each. The first covers 10 to 12, so 13 to 15 show
    // the second one complete.
    set_layout(dialog, 2, 1, G::grab_rgb_sum, 1, 1, 10);
    EXPECT_EQ(cell(dialog, 13).text + cell(dialog, 14).text + cell(dialog, 15).text, "<s>");
    EXPECT_EQ(cell(dialog, 14).background, wxColour(255, 201, 14));
}

TEST_F(DmxGrabberDialog, ControlEventsRedrawThePreview) {
    answering_dialogs dialogs;
    kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
    dialog.size_x_control()->SetValue(2);
    dialog.size_y_control()->SetValue(1);
    EXPECT_EQ(marked_cells(dialog), std::vector<int>{}) << "setting a control from code raises no event";
    // Built with the id and object of the real control and given to its own handler. Being a
    // command event it travels up to the dialog, so the test covers the binding and not just the
    // drawing.
    wxSpinEvent changed(wxEVT_SPINCTRL, dialog.size_y_control()->GetId());
    changed.SetEventObject(dialog.size_y_control());
    dialog.size_y_control()->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(marked_cells(dialog), range(0, 5));
    dialog.grab_type_control()->SetSelection(kvn_dialogdmxgrabber::grab_rgb_sum);
    wxCommandEvent chosen(wxEVT_CHOICE, dialog.grab_type_control()->GetId());
    chosen.SetEventObject(dialog.grab_type_control());
    dialog.grab_type_control()->GetEventHandler()->ProcessEvent(chosen);
    // The sum needs one channel for a pixel, so the two pixels shrink from six cells to two.
    EXPECT_EQ(marked_cells(dialog), range(0, 1));
}

TEST_F(DmxGrabberDialog, OkStoresTheLayoutAndStartCancelKeepsTheElement) {
    // Both rounds make the same changes in the dialog and differ in the closing code alone, so
    // whatever differs afterwards is due to OK or Cancel.
    for (const int answer : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(answer);
        kvn_dmx_fixture fixture;
        int start = 5;
        answering_dialogs dialogs([answer](wxDialog& shown) {
            set_layout(dynamic_cast<kvn_dialogdmxgrabber&>(shown), 3, 2, kvn_dialogdmxgrabber::grab_rgbw, 1, 2, 20);
            return answer;
        });
        EXPECT_EQ(kvn_dialogdmxgrabber::edit_fixture(*config, dialogs, nullptr, fixture, start), answer == wxID_OK);
        if (answer == wxID_CANCEL) {
            EXPECT_EQ(start, 5);
            // The callback has already redrawn the preview with the new layout. A fixture still
            // equal to a default one shows that drawing does not write into it.
            EXPECT_EQ(fixture, kvn_dmx_fixture{});
            continue;
        }
        EXPECT_EQ(start, 20);
        EXPECT_EQ(fixture.matrix_width, 3);
        EXPECT_EQ(fixture.matrix_height, 2);
        EXPECT_EQ(fixture.matrix_dmx_start, 20);
        // Each of the 3 x 2 pixels becomes a sub-fixture of its own.
        ASSERT_EQ(fixture.sub_fixtures.size(), 6u);
        // Channels before and after the colours have value type 0, and the colours count 1 to 4 in
        // order. One before, four colours and two after make seven channels.
        const std::vector<kvn_dmx_fixture::channel> pixel = {fixture_channel("pre", 0),  fixture_channel("rgbw", 1),
                                                             fixture_channel("rgbw", 2), fixture_channel("rgbw", 3),
                                                             fixture_channel("rgbw", 4), fixture_channel("post", 0),
                                                             fixture_channel("post", 0)};
        for (const auto& sub : fixture.sub_fixtures) {
            EXPECT_EQ(sub.name, "");
            EXPECT_EQ(sub.channels, pixel);
        }
    }
}

TEST_F(DmxGrabberDialog, ControlsFollowTheFirstPixelOfAFixture) {
    // Channels of value type 0 count as before until the first colour channel and as after from
    // then on. The grab type follows the name of the first colour channel, so "x" and "y" in the
    // first case do not matter, and an unknown name such as "dimmer" reads as RGB. With no colour
    // channel at all, the channels count as before.
    const struct {
        const char* what;
        std::vector<kvn_dmx_fixture::channel> pixel;
        int before, after;
        const char* type;
    } cases[] = {
        {"two before, one after, named rgbw",
         {fixture_channel("pre", 0), fixture_channel("pre", 0), fixture_channel("rgbw", 1), fixture_channel("x", 2),
          fixture_channel("y", 3), fixture_channel("post", 0)},
         2,
         1,
         "RGBW"},
        {"sum", {fixture_channel("rgb_sum", 5), fixture_channel("post", 0)}, 0, 1, "RGB Sum"},
        {"other names read as RGB", {fixture_channel("dimmer", 1)}, 0, 0, "RGB"},
        {"no colour channel", {fixture_channel("pre", 0), fixture_channel("pre", 0)}, 2, 0, "RGB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_dmx_fixture fixture;
        fixture.matrix_width = 4;
        fixture.matrix_height = 2;
        fixture.matrix_dmx_start = 12;
        // The matrix is 4 x 2, but one pixel is enough: the controls are derived from the first
        // sub-fixture.
        fixture.sub_fixtures.push_back({"", c.pixel});
        int start = 99;
        answering_dialogs dialogs;
        kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
        dialog.set_fixture(&fixture);
        dialog.set_start_channel(start);
        // RGBW is preselected so that an expected "RGB" has to be set by update_controls and
        // cannot be a leftover of the initial state.
        dialog.grab_type_control()->SetSelection(kvn_dialogdmxgrabber::grab_rgbw);
        dialog.update_controls();
        EXPECT_EQ(dialog.size_x_control()->GetValue(), 4);
        EXPECT_EQ(dialog.size_y_control()->GetValue(), 2);
        EXPECT_EQ(dialog.start_channel(), 12) << "the fixture's start wins over the element's";
        EXPECT_EQ(dialog.channels_before_control()->GetValue(), c.before);
        EXPECT_EQ(dialog.channels_after_control()->GetValue(), c.after);
        EXPECT_EQ(dialog.grab_type_control()->GetStringSelection(), c.type);
    }
}

TEST_F(DmxGrabberDialog, AStoredLayoutOverOneUniverseWarnsBeforeTheDialogOpens) {
    kvn_dmx_fixture fixture;
    fixture.matrix_width = 17;
    fixture.matrix_height = 8;
    // 17 x 8 = 136 pixels of 4 channels need 544, more than the 512 of a universe.
    fixture.sub_fixtures.assign(136, {"",
                                      {fixture_channel("rgbw", 1), fixture_channel("rgbw", 2),
                                       fixture_channel("rgbw", 3), fixture_channel("rgbw", 4)}});
    int start = 0;
    std::size_t boxes_before_shown = 0;
    // The callback needs the very object it is handed to, which does not exist yet when the lambda
    // is written. The pointer is filled in after construction and before edit_fixture shows the
    // dialog.
    answering_dialogs* asked = nullptr;
    answering_dialogs dialogs([&](wxDialog& shown) {
        // Taken before the callback touches a control, so the box counted here was raised by the
        // stored layout.
        boxes_before_shown = asked->boxes().size();
        auto& dialog = dynamic_cast<kvn_dialogdmxgrabber&>(shown);
        EXPECT_EQ(marked_cells(dialog), std::vector<int>{});
        dialog.size_y_control()->SetValue(7);  // 17 x 7 x 4 = 476
        dialog.draw_preview();
        return wxID_OK;
    });
    asked = &dialogs;
    EXPECT_TRUE(kvn_dialogdmxgrabber::edit_fixture(*config, dialogs, nullptr, fixture, start));
    EXPECT_EQ(boxes_before_shown, 1u);
    EXPECT_EQ(warnings(dialogs), 1u) << "a layout that fits again warns no more";
    // The reduced layout is the one stored: 17 x 7 = 119 pixels in place of 136.
    EXPECT_EQ(fixture.sub_fixtures.size(), 119u);
}

TEST_F(DmxGrabberDialog, SavedFixtureLoadsIntoAnotherGrabber) {
    const wxString path = wxString::FromUTF8((home.root() / "two.kvn_dmx_fixture").string());
    // Declared outside the block because the loaded fixture is compared with it after the first
    // dialog is gone.
    kvn_dmx_fixture first;
    {
        answering_dialogs dialogs;
        dialogs.choose(path);
        kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
        dialog.set_fixture(&first);
        set_layout(dialog, 2, 1, kvn_dialogdmxgrabber::grab_rgb, 1, 0, 33);
        // Button 7012 saves and 7009, used further down, loads. Both ask the driver for a file,
        // and choose() has prepared the answer.
        wxCommandEvent pressed(wxEVT_BUTTON, 7012);
        dialog.ProcessWindowEvent(pressed);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_TRUE(dialogs.requests()[0].message.StartsWith("Select a Fixture File"));
        EXPECT_EQ(dialogs.requests()[0].wildcard, "*.kvn_dmx_fixture");
        // Cancel after the save: the fixture keeps the saved layout.
        EXPECT_EQ(first.sub_fixtures.size(), 2u);
        EXPECT_EQ(first.matrix_dmx_start, 33);
    }
    kvn_dmx_fixture second;
    // The second fixture starts with a different pixel, so a load that added to it or kept parts
    // of it would break the comparison below.
    second.sub_fixtures.push_back({"", {fixture_channel("rgb_sum", 5)}});
    answering_dialogs dialogs;
    dialogs.choose(path);
    kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
    dialog.set_fixture(&second);
    wxCommandEvent pressed(wxEVT_BUTTON, 7009);
    dialog.ProcessWindowEvent(pressed);
    EXPECT_EQ(second, first);
    EXPECT_EQ(dialog.size_x_control()->GetValue(), 2);
    EXPECT_EQ(dialog.size_y_control()->GetValue(), 1);
    EXPECT_EQ(dialog.channels_before_control()->GetValue(), 1);
    EXPECT_EQ(dialog.channels_after_control()->GetValue(), 0);
    EXPECT_EQ(dialog.grab_type_control()->GetStringSelection(), "RGB");
    EXPECT_EQ(dialog.start_channel(), 33);
    // Two pixels of one channel before and three colours take 8 cells, 33 to 40. The preview was
    // redrawn by the load itself, as draw_preview is not called here.
    EXPECT_EQ(marked_cells(dialog), range(33, 40));
}

TEST_F(DmxGrabberDialog, AFileThatIsNotAFixtureChangesNothing) {
    const std::filesystem::path file = home.root() / "other.kvn_dmx_fixture";
    // The extension is that of a fixture but the root element is not, so the file has to be
    // refused by its content.
    kvn_test::write_file(file, "<KVN_DMX_Other Matrix_XSiyze=\"9\"/>");
    kvn_dmx_fixture fixture;
    fixture.matrix_width = 1;
    fixture.matrix_height = 1;
    fixture.sub_fixtures.push_back({"", {fixture_channel("rgb_sum", 5)}});
    const kvn_dmx_fixture before = fixture;
    answering_dialogs dialogs;
    dialogs.choose(wxString::FromUTF8(file.string()));
    kvn_dialogdmxgrabber dialog(*config, dialogs, nullptr, wxID_ANY, "DMX Grabber");
    dialog.set_fixture(&fixture);
    // The fixture has width 1, so refilling the controls after the failed load would show 1 again.
    // A value of 5 proves that the controls were left alone.
    dialog.size_x_control()->SetValue(5);  // an unsaved change
    wxCommandEvent pressed(wxEVT_BUTTON, 7009);
    dialog.ProcessWindowEvent(pressed);
    EXPECT_EQ(fixture, before);
    EXPECT_EQ(dialog.size_x_control()->GetValue(), 5) << "the unsaved change stays";
    EXPECT_EQ(logged("IO040: Fixture file not loaded (no KVN_DMX_Fixture element)"), 1);

    // Without a fixture the buttons do nothing.
    answering_dialogs unasked;
    kvn_dialogdmxgrabber empty(*config, unasked, nullptr, wxID_ANY, "DMX Grabber");
    // Neither loading nor saving gets as far as asking for a file, which the empty request list
    // confirms.
    for (const int id : {7009, 7012}) {
        wxCommandEvent button(wxEVT_BUTTON, id);
        empty.ProcessWindowEvent(button);
    }
    EXPECT_TRUE(unasked.requests().empty());
}
