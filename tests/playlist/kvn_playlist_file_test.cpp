// The playlist file: what it writes (root, version, grids in order, cue
// comments in UTF-8), full loads into more and fewer grids, Insert Playlist
// at a column and row, the round trip of every cell kind, and the files it
// refuses or only partly takes (PL001, PL009, PL011, PL013, failed saves).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/spinctrl.h>

#include "dialogs/kvn_dialog_insertplaylist.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_kinds.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/kvn_playlist_file.h"
#include "playlist/kvn_playlist_fixture.h"
#include "support/kvn_xml_mutations.h"

namespace kvn_playlist_test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte, which the comparisons of saved files rely on. A file that cannot
// be opened gives an empty string.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held, byte for byte, so line ends and invalid UTF-8 reach the loader
// as written. The stream closes on return, before a load reads the file.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// What xmllint prints for an XPath expression over the file.
std::string xpath(const fs::path& path, const std::string& expression) {
    // Expression and path stand in single quotes for the shell, so neither may contain one; the
    // expressions use double quotes inside. Errors are dropped, and a failed query gives an empty
    // string that matches no expected count.
    const std::string command = "xmllint --xpath '" + expression + "' '" + path.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::string out;
    char buffer[256];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    ::pclose(pipe);
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    // xmllint ends its output with a line break. It is trimmed so that a count compares equal to
    // plain text such as "8".
    return out;
}

// Answers the Insert Playlist dialog with a column and row, after noting
// the ranges it offered.
class insert_dialogs : public kvn_test::fake_modal_dialogs {
public:
    // Message boxes go on to the base class. Any other dialog is known by its two named spin
    // controls, and one that lacks either is cancelled.
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog)) return answer_message_box(*box);
        ++dialogs_shown;
        auto* column = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(kvn_dialog_insertplaylist::column_name));
        auto* row = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(kvn_dialog_insertplaylist::row_name));
        if (!column || !row) return wxID_CANCEL;
        title = dialog.GetTitle();
        column_range = {column->GetMin(), column->GetMax()};
        row_range = {row->GetMin(), row->GetMax()};
        // The title and ranges are noted before this point, so they can be checked even when the
        // dialog is then cancelled.
        if (!answer) return wxID_CANCEL;
        column->SetValue(answer->first);
        row->SetValue(answer->second);
        return wxID_OK;
    }
    // Column and row as the user types them, counted from 1: {3, 5} is column 2 and cue 4 in the
    // grid. Without a value the dialog is cancelled.
    std::optional<std::pair<int, int>> answer;
    wxString title;
    std::pair<int, int> column_range;
    std::pair<int, int> row_range;
};

// A cell that cannot write itself.
class unwritable_cell final : public kvn_playlistitem {
public:
    using kvn_playlistitem::kvn_playlistitem;
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    // The exception breaks off a save that is already under way, which is how the failed save over
    // an existing file is brought about.
    void store_xml(TiXmlNode*) override { throw std::runtime_error("disk says no"); }
};

