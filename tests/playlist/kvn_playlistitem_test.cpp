// Cells: the kinds table and factory, the common and IO Command file
// elements, the skip flags, the order in which a Go runs the cells, and
// the IO Command cell's events and edits.
#include <string>
#include <vector>

#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_factory.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_kinds.h"
#include "playlist/cells/kvn_playlistitem_none.h"
#include "playlist/cells/kvn_playlistitem_standin.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"

namespace kvn_playlist_test {
namespace {

using PlaylistFactoryTest = playlist_fixture;
using PlaylistCellXmlTest = playlist_fixture;
using PlaylistPlayTest = playlist_fixture;
using PlaylistIoCellTest = playlist_fixture;

// The tests take a playlist grid, a configuration, a log and recording services from the shared
// fixture, put a cell in place through the factory or the grid, and drive it by loading XML,
// calling its action methods or running a Go. They then compare what came out with fixed text: the
// written XML, the log, the service events or a journal kept by recording cells. Comparing whole
// strings and whole lists pins the order and the formatting as well as the values. Row structs
// such as this one hold a case's inputs beside its expected results.
struct kind_row {
    std::int32_t code;
    const char* kind;  // "none", "io", "trigger", "standin" or "own" (a kind of its own)
    // Root tag the cell writes. Codes 3, 7 and 8 share PlaylistItemAdvance, so the tag alone does
    // not identify a kind.
    const char* element;
    // Kept apart from the element because kinds that share a tag still have colours of their own:
    // code 7 writes PlaylistItemAdvance but looks up PlaylistItemCondTime.
    const char* color_key;
    // Red, green, blue and alpha with six decimals, compared as text with both the setting and the
    // cell's own colour.
    const char* color_text;
    const char* title;
};

// The fallback "missing" can equal no colour text, so an absent setting fails the comparison
// instead of passing unnoticed.
std::string color_setting(kvn_config& config, const char* key) {
    return config.get_string("/windows/misc/playlistgrid/plitemcolor", key, "missing");
}

TEST_F(PlaylistFactoryTest, EveryCodeMakesItsKindWithElementColourAndTitle) {
    const std::vector<kind_row> rows{
        {0, "none", "PlaylistItemNone", "PlaylistItemNone", "0.450000 0.450000 0.450000 1.000000",
         "Select Playlist Item Action with Context Menu"},
        {1, "trigger", "PlaylistItemTrigger", "PlaylistItemTrigger", "0.133333 0.568627 0.258824 1.000000",
         "Trigger Clip"},
        {2, "own", "PlaylistItemFade", "PlaylistItemFade", "0.152941 0.682353 0.376471 1.000000", "Fade"},
        {3, "own", "PlaylistItemAdvance", "PlaylistItemAdvance", "0.101961 0.737255 0.611765 1.000000", "Auto Step"},
        {4, "own", "PlaylistItemClear", "PlaylistItemClear", "0.086275 0.627451 0.521569 1.000000", "Clear Clips"},
        {5, "io", "PlaylistItemIo", "PlaylistItemIo", "0.203922 0.596078 0.858824 1.000000", "IO Command"},
        {6, "own", "PlaylistItemKeystone", "PlaylistItemKeystone", "0.160784 0.501961 0.725490 1.000000",
         "Load Keystone"},
        {7, "own", "PlaylistItemAdvance", "PlaylistItemCondTime", "0.607843 0.349020 0.713726 1.000000",
         "Time Condition"},
        {8, "own", "PlaylistItemAdvance", "PlaylistItemCondData", "0.556863 0.266667 0.678431 1.000000",
         "Date Condition"},
        {9, "own", "PlaylistItemSendDmx", "PlaylistItemSendDmx", "0.203922 0.286275 0.368627 1.000000", "DMX"},
        {10, "own", "PlaylistItemSendMIDI", "PlaylistItemSendMIDI", "0.172549 0.243137 0.313726 1.000000", "MIDI"},
        {11, "own", "PlaylistItemTimeline", "PlaylistItemTimeline", "0.000000 0.250980 0.501961 1.000000", "Timeline"},
        {12, "own", "PlaylistItemTimelineStop", "PlaylistItemTimelineStop", "0.000000 0.250980 0.658824 1.000000",
         "Timeline Stop"},
        {13, "own", "PlaylistItemFrameStep", "PlaylistItemFrameStep", "0.101961 0.737255 0.611765 1.000000",
         "Frame Step"},
        {14, "own", "PlaylistItemSysCommand", "PlaylistItemSysCommand", "0.172549 0.364706 0.733333 1.000000",
         "System Command"},
        {15, "own", "PlaylistItemSendOSC", "PlaylistItemSendOSC", "0.200000 0.266667 0.368627 1.000000", "OSC Command"},
        {16, "own", "PlaylistItemResetCounter", "PlaylistItemResetCounter", "0.454902 0.105882 0.000000 1.000000",
         "Reset Counter"},
        {17, "own", "PlaylistItemPJLINKCommand", "PlaylistItemPJLINKCommand", "0.023529 0.250980 0.607843 1.000000",
         "PJLINK"},
        {18, "own", "PlaylistItemShutdown", "PlaylistItemShutdown", "0.486275 0.000000 0.000000 1.000000",
         "Shutdown Command"},
        {19, "own", "PlaylistItemLoadShow", "PlaylistItemLoadShow", "1.000000 0.572549 0.000000 1.000000", "Load Show"},
        {20, "own", "PlaylistItemGotoStart", "PlaylistItemGotoStart", "0.176471 0.650980 0.380392 1.000000",
         "Go to Start"},
        {22, "own", "PlaylistItemJavaScript", "PlaylistItemJavaScript", "1.000000 0.705882 0.000000 1.000000",
         "Javascript Command"},
        {23, "standin", "PlaylistItemPTZCam", "PlaylistItemPTZCam", "0.784314 0.705882 0.000000 1.000000",
         "PTZ Camera Control Item"},
    };
    // Equal sizes mean that a kind added to the table without a row here stops the test. Code 21
    // has no row because it is a gap in the numbering.
    ASSERT_EQ(rows.size(), kvn_playlistitem_kinds().size());
    for (const kind_row& row : rows) {
        // Adds the code to failure messages from this pass, since the same checks run for a long
        // list of rows.
        SCOPED_TRACE("code " + std::to_string(row.code));
        auto cell = create_playlistitem(grid(), row.code, kvn_pack_position(0, 0));
        EXPECT_EQ(cell->Type, row.code);
        const std::string kind = row.kind;
        const bool is_standin = dynamic_cast<kvn_playlistitem_standin*>(cell.get()) != nullptr;
        EXPECT_EQ(is_standin, kind == "standin");
        // Comparing two truth values tests both directions: an "io" row must pass the cast and
        // other rows must fail it. A row marked "own" therefore has to fail all of these casts.
        EXPECT_EQ(dynamic_cast<kvn_playlistitem_io*>(cell.get()) != nullptr, kind == "io");
        EXPECT_EQ(dynamic_cast<kvn_playlistitem_trigger*>(cell.get()) != nullptr, kind == "trigger");
        EXPECT_EQ(dynamic_cast<kvn_playlistitem_none*>(cell.get()) != nullptr && !is_standin, kind == "none");
        // The type id is 28 for each row, so it says nothing about the kind; Type is what tells
        // the cells apart.
        EXPECT_EQ(cell->get_type_id(), 28);
        EXPECT_EQ(std::string(cell->get_title().utf8_str()), row.title);
        EXPECT_EQ(color_setting(*cfg, row.color_key), row.color_text);
        const std::string xml = xml_of(*cell);
        // A search from the end limited to index 0 matches only a prefix. The space after the tag
        // matters: without it, PlaylistItemTimelineStop would also pass for PlaylistItemTimeline.
        EXPECT_EQ(xml.rfind(std::string("<") + row.element + " ", 0), 0u) << xml;
        EXPECT_EQ(color_to_string(cell->CellColor), row.color_text);
    }
    EXPECT_TRUE(errors().empty());
}

// The codes cover the gap at 21, values just past the last code 23, a negative one and a large
// one. Positions are stored from zero but reported from one, so column 2 and cue 11 appear as
// 3/12.
TEST_F(PlaylistFactoryTest, CodesOutsideTheTableGiveANoneCellAndPl010WithThePosition) {
    for (const std::int32_t code : {21, 24, -1, 25, 1000}) {
        // Log and error session start afresh for each code, so a message left by the previous one
        // cannot satisfy the check below.
        log.clear();
        reset_error_session();
        auto cell = create_playlistitem(grid(), code, kvn_pack_position(2, 11));
        // The unknown code is not kept in the cell; Type falls back to 0.
        EXPECT_EQ(cell->Type, 0) << code;
        EXPECT_NE(dynamic_cast<kvn_playlistitem_none*>(cell.get()), nullptr);
        EXPECT_TRUE(logged("PL010: Playlist load warning. Element type unknown. Pos 3/12")) << code;
    }
}

// Positions are packed column first, then cue. The full comparison fixes the attribute order, and
// colours appear here in short form, 0.45 where the setting reads 0.450000.
TEST_F(PlaylistCellXmlTest, NoneAndIoCellsWriteTheirElementsInOrder) {
    grid().resize(3, 5);
    auto none = grid().get_item(kvn_pack_position(1, 2));
    none->CellText = "Intro";
    none->ActionSkipInRehearsal = true;
    EXPECT_EQ(xml_of(*none),
              "<PlaylistItemNone PreviousPosCol=\"1\" PreviousPosCue=\"2\" Type=\"0\" Comment=\"\" "
              "CellText=\"Intro\" ActionSkipAlways=\"0\" ActionSkipInRehearsal=\"1\" ActionOnlyInRehearsal=\"0\">"
              "<CellColor><color r=\"0.45\" g=\"0.45\" b=\"0.45\" a=\"1\" /></CellColor></PlaylistItemNone>");

    // Replaces the cell in the last place of the grid of 3 columns by 5 cues. The kind's own
    // IOCommand attribute is expected ahead of the common ones.
    auto io = grid().set_new_item(kvn_pack_position(2, 4), 5);
    // The cast to a reference throws when the cell is of another kind, so a wrong factory result
    // ends the test here rather than through a null pointer.
    dynamic_cast<kvn_playlistitem_io&>(*io).io_command = "keyboard (space)";
    io->update_label();
    EXPECT_EQ(xml_of(*io),
              "<PlaylistItemIo IOCommand=\"keyboard (space)\" PreviousPosCol=\"2\" PreviousPosCue=\"4\" Type=\"5\" "
              "Comment=\"IO Command\" CellText=\"\" ActionSkipAlways=\"0\" ActionSkipInRehearsal=\"0\" "
              "ActionOnlyInRehearsal=\"0\"><CellColor><color r=\"0.203922\" g=\"0.596078\" b=\"0.858824\" "
              "a=\"1\" /></CellColor></PlaylistItemIo>");
}

// A missing attribute and an empty one differ: the first leaves the field as it was, the second
// overwrites it. The position in the file is remembered as the previous position and has no effect
// on where the cell sits.
TEST_F(PlaylistCellXmlTest, LoadingKeepsMissingValuesAndNeverMovesTheCell) {
    grid().resize(2, 2);
    auto io = grid().set_new_item(kvn_pack_position(1, 1), 5);
    auto& cell = dynamic_cast<kvn_playlistitem_io&>(*io);
    cell.io_command = "dmx 1/100 2";
    cell.CellText = "kept";
    // A copy taken before loading, so that the later comparison is not of the colour with itself.
    const kvn_color before = cell.CellColor;
    auto element = parse("<PlaylistItemIo PreviousPosCol=\"7\" PreviousPosCue=\"9\" ActionSkipAlways=\"1\"/>");
    cell.load_xml(element.get(), 0);
    EXPECT_EQ(cell.io_command, "dmx 1/100 2");
    EXPECT_EQ(cell.CellText, "kept");
    EXPECT_EQ(color_to_string(cell.CellColor), color_to_string(before));
    EXPECT_TRUE(cell.ActionSkipAlways);
    EXPECT_EQ(cell.get_position(), kvn_pack_position(1, 1));
    EXPECT_EQ(cell.get_previous_position(), kvn_pack_position(7, 9));
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 1)), io);

    // Here IOCommand is present but empty, which must clear the command kept by the first load,
    // and the colour element must replace the old colour.
    auto empty = parse(
        "<PlaylistItemIo IOCommand=\"\"><CellColor><color r=\"1\" g=\"0\" b=\"0\" a=\"1\"/>"
        "</CellColor></PlaylistItemIo>");
    cell.load_xml(empty.get(), 0);
    EXPECT_EQ(cell.io_command, "");
    EXPECT_EQ(color_to_string(cell.CellColor), "1.000000 0.000000 0.000000 1.000000");
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlTest, ACorruptElementReportsLs002AndTheNextCellStillLoads) {
    grid().resize(1, 2);
    auto first = grid().set_new_item(kvn_pack_position(0, 0), 5);
    auto second = grid().set_new_item(kvn_pack_position(0, 1), 5);
    // The bytes ff and fe cannot occur in valid UTF-8, which makes the attribute unreadable
    // although the markup around it is well formed.
    auto corrupt = parse("<PlaylistItemIo IOCommand=\"\xff\xfe\" CellText=\"x\"/>");
    first->load_xml(corrupt.get(), 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_io element. Possibly corrupted file."));
    auto good = parse("<PlaylistItemIo IOCommand=\"keyboard (space)\" CellText=\"Go\"/>");
    second->load_xml(good.get(), 0);
    EXPECT_EQ(dynamic_cast<kvn_playlistitem_io&>(*second).io_command, "keyboard (space)");
    EXPECT_EQ(second->CellText, "Go");
    // A null element is reported as an error too. The total of 2 is the corrupt element plus this
    // one, so the good load in between added none.
    first->load_xml(nullptr, 0);
    EXPECT_EQ(errors().size(), 2u);
}

// Unknown attributes, their order and the child element have to survive the round trip, or saving
// a show would lose settings this kind does not interpret. CellText is read as well, while playing
// the cell reaches no service.
TEST_F(PlaylistCellXmlTest, AStandInWritesBackTheElementItWasLoadedFrom) {
    auto cell = grid().set_new_item(kvn_pack_position(0, 0), 23);
    const std::string text =
        "<PlaylistItemPTZCam Script=\"go()\" Port=\"9000\" Type=\"23\" CellText=\"js\"><Extra n=\"1\" />"
        "</PlaylistItemPTZCam>";
    auto element = parse(text);
    cell->load_xml(element.get(), 0);
    EXPECT_EQ(xml_of(*cell), text);
    EXPECT_EQ(cell->CellText, "js");
    cell->action();
    cell->post_action();
    EXPECT_TRUE(services.events.empty());
}

// The first three flags are inputs, the last two say whether the action runs. That is the opposite
// sense of is_action_skipped, hence the negation in the test.
struct skip_row {
    bool always, skip_in_rehearsal, only_in_rehearsal;
    bool runs_outside, runs_in_rehearsal;
};

// The flags add up rather than cancel. With both rehearsal flags set the cell runs nowhere:
// outside rehearsal the "only" flag blocks it, inside rehearsal the "skip" flag does.
TEST_F(PlaylistPlayTest, SkipFlagsInAndOutOfRehearsalMode) {
    const std::vector<skip_row> rows{
        {false, false, false, true, true}, {true, false, false, false, false}, {false, true, false, true, false},
        {false, false, true, false, true}, {false, true, true, false, false},  {true, true, true, false, false},
    };
    // One cell serves for all rows, so each pass sets all three flags and nothing carries over
    // from the row before.
    auto cell = grid().get_item(kvn_pack_position(0, 0));
    for (const skip_row& row : rows) {
        cell->ActionSkipAlways = row.always;
        cell->ActionSkipInRehearsal = row.skip_in_rehearsal;
        cell->ActionOnlyInRehearsal = row.only_in_rehearsal;
        playlist->rehearsal_mode = false;
        EXPECT_EQ(!cell->is_action_skipped(), row.runs_outside);
        playlist->rehearsal_mode = true;
        EXPECT_EQ(!cell->is_action_skipped(), row.runs_in_rehearsal);
    }
}

// In column 0 a Go at cue 3 enters 0/3 and then exits cues 2, 1 and 0 before column 1 gets its
// turn.
TEST_F(PlaylistPlayTest, AGoRunsTheCueThenEveryEarlierCueNearestFirstPerColumn) {
    std::vector<std::string> journal;
    grid().resize(2, 4);
    for (std::uint32_t column = 0; column < 2; ++column) {
        for (std::uint32_t cue = 0; cue < 4; ++cue) {
            // The cells share one journal, which is what makes the order across columns visible
            // and not just the order within one.
            grid().place_cell(std::make_shared<recording_cell>(grid(), kvn_pack_position(column, cue), journal));
        }
    }
    // This earlier cell must drop out of the exit run without ending it: 1/2 is followed directly
    // by 1/0.
    grid().get_item(kvn_pack_position(1, 1))->ActionSkipAlways = true;
    grid().set_cue_pointer(3);
    grid().play_func(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter 0/3", "exit 0/2", "exit 0/1", "exit 0/0", "enter 1/3",
                                                 "exit 1/2", "exit 1/0"}));
    // The pointer may rest one past the last cue index, 3, and a further Go from there finds
    // nothing to run.
    EXPECT_EQ(grid().get_cue_pointer(), 4);

    journal.clear();
    grid().play_func(false);  // past the last cue: nothing
    EXPECT_TRUE(journal.empty());

    // The selected cell still has ActionSkipAlways set. Running the selection directly ignores
    // that flag, unlike a Go.
    grid().select_item(grid().get_item(kvn_pack_position(1, 1)));
    grid().run_selected_actions();
    grid().run_selected_post_actions();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter 1/1", "exit 1/1"}));
}

