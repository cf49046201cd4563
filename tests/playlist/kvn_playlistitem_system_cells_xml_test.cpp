// The file elements of the System Command, Shutdown and Load Show cells:
// their attributes in order, reading back what was written, missing
// attributes, the LS002 text of a damaged element, their labels and their
// undo histories.
#include <string>

#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_load_show.h"
#include "playlist/cells/kvn_playlistitem_shutdown.h"
#include "playlist/cells/kvn_playlistitem_sys_command.h"

namespace kvn_playlist_test {
namespace {

using PlaylistCellXmlSystemCellsTest = playlist_fixture;

// The attributes that the three kinds write alike after Comment, up to the end of the opening tag.
// The colour differs by kind and so stays out. A change to these shared attributes needs an edit
// in this one place.
constexpr const char* system_cells_common_tail =
    "CellText=\"\" ActionSkipAlways=\"0\" ActionSkipInRehearsal=\"0\" ActionOnlyInRehearsal=\"0\">";

// Puts a new cell of the given class at a position and returns it as that class; a type code that
// builds another class makes the cast throw. The grid holds the cell, so a reference must not be
// used once its position is filled again.
template <class Cell>
Cell& made(kvn_playlistcontainer& grid, std::uint32_t column, std::uint32_t cue) {
    grid.set_new_item(kvn_pack_position(column, cue), Cell::type_code);
    return dynamic_cast<Cell&>(*grid.get_item(kvn_pack_position(column, cue)));
}

TEST_F(PlaylistCellXmlSystemCellsTest, TheThreeElementsWriteTheirAttributesInOrder) {
    grid().resize(2, 3);
    // The three cells stand at different positions, 1/0, 0/1 and 1/2, so that swapped or fixed
    // values in PreviousPosCol and PreviousPosCue would show.
    auto& command = made<kvn_playlistitem_sys_command>(grid(), 1, 0);
    command.SystemCommandExecutable = "/usr/local/bin/lights.sh --cue 3";
    command.SystemCommandWorkingDirectory = "/srv/show";
    command.update_label();
    // The whole text is compared, so the order of the attributes, the number format and the
    // defaults are all fixed. Colours are written as fractions with up to six digits: 44 of 255
    // becomes 0.172549.
    EXPECT_EQ(xml_of(command),
              std::string("<PlaylistItemSysCommand SystemCommandExecutable=\"/usr/local/bin/lights.sh --cue "
                          "3\" SystemCommandWorkingDirectory=\"/srv/show\" OnlyDoDryRun=\"1\" "
                          "PreviousPosCol=\"1\" PreviousPosCue=\"0\" Type=\"14\" Comment=\"System Command\" ") +
                  system_cells_common_tail +
                  "<CellColor><color r=\"0.172549\" g=\"0.364706\" b=\"0.733333\" a=\"1\" /></CellColor>"
                  "</PlaylistItemSysCommand>");

    auto& shutdown = made<kvn_playlistitem_shutdown>(grid(), 0, 1);
    shutdown.update_label();
    // Nothing was set on this cell, so the text records the defaults: delays of 5000 and 15000 ms,
    // software part on, system part off, dry run on.
    EXPECT_EQ(xml_of(shutdown),
              std::string("<PlaylistItemShutdown SoftwareShutdown=\"5000\" SystemShutdown=\"15000\" DoSoftware=\"1\" "
                          "DoSystem=\"0\" OnlyDryRun=\"1\" PreviousPosCol=\"0\" PreviousPosCue=\"1\" Type=\"18\" "
                          "Comment=\"Shutdown Command\" ") +
                  system_cells_common_tail +
                  "<CellColor><color r=\"0.486275\" g=\"0\" b=\"0\" a=\"1\" /></CellColor></PlaylistItemShutdown>");

    auto& load = made<kvn_playlistitem_load_show>(grid(), 1, 2);
    // The other two attributes of this kind keep their defaults, automatic Play on with 5000 ms.
    load.show_file = "evening.kvn";
    load.update_label();
    EXPECT_EQ(xml_of(load),
              std::string("<PlaylistItemLoadShow ShowFile=\"evening.kvn\" AutoPlay=\"1\" AutoPlayDelay=\"5000\" "
                          "PreviousPosCol=\"1\" PreviousPosCue=\"2\" Type=\"19\" Comment=\"Load Show\" ") +
                  system_cells_common_tail +
                  "<CellColor><color r=\"1\" g=\"0.572549\" b=\"0\" a=\"1\" /></CellColor></PlaylistItemLoadShow>");
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlSystemCellsTest, WhatIsWrittenReadsBackAndMissingAttributesKeepTheirValues) {
    grid().resize(2, 2);
    auto& command = made<kvn_playlistitem_sys_command>(grid(), 0, 0);
    command.SystemCommandExecutable = "/bin/echo 'a b' c";
    command.SystemCommandWorkingDirectory = "/tmp";
    // The values differ from those of a new cell, so a copy that merely kept its defaults would
    // fail. The command line also holds quotes and blanks, which must survive the trip through
    // XML.
    command.OnlyDoDryRun = false;
    command.CellText = "Lights";
    auto& command_copy = made<kvn_playlistitem_sys_command>(grid(), 1, 0);
    command_copy.load_xml(parse(xml_of(command)).get(), 0);
    EXPECT_EQ(command_copy.SystemCommandExecutable, "/bin/echo 'a b' c");
    EXPECT_EQ(command_copy.SystemCommandWorkingDirectory, "/tmp");
    EXPECT_FALSE(command_copy.OnlyDoDryRun);
    EXPECT_EQ(command_copy.CellText, "Lights");
    // An element without the attributes leaves what was loaded before. The dry run stays off and
    // does not return to its default, on, so loading over a used cell does not reset it.
    command_copy.load_xml(parse("<PlaylistItemSysCommand Type=\"14\"/>").get(), 0);
    EXPECT_EQ(command_copy.SystemCommandExecutable, "/bin/echo 'a b' c");
    EXPECT_FALSE(command_copy.OnlyDoDryRun);

    auto& shutdown = made<kvn_playlistitem_shutdown>(grid(), 0, 1);
    shutdown.SoftwareShutdown = 0;
    // The file keeps a negative delay as it is. It is counted as 0 when the cell is played, not
    // when it is saved or loaded.
    shutdown.SystemShutdown = -1500;
    shutdown.DoSoftware = false;
    shutdown.DoSystem = true;
    shutdown.OnlyDryRun = false;
    auto& shutdown_copy = made<kvn_playlistitem_shutdown>(grid(), 1, 1);
    shutdown_copy.load_xml(parse(xml_of(shutdown)).get(), 0);
    EXPECT_EQ(shutdown_copy.SoftwareShutdown, 0);
    EXPECT_EQ(shutdown_copy.SystemShutdown, -1500);
    EXPECT_FALSE(shutdown_copy.DoSoftware);
    EXPECT_TRUE(shutdown_copy.DoSystem);
    EXPECT_FALSE(shutdown_copy.OnlyDryRun);
    // A single attribute changes its own value and leaves its neighbours alone, here the software
    // delay of 0 and the system switch.
    shutdown_copy.load_xml(parse("<PlaylistItemShutdown SystemShutdown=\"2000\"/>").get(), 0);
    EXPECT_EQ(shutdown_copy.SystemShutdown, 2000);
    EXPECT_EQ(shutdown_copy.SoftwareShutdown, 0);
    EXPECT_TRUE(shutdown_copy.DoSystem);

    // These cells take the positions of the System Command cells from the start of the test, so
    // command and command_copy must not be used from here on.
    auto& load = made<kvn_playlistitem_load_show>(grid(), 0, 0);
    load.show_file = "/srv/show/Abend 2.kvn";
    load.auto_play = false;
    // This is the state a played cell has with automatic Play off, and the marker -33 has to come
    // back from the file unchanged.
    load.auto_play_delay = -33;
    auto& load_copy = made<kvn_playlistitem_load_show>(grid(), 1, 0);
    load_copy.load_xml(parse(xml_of(load)).get(), 0);
    EXPECT_EQ(load_copy.show_file, "/srv/show/Abend 2.kvn");
    EXPECT_FALSE(load_copy.auto_play);
    EXPECT_EQ(load_copy.auto_play_delay, -33);
    // A delay in the file does not switch automatic Play on: the two are separate attributes and
    // neither is derived from the other.
    load_copy.load_xml(parse("<PlaylistItemLoadShow AutoPlayDelay=\"0\"/>").get(), 0);
    EXPECT_EQ(load_copy.auto_play_delay, 0);
    EXPECT_FALSE(load_copy.auto_play);
    EXPECT_EQ(load_copy.show_file, "/srv/show/Abend 2.kvn");
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlSystemCellsTest, ADamagedElementIsReportedWithTheKindsLs002Text) {
    struct ls002_row {
        std::int32_t code;
        const char* damaged;  // an element whose text is no UTF-8
        const char* text;
    };
    // The bytes ff and fe never occur in UTF-8, so they make the text damaged. The Shutdown cell
    // has numbers and switches but no text of its own, so its row has no damaged element and just
    // the missing element is tried.
    const ls002_row rows[] = {
        {14, "<PlaylistItemSysCommand SystemCommandWorkingDirectory=\"/tmp\" SystemCommandExecutable=\"\xff\"/>",
         "LS002: Cannot load kvn_playlistitem_sys_command element. Possibly corrupted file."},
        {18, nullptr, "LS002: Cannot load kvn_playlistitem_shutdown element. Possibly corrupted file."},
        {19, "<PlaylistItemLoadShow ShowFile=\"\xfe\"/>",
         "LS002: Cannot load kvn_playlistitem_load_show element. Possibly corrupted file."},
    };
    for (const ls002_row& row : rows) {
        SCOPED_TRACE(row.code);
        log.clear();
        // Each pass puts a cell of the next kind into the same position, which replaces the one
        // before.
        grid().set_new_item(kvn_pack_position(0, 0), row.code);
        kvn_playlistitem& cell = *grid().get_item(kvn_pack_position(0, 0));
        // A missing element is reported like a damaged one and must not crash, since a file can
        // lack the element altogether.
        cell.load_xml(nullptr, 0);
        EXPECT_TRUE(logged(row.text));
        if (!row.damaged) continue;
        // Both cases give the same text, so without this the message of the first would satisfy
        // the check of the second.
        log.clear();
        cell.load_xml(parse(row.damaged).get(), 0);
        EXPECT_TRUE(logged(row.text));
    }
}

TEST_F(PlaylistCellXmlSystemCellsTest, LabelsAreTheCellTextOrTheTitle) {
    grid().resize(3, 1);
    auto& command = made<kvn_playlistitem_sys_command>(grid(), 0, 0);
    auto& shutdown = made<kvn_playlistitem_shutdown>(grid(), 1, 0);
    auto& load = made<kvn_playlistitem_load_show>(grid(), 2, 0);
    // The array lets the three kinds share one check through their base class; its order has to
    // match that of the titles.
    kvn_playlistitem* cells[] = {&command, &shutdown, &load};
    const char* titles[] = {"System Command", "Shutdown Command", "Load Show"};
    for (int i = 0; i < 3; ++i) {
        // The label is worked out again on request, so update_label() has to follow each change of
        // CellText before get_text() is read.
        cells[i]->update_label();
        EXPECT_EQ(cells[i]->get_text(), titles[i]);
        cells[i]->CellText = "Finale";
        cells[i]->update_label();
        EXPECT_EQ(cells[i]->get_text(), "Finale");
    }
    // The cells still carry the text "Finale" here, which shows that the description does not
    // depend on it.
    EXPECT_EQ(command.get_description(), "This Item will Execute a System Executable Command");
    EXPECT_EQ(shutdown.get_description(), "This Item will Issue System Shutdown and Software Shutdown Commands");
    EXPECT_EQ(load.get_description(), "This Item will load a new Show");
}

TEST_F(PlaylistCellXmlSystemCellsTest, UndoStepsBackExceptTheFirstEditOfANewLoadShowCell) {
    grid().resize(3, 1);
    auto& command = made<kvn_playlistitem_sys_command>(grid(), 0, 0);
    command.SystemCommandExecutable = "/bin/true";
    command.OnlyDoDryRun = false;
    // The state is pushed after the edit. The undo then reaches the values of a new cell, so the
    // history of this kind already held them before the first push.
    command.push_undo_state();
    command.undo();
    EXPECT_TRUE(command.SystemCommandExecutable.empty());
    EXPECT_TRUE(command.OnlyDoDryRun);
    // Redo brings back the edited command after the undo has emptied it.
    command.redo();
    EXPECT_EQ(command.SystemCommandExecutable, "/bin/true");

    auto& shutdown = made<kvn_playlistitem_shutdown>(grid(), 1, 0);
    shutdown.DoSystem = true;
    shutdown.SystemShutdown = 30000;
    shutdown.push_undo_state();
    shutdown.undo();
    EXPECT_FALSE(shutdown.DoSystem);
    // One undo step takes back both changes, because they were pushed as one state; 30000 returns
    // to the default 15000.
    EXPECT_EQ(shutdown.SystemShutdown, 15000);

    auto& load = made<kvn_playlistitem_load_show>(grid(), 2, 0);
    load.show_file = "a.kvn";
    load.push_undo_state();
    load.undo();
    EXPECT_EQ(load.show_file, "a.kvn");  // nothing before the first edit
    load.show_file = "b.kvn";
    load.auto_play_delay = 0;
    load.push_undo_state();
    load.undo();
    // The second push has the first one before it, so undo now works and takes back the path and
    // the delay together.
    EXPECT_EQ(load.show_file, "a.kvn");
    EXPECT_EQ(load.auto_play_delay, 5000);
}

}  // namespace
}  // namespace kvn_playlist_test