// Pairs the base fixture's playlist with a file object that works on it through scripted dialogs.
// A test that replaces the playlist has to make a new file object too.
class PlaylistFileTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // The file object is made from the playlist, so it is created once the base class has
        // built one and is dropped in TearDown before the base class cleans up.
        file = std::make_unique<kvn_playlist_file>(*playlist, dialogs);
    }
    void TearDown() override {
        file.reset();
        playlist_fixture::TearDown();
    }

    fs::path path(const std::string& name) const { return home.root() / name; }
    bool save(const fs::path& to) { return file->save_to_path(wxString::FromUTF8(to.string())); }
    // With column and cue left at -1 the file replaces the playlist's contents instead of being
    // inserted at a place. A true result does not mean the file was read, since a refused file
    // gives true as well.
    bool load(const fs::path& from, int column = -1, int cue = -1) {
        return file->load_file(wxString::FromUTF8(from.string()), column, cue);
    }
    // Every place gets an IO cell, as the tests tell cells apart by their IO command.
    static void shape(kvn_playlistcontainer& grid, int columns, int cues) {
        grid.resize(columns, cues);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < cues; ++r) grid.set_new_item(kvn_pack_position(c, r), 5);
    }
    // Gives the IO command, or "type N" for other kinds, so one string comparison covers both
    // cases: "type 0" is an empty cell and "type -1" means there is no cell.
    static wxString command_at(const kvn_playlistcontainer& grid, int column, int cue) {
        const kvn_wptr<kvn_playlistitem> cell = grid.get_item(kvn_pack_position(column, cue));
        auto* io = dynamic_cast<kvn_playlistitem_io*>(cell.target());
        return io ? io->io_command : wxString("type " + std::to_string(cell ? cell->Type : -1));
    }
    // Each command names its own place, such as "own 2/3" for column 2 and cue 3, so a cell that
    // moved or was overwritten shows in its text. Cells of other kinds are left alone.
    static void name_commands(kvn_playlistcontainer& grid, const std::string& prefix) {
        for (std::uint32_t c = 0; c < grid.column_count(); ++c)
            for (std::uint32_t r = 0; r < grid.cue_count(); ++r) {
                auto* io = dynamic_cast<kvn_playlistitem_io*>(grid.get_item(kvn_pack_position(c, r)).target());
                if (io) io->io_command = prefix + std::to_string(c) + "/" + std::to_string(r);
            }
    }
    // A file of grids of the given sizes, their IO commands "gN c/r".
    fs::path saved_playlist(const std::vector<std::pair<int, int>>& sizes, const std::string& name) {
        // The file is made with a playlist of its own, so the grids under test stay untouched.
        kvn_playlist other(services);
        kvn_playlist_file other_file(other, dialogs);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Grids are added only beyond those a new playlist starts with, so the file holds no
            // more grids than sizes given.
            if (i >= other.grid_count()) other.add_grid();
            shape(other.grid(i), sizes[i].first, sizes[i].second);
            name_commands(other.grid(i), "g" + std::to_string(i) + " ");
        }
        const fs::path to = path(name);
        // An EXPECT is used because gtest's ASSERT macros return without a value and cannot stand
        // in a function that returns a path.
        EXPECT_TRUE(other_file.save_to_path(wxString::FromUTF8(to.string())));
        return to;
    }

    insert_dialogs dialogs;
    std::unique_ptr<kvn_playlist_file> file;
};

TEST_F(PlaylistFileTest, TwoGridsAreWrittenUnderTheRootInGridOrderWithoutADeclaration) {
    shape(grid(), 2, 3);
    playlist->add_grid();
    shape(playlist->grid(1), 1, 2);
    grid().get_cue_comment_widget(0)->set_text("Intro");
    grid().get_cue_comment_widget(0)->row_color = kvn_color{1.0f, 0.0f, 0.0f, 1.0f};
    const fs::path saved = path("two.kvnplaylist");
    ASSERT_TRUE(save(saved));

    const std::string text = file_text(saved);
    // rfind with position 0 matches only at the very start, so nothing may come before the root
    // element, not even a line break.
    EXPECT_EQ(text.rfind("<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\">", 0), 0u) << text;
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    // The text fixes the order of the attributes, and the colour as four numbers of six decimals.
    EXPECT_NE(text.find("<PlaylistContainerRowComment RowComment=\"Intro\" "
                        "RowColor=\"1.000000 0.000000 0.000000 1.000000\" />"),
              std::string::npos);
    // The expected numbers follow from the shapes: two columns of three cues and one column of two
    // give 6 + 2 = 8 IO cells. Each cue has a comment element even when nobody gave it a text.
    const struct {
        const char* expression;
        const char* count;
    } counts[] = {
        {"count(/kovanta_playlist_file/*)", "2"},
        {"count(/kovanta_playlist_file/KovantaPlaylistContainerVersion2)", "2"},
        {"count(/kovanta_playlist_file/*[1]/PlaylistContainerCol)", "2"},
        {"count(/kovanta_playlist_file/*[1]/PlaylistContainerCol[2]/*)", "3"},
        {"count(/kovanta_playlist_file/*[1]/PlaylistContainerRowComment)", "3"},
        {"count(/kovanta_playlist_file/*[2]/PlaylistContainerCol)", "1"},
        {"count(/kovanta_playlist_file/*[2]/PlaylistContainerCol/*)", "2"},
        {"count(/kovanta_playlist_file/*[2]/PlaylistContainerRowComment)", "2"},
        {"count(//PlaylistContainerCol/*[@Type=\"5\"])", "8"},
    };
    for (const auto& expected : counts)
        EXPECT_EQ(xpath(saved, expected.expression), expected.count) << expected.expression;
}