// The cell neither splits nor checks the text: a double comma, a trailing comma and the unknown
// "foo" go out unchanged as one event.
TEST_F(PlaylistIoCellTest, PlayingHandsTheCommandToTheSimulationAsItStands) {
    auto io = grid().set_new_item(kvn_pack_position(0, 0), 5);
    auto& cell = dynamic_cast<kvn_playlistitem_io&>(*io);
    const std::vector<std::string> commands{"keyboard (space)",
                                            "dmx 1/100 2",
                                            "KEYBOARD (space) 1 increment",
                                            "keyboard (space),,dmx 1/100 2",
                                            "keyboard (space),",
                                            "foo 1/2 1, keyboard (space)"};
    for (const std::string& command : commands) {
        services.events.clear();
        cell.io_command = wxString::FromUTF8(command);
        cell.action();
        // A second action sends the command again, so playing is not limited to once per Go.
        cell.action();
        EXPECT_EQ(services.events, (std::vector<std::string>{command, command}));
        cell.post_action();
        // The command is instantaneous: no running time is left behind for a countdown to show.
        EXPECT_EQ(cell.start_time_ms, 0);
        EXPECT_EQ(cell.get_remaining_ms(), 0);
    }
    services.events.clear();
    // An empty command sends no event and is no error either.
    cell.io_command.clear();
    cell.action();
    EXPECT_TRUE(services.events.empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistIoCellTest, ANewCommandGoesToEverySelectedIoCell) {
    grid().resize(4, 1);
    std::vector<kvn_wptr<kvn_playlistitem>> cells;
    for (std::uint32_t column = 0; column < 3; ++column) {
        cells.push_back(grid().set_new_item(kvn_pack_position(column, 0), 5));
    }
    // A cell of another kind in the selection makes it mixed; the edit must still reach the IO
    // cells and leave the selection as it is.
    auto other = grid().set_new_item(kvn_pack_position(3, 0), 15);
    grid().select_item(cells[0]);
    grid().toggle_selection(cells[1]);
    grid().toggle_selection(cells[2]);
    grid().toggle_selection(other);
    // Applied to one cell, which passes the command on to the selected cells of its kind and marks
    // the edit for undo.
    dynamic_cast<kvn_playlistitem_io&>(*cells[0]).apply_command("dmx 1/100 2");
    for (const auto& cell : cells) EXPECT_EQ(dynamic_cast<kvn_playlistitem_io&>(*cell).io_command, "dmx 1/100 2");
    EXPECT_TRUE(grid().undo_edit_marked);
    EXPECT_EQ(grid().get_selection_type(), kvn_playlistcontainer::mixed_selection);
}

// The field holds at most 2047 bytes of text. Cutting 2200 bytes of two-byte characters exactly
// there would split one, so the cut has to fall on an even length such as 2046.
TEST_F(PlaylistIoCellTest, ALongCommandIsCutAtACharacterBoundaryInTheField) {
    wxString command;
    for (int i = 0; i < 1100; ++i) command += wxString::FromUTF8("\xc3\xa9");  // 2200 bytes
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, command);
    // Reads up to the first zero byte, so the result is bounded only if the cut text was
    // terminated.
    const std::string shown(buffer.data());
    EXPECT_LE(shown.size(), 2047u);
    EXPECT_EQ(shown.size() % 2, 0u);
    // FromUTF8 gives an empty string for invalid input, so a non-empty result shows that the cut
    // text still decodes.
    EXPECT_FALSE(wxString::FromUTF8(shown).empty());
}

}  // namespace
}  // namespace kvn_playlist_test