TEST_F(PlaylistFileTest, AFullLoadClearsEveryGridAndAddsTheGridsTheFileNeeds) {
    const fs::path one = saved_playlist({{2, 2}}, "one.kvnplaylist");
    const fs::path three = saved_playlist({{1, 1}, {1, 2}, {2, 1}}, "three.kvnplaylist");

    // Into three grids: the last two are emptied, grid 0 is active.
    for (int i = 0; i < 2; ++i) shape(playlist->add_grid(), 2, 2);
    // Grid 2 is made active so that the return to grid 0 after the load can be seen.
    playlist->set_active_grid(2);
    ASSERT_TRUE(load(one));
    ASSERT_EQ(playlist->grid_count(), 3u);
    EXPECT_EQ(playlist->get_active_grid(), 0);
    EXPECT_EQ(command_at(grid(), 1, 1), "g0 1/1");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(playlist->grid(i).get_size(), kvn_pack_position(2, 2)) << "sizes are kept";
        // The emptied grids keep their two columns and two cues, but the IO cells in them have
        // become empty cells.
        EXPECT_EQ(command_at(playlist->grid(i), 1, 1), "type 0") << "grid " << i << " is empty";
    }

    // Into a playlist of one grid: the missing grids are made.
    playlist = std::make_unique<kvn_playlist>(services);
    // The old file object still belongs to the playlist just replaced, so a new one is needed
    // before loading.
    file = std::make_unique<kvn_playlist_file>(*playlist, dialogs);
    ASSERT_TRUE(load(three));
    ASSERT_EQ(playlist->grid_count(), 3u);
    EXPECT_EQ(command_at(playlist->grid(1), 0, 1), "g1 0/1");
    EXPECT_EQ(command_at(playlist->grid(2), 1, 0), "g2 1/0");
    EXPECT_GT(services.clock_resets, 0) << "the timer clock restarts with the playlist";
}

TEST_F(PlaylistFileTest, InsertPlaylistWritesEachFileGridIntoItsGridFromTheChosenColumnAndRow) {
    // The first file grid is 2 by 2 and the second 1 by 1. They go into grids of 3 by 6 and 4 by
    // 5, so one has to grow and the other does not.
    const fs::path other = saved_playlist({{2, 2}, {1, 1}}, "insert.kvnplaylist");
    shape(grid(), 3, 6);
    name_commands(grid(), "own ");
    shape(playlist->add_grid(), 4, 5);
    name_commands(playlist->grid(1), "own ");
    grid().get_cue_comment_widget(4)->set_text("kept?");

    dialogs.choose(wxString::FromUTF8(other.string()));
    // Counted from 1, this is column 2 and cue 4. The 2 by 2 block then covers columns 2 to 3 and
    // cues 4 to 5, which needs a fourth column but no seventh cue.
    dialogs.answer = std::pair{3, 5};
    ASSERT_TRUE(file->insert_playlist_file(nullptr));
    EXPECT_EQ(dialogs.title, "Insert Playlist");
    // The ranges come from the smallest grid in each direction: min(3, 4) + 1 = 4 columns and
    // min(6, 5) + 1 = 6 rows.
    EXPECT_EQ(dialogs.column_range, (std::pair{1, 4})) << "the smallest column count + 1";
    EXPECT_EQ(dialogs.row_range, (std::pair{1, 6})) << "the smallest cue count + 1";

    EXPECT_EQ(grid().get_size(), kvn_pack_position(4, 6)) << "grows by one column only";
    EXPECT_EQ(command_at(grid(), 2, 4), "g0 0/0");
    EXPECT_EQ(command_at(grid(), 3, 5), "g0 1/1");
    EXPECT_EQ(command_at(grid(), 1, 4), "own 1/4") << "columns before the insertion point stay";
    EXPECT_EQ(command_at(grid(), 2, 3), "own 2/3") << "cues before the insertion point stay";
    // "1" is the text the file holds for its first cue, which nobody named, and it replaces
    // "kept?" on cue 4.
    EXPECT_EQ(grid().get_cue_comment(4), "1") << "the file's comments go from the insertion row on";
    EXPECT_EQ(command_at(playlist->grid(1), 2, 4), "g1 0/0");
    // The file's second grid is only one column wide, so the cell to the right of the insertion
    // point keeps its command.
    EXPECT_EQ(command_at(playlist->grid(1), 3, 4), "own 3/4");

    // Cancelling either dialog inserts nothing.
    dialogs.cancel();
    // The first attempt is cancelled at the choice of the file, the second at the column and row
    // dialog after a file was chosen.
    EXPECT_FALSE(file->insert_playlist_file(nullptr));
    dialogs.choose(wxString::FromUTF8(other.string()));
    dialogs.answer.reset();
    EXPECT_FALSE(file->insert_playlist_file(nullptr));
    EXPECT_EQ(grid().get_size(), kvn_pack_position(4, 6));
}

TEST_F(PlaylistFileTest, AFileWithACellOfEveryKindLoadsAndSavesBackToTheSameText) {
    const auto kinds = kvn_playlistitem_kinds();
    // Each kind gets a cue of its own in column 0, and column 1 stays empty, so empty cells are
    // written and read as well.
    grid().resize(2, static_cast<std::int64_t>(kinds.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const kvn_wptr<kvn_playlistitem> cell =
            grid().set_new_item(kvn_pack_position(0, static_cast<std::uint32_t>(i)), kinds[i].code);
        ASSERT_TRUE(cell) << kinds[i].code;
        cell->CellText = wxString::Format("cell %d", kinds[i].code);
        cell->update_label();
        // The flag alternates from cue to cue, so both of its values pass through the file.
        cell->ActionSkipInRehearsal = i % 2 == 1;
        // A timeline gets its default receiver the first time it is reset
        // or updated, as every load does.
        if (auto* timeline = dynamic_cast<kvn_playlistitem_timeline*>(cell.target())) timeline->get_active_receiver();
    }
    // Cue 5 must hold the IO cell. The cast throws if the list of kinds changes so that another
    // kind stands at index 5.
    dynamic_cast<kvn_playlistitem_io&>(*grid().get_item(kvn_pack_position(0, 5))).io_command = "dmx 1/100 2";
    // Accented letters, quotes, an ampersand and angle brackets test the encoding and the XML
    // escaping in one comment.
    grid().get_cue_comment_widget(1)->set_text(wxString::FromUTF8("Café ✓ \"quoted\" & <more>"));
    grid().get_cue_comment_widget(2)->row_color = kvn_color{0.25f, 0.5f, 0.75f, 0.5f};
    const fs::path first = path("every.kvnplaylist");
    ASSERT_TRUE(save(first));
    // These are the UTF-8 bytes of "Café ✓": C3 A9 for the é and E2 9C 93 for the tick.
    EXPECT_NE(file_text(first).find("Caf\xC3\xA9 \xE2\x9C\x93"), std::string::npos) << "comments are UTF-8";

    // A new playlist takes the file, so nothing in the second save can come from cells left over
    // from the first.
    playlist = std::make_unique<kvn_playlist>(services);
    file = std::make_unique<kvn_playlist_file>(*playlist, dialogs);
    ASSERT_TRUE(load(first));
    EXPECT_EQ(grid().get_cue_comment(1), wxString::FromUTF8("Café ✓ \"quoted\" & <more>"));
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(grid().get_item(kvn_pack_position(0, static_cast<std::uint32_t>(i)))->Type, kinds[i].code);
    const fs::path second = path("again.kvnplaylist");
    ASSERT_TRUE(save(second));
    // The identifiers of the curve's pivots are the widget registry's, handed
    // out anew on loading.
    const std::regex widget_id("InnerWidget id=\"[0-9]+\"");
    // The ids are blanked in both texts, and all the rest must be equal byte for byte.
    EXPECT_EQ(std::regex_replace(file_text(second), widget_id, "InnerWidget id=\"\""),
              std::regex_replace(file_text(first), widget_id, "InnerWidget id=\"\""));
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(PlaylistFileTest, CommentsOfOlderFilesAndTheirColoursAreReadDefensively) {
    // Windows-1252 bytes, a short colour, an empty one and one with junk.
    const fs::path old = path("old.kvnplaylist");
    // E9 and 80 are é and € in Windows-1252 but not valid UTF-8, while C3 A9 in the last comment
    // is valid and must be read as UTF-8. Both encodings can thus occur in one file.
    write_text(old,
               "<kovanta_playlist_file KovantaPlaylistVersion2=\"4000\"><KovantaPlaylistContainerVersion2>"
               "<PlaylistContainerCol><PlaylistItemNone Type=\"0\"/><PlaylistItemNone Type=\"0\"/>"
               "<PlaylistItemNone/><PlaylistItemNone Type=\"0\"/></PlaylistContainerCol>"
               "<PlaylistContainerRowComment RowComment=\"Caf\xE9 \x80\" RowColor=\"1 0 0\"/>"
               "<PlaylistContainerRowComment RowComment=\"plain\" RowColor=\"\"/>"
               "<PlaylistContainerRowComment RowColor=\"0.5 x 0.25 0.75\"/>"
               "<PlaylistContainerRowComment RowComment=\"\xC3\xA9t\xC3\xA9\"/>"
               "</KovantaPlaylistContainerVersion2></kovanta_playlist_file>");
    ASSERT_TRUE(load(old));
    // The cell element without a Type still counts as a cue, so the four comments match four cues
    // and no PL009 is reported.
    ASSERT_EQ(grid().cue_count(), 4u);
    const struct {
        wxString text;
        kvn_color color;
    } expected[] = {
        {wxString::FromUTF8("Café €"), {1.0f, 0.0f, 0.0f, 1.0f}},
        {"plain", kvn_playlistcuecomment::default_row_color},
        {"", {0.5f, 0.5f, 0.25f, 0.75f}},
        {wxString::FromUTF8("été"), kvn_playlistcuecomment::default_row_color},
    };
    for (std::int32_t cue = 0; cue < 4; ++cue) {
        const kvn_playlistcuecomment& comment = *grid().get_cue_comment_widget(cue);
        EXPECT_EQ(comment.get_text(), expected[cue].text) << cue;
        // "1 0 0" gets an alpha of 1, and an empty or absent colour gives the default. In "0.5 x
        // 0.25 0.75" the junk costs only the second number; those after it keep their places.
        EXPECT_EQ(color_to_string(comment.row_color), color_to_string(expected[cue].color)) << cue;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistFileTest, MoreCommentsThanCuesReportPl009OnceAndKeepTheCommentsRead) {
    const fs::path extra = path("extra.kvnplaylist");
    // Two cells face four comments: "a" and "b" are kept, "c" and "d" dropped, and the two surplus
    // ones give a single message.
    write_text(extra,
               "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\"><KovantaPlaylistContainerVersion2>"
               "<PlaylistContainerCol><PlaylistItemNone Type=\"0\"/><PlaylistItemNone Type=\"0\"/>"
               "</PlaylistContainerCol><PlaylistContainerRowComment RowComment=\"a\"/>"
               "<PlaylistContainerRowComment RowComment=\"b\"/><PlaylistContainerRowComment RowComment=\"c\"/>"
               "<PlaylistContainerRowComment RowComment=\"d\"/>"
               "</KovantaPlaylistContainerVersion2></kovanta_playlist_file>");
    ASSERT_TRUE(load(extra));
    EXPECT_EQ(grid().get_cue_comment_texts(), (std::vector<wxString>{"a", "b"}));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0],
              "Error:PL009: Playlist load warning. Cue and cue comment count differ. Not all comments were loaded.");
}

TEST_F(PlaylistFileTest, FilesThatAreNotReadLeaveTheGridsAsTheyWereAtTheStart) {
    const fs::path very_old = path("very_old.kvnplaylist");
    write_text(very_old, "<kovanta_playlist_file><playlistcontainer/></kovanta_playlist_file>");
    const fs::path rootless = path("rootless.kvnplaylist");
    write_text(rootless, "<other_file><KovantaPlaylistContainerVersion2/></other_file>");
    const fs::path not_xml = path("not_xml.kvnplaylist");
    write_text(not_xml, "\x89PNG\r\n\x1a\n<<<< not a playlist");
    const fs::path truncated = path("truncated.kvnplaylist");
    // The text breaks off inside an attribute name, so no element is closed.
    write_text(truncated,
               "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\"><KovantaPlaylistContainerVersion2>"
               "<PlaylistContainerCol><PlaylistItemIo Type=\"5\" IoComm");
    // Files asking for more than the playlist may hold: one column past the
    // cues a grid may have, columns past the limit, grids past the limit,
    // and a grid within both limits but past the cells of all grids.
    const auto file_of = [](const std::string& grid_elements) {
        return "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\">" + grid_elements + "</kovanta_playlist_file>";
    };
    // Only the first column has cells, which set the number of cues; the other columns are empty
    // elements. A large grid can so be described in a short file.
    const auto grid_element = [](std::uint64_t columns, std::uint64_t cells_in_first) {
        std::string text = "<KovantaPlaylistContainerVersion2><PlaylistContainerCol>";
        for (std::uint64_t cell = 0; cell < cells_in_first; ++cell) text += "<PlaylistItemNone Type=\"0\"/>";
        text += "</PlaylistContainerCol>";
        for (std::uint64_t column = 1; column < columns; ++column) text += "<PlaylistContainerCol/>";
        return text + "</KovantaPlaylistContainerVersion2>";
    };
    const fs::path too_many_cues = path("too_many_cues.kvnplaylist");
    // One cue above the limit, and below one column above it, so that each limit is tested right
    // at its edge.
    write_text(too_many_cues, file_of(grid_element(1, kvn_playlist_file::max_grid_cues + 1)));
    const fs::path too_many_columns = path("too_many_columns.kvnplaylist");
    write_text(too_many_columns, file_of(grid_element(kvn_playlist_file::max_grid_columns + 1, 1)));
    const fs::path too_many_grids = path("too_many_grids.kvnplaylist");
    std::string many;
    // The loop includes max_grids itself and so writes one grid more than allowed.
    for (std::size_t g = 0; g <= kvn_playlist_file::max_grids; ++g) many += grid_element(1, 1);
    write_text(too_many_grids, file_of(many));
    const fs::path too_many_cells = path("too_many_cells.kvnplaylist");
    // The division rounds down, so one more cue per column always passes the total. With limits of
    // 100 columns and 1050 cells, say, it gives 11 cues and 1100 cells.
    write_text(too_many_cells,
               file_of(grid_element(kvn_playlist_file::max_grid_columns,
                                    kvn_playlist_file::max_cells / kvn_playlist_file::max_grid_columns + 1)));
    const struct {
        fs::path file;
        const char* report;
    } cases[] = {
        {very_old, "PL001: Import of very old playlist files ( <1772, KVN 3.0 ) not supported in build >4000"},
        {rootless, "PL011: Playlist file not read: "},
        {not_xml, "PL011: Playlist file not read: "},
        {truncated, "PL011: Playlist file not read: "},
        {path("missing.kvnplaylist"), "PL011: Playlist file not read: "},
        {too_many_cues, "PL013: Playlist file too large, not read: "},
        {too_many_columns, "PL013: Playlist file too large, not read: "},
        {too_many_grids, "PL013: Playlist file too large, not read: "},
        {too_many_cells, "PL013: Playlist file too large, not read: "},
    };
    shape(grid(), 2, 3);
    name_commands(grid(), "own ");
    grid().get_cue_comment_widget(2)->set_text("Finale");
    // The address is kept to show that a refused file leaves the same cell object there, rather
    // than rebuilding an equal one.
    const kvn_playlistitem* cell = grid().get_item(kvn_pack_position(1, 2)).target();
    for (const auto& refused : cases) {
        log.clear();
        // The pointer is moved off 0 in each round, otherwise its return to the start could not be
        // seen.
        grid().set_cue_pointer(2);
        // A refused file still gives true, so the refusal shows only in the log, which was cleared
        // just before to hold this load's errors alone.
        EXPECT_TRUE(load(refused.file)) << refused.file;
        ASSERT_EQ(errors().size(), 1u) << refused.file;
        EXPECT_EQ(errors()[0].rfind(std::string("Error:") + refused.report, 0), 0u) << errors()[0];
        // The PL001 message is a fixed text without a path, so the check for the file's name
        // leaves it out.
        if (!std::string(refused.report).starts_with("PL001")) {
            EXPECT_NE(errors()[0].find(refused.file.string()), std::string::npos) << "names the file";
        }
        EXPECT_EQ(playlist->grid_count(), 1u);
        EXPECT_EQ(grid().column_count(), 2u);
        EXPECT_EQ(grid().cue_count(), 3u);
        EXPECT_EQ(grid().get_item(kvn_pack_position(1, 2)).target(), cell) << "the very same cell stays";
        EXPECT_EQ(command_at(grid(), 1, 2), "own 1/2");
        EXPECT_EQ(grid().get_cue_comment(2), "Finale");
        EXPECT_EQ(grid().get_cue_pointer(), 0) << "the playlist is at its start";
        // A show's load asks first: a playlist part that is not read stops
        // the whole show (the very old form is read, and only reported).
        log.clear();
        // check_file gives true for the very old form alone. Every other file here must stop the
        // show's load before anything is touched.
        EXPECT_EQ(file->check_file(wxFileName(wxString::FromUTF8(refused.file.string()))), refused.file == very_old)
            << refused.file;
        EXPECT_EQ(command_at(grid(), 1, 2), "own 1/2") << "a check changes nothing";
    }
}

TEST_F(PlaylistFileTest, AFinishedShowLoadKeepsOnlyThePresentUndoStateAndFreesTheCellsBefore) {
    const fs::path saved = saved_playlist({{2, 3}}, "saved.kvnplaylist");
    std::vector<kvn_wptr<kvn_playlistitem>> earlier;
    for (int load = 0; load < 3; ++load) {
        // Before the second and third load the cell in place is noted, so two cells of replaced
        // grids are watched through handles that do not keep them alive.
        if (load > 0) earlier.push_back(grid().get_item(kvn_pack_position(1, 2)));
        ASSERT_TRUE(file->load_file(wxFileName(wxString::FromUTF8(saved.string()))));
    }
    ASSERT_GE(playlist->stored_undo_states(), 3u);
    for (const auto& cell : earlier) EXPECT_TRUE(cell) << "the undo states hold the grids before";
    const kvn_wptr<kvn_playlistitem> present = grid().get_item(kvn_pack_position(1, 2));

    // The undo history is emptied first; show_load_finished() then cuts the playlist's own states
    // down to the present one. After that the watched handles must be empty.
    history.clear_all();
    file->show_load_finished();
    EXPECT_EQ(playlist->stored_undo_states(), 1u);
    for (const auto& cell : earlier) EXPECT_FALSE(cell);
    // The present cell must survive the clean-up, so the state that is kept is the one on show.
    ASSERT_TRUE(present);
    EXPECT_EQ(command_at(grid(), 1, 2), "g0 1/2");
}

TEST_F(PlaylistFileTest, MutatedFilesAreReadOrRefusedWithACodeAndARefusalChangesNothing) {
    const auto kinds = kvn_playlistitem_kinds();
    grid().resize(2, static_cast<std::int64_t>(kinds.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const kvn_wptr<kvn_playlistitem> cell =
            grid().set_new_item(kvn_pack_position(0, static_cast<std::uint32_t>(i)), kinds[i].code);
        ASSERT_TRUE(cell) << kinds[i].code;
        cell->CellText = wxString::Format("cell %d", kinds[i].code);
        if (auto* timeline = dynamic_cast<kvn_playlistitem_timeline*>(cell.target())) timeline->get_active_receiver();
    }
    grid().get_cue_comment_widget(1)->set_text("Finale");
    const fs::path valid = path("valid.kvnplaylist");
    ASSERT_TRUE(save(valid));
    const kvn_test::kvn_xml_mutations mutations(6, file_text(valid));
    const fs::path saved = path("saved.kvnplaylist");
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        reset_error_session();
        // The base text is saved anew in every round, because a reload hands out new widget ids
        // and would make a comparison with the first file fail.
        ASSERT_TRUE(save(saved));
        const std::string before = file_text(saved);
        const fs::path mutated = path("case_" + std::to_string(n) + ".kvnplaylist");
        write_text(mutated, mutations.text(n));
        log.clear();
        // The result is ignored, since it is true for refused files too. A refusal is recognised
        // below by its code, PL011 or PL013.
        load(mutated);
        fs::remove(mutated);
        bool refused = false;
        for (const std::string& error : errors()) {
            // Whatever the damage, each error must carry a code; the first one without ends the
            // test and names its case.
            ASSERT_TRUE(kvn_test::kvn_xml_mutations::coded(error)) << "case " << n << ": " << error;
            refused =
                refused || error.find("PL011: ") != std::string::npos || error.find("PL013: ") != std::string::npos;
        }
        if (!refused) {
            // A mutated file that was read has changed the grids, so the valid one is loaded again
            // to give the next case the same start.
            load(valid);
            continue;
        }
        ASSERT_TRUE(save(saved));
        // After a refusal the whole playlist is saved once more and must give the same bytes as
        // before, which covers every cell and comment at once.
        ASSERT_EQ(file_text(saved), before) << "case " << n << ": refused, yet changed";
    }
}

TEST_F(PlaylistFileTest, AFailedSaveIsReportedAndLeavesTheOldFileWhole) {
    // The folder does not exist, and saving must not create it, as the check on the parent path
    // shows.
    const fs::path nowhere = path("no folder") / "list.kvnplaylist";
    EXPECT_FALSE(save(nowhere));
    EXPECT_TRUE(logged("Could not save playlist"));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));

    shape(grid(), 1, 2);
    const fs::path existing = path("list.kvnplaylist");
    ASSERT_TRUE(save(existing));
    const std::string before = file_text(existing);
    log.clear();
    // The cell goes in after a good save, so there is an old file that the failing save could
    // damage.
    grid().place_cell(std::make_shared<unwritable_cell>(grid(), kvn_pack_position(0, 1)));
    EXPECT_FALSE(save(existing));
    EXPECT_TRUE(logged("Could not save playlist"));
    EXPECT_EQ(file_text(existing), before);
    // The searched name ends in a dot, so the saved file itself does not match, only a neighbour
    // with something added to its name.
    for (const auto& entry : fs::directory_iterator(home.root()))
        EXPECT_EQ(entry.path().string().find("list.kvnplaylist."), std::string::npos) << "no temporary file left";
}

}  // namespace
}  // namespace kvn_playlist_test
