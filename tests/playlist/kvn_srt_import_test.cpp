// The SubRip import: the reader over a table of small files (line ends, a
// byte order mark, missing blank lines, numbering gaps, bad time stamps,
// truncated files), the dialogue cleaning, and the cells, waits and cue
// comments an import writes in each of the three modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_clear.h"
#include "playlist/subtitles/SubRipParser.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "support/kvn_fake_track_services.h"

namespace kvn_playlist_test {
namespace {

namespace fs = std::filesystem;

// raw_text has the lines of a block joined by one space with the tags still in; dialogue is the
// same text after cleaning.
struct expected_entry {
    int number;
    std::int32_t start_ms;
    std::int32_t end_ms;
    std::string raw_text;
    std::string dialogue;
};

// One file and what the reader makes of it. A case has either entries or an error, since a file
// with an error gives no entries at all.
struct reader_case {
    const char* name;
    std::string bytes;
    std::vector<expected_entry> entries;
    std::string error;  // the start of get_error; empty when the file reads
};

// Ends in exactly one line break after seven lines. The cases below add to it or cut from it, and
// their expected line numbers count on those seven.
const std::string two_blocks = "1\n00:00:01,000 --> 00:00:04,000\nHello\n\n2\n00:00:05,000 --> 00:00:07,000\nWorld\n";

const std::vector<expected_entry> two_entries{{1, 1000, 4000, "Hello", "Hello"}, {2, 5000, 7000, "World", "World"}};

std::vector<reader_case> reader_cases() {
    return {
        {"blank line at the end", two_blocks + "\n", two_entries, ""},
        {"single line break at the end", two_blocks, two_entries, ""},
        {"no line break at the end", two_blocks.substr(0, two_blocks.size() - 1), two_entries, ""},
        {"CR LF", "1\r\n00:00:01,000 --> 00:00:04,000\r\nHello\r\n\r\n2\r\n00:00:05,000 --> 00:00:07,000\r\nWorld\r\n",
         two_entries, ""},
        {"byte order mark", "\xEF\xBB\xBF" + two_blocks, two_entries, ""},
        {"blank line between blocks missing",
         "1\n00:00:01,000 --> 00:00:04,000\nHello\n2\n00:00:05,000 --> 00:00:07,000\nWorld\n", two_entries, ""},
        {"blank lines before and between blocks",
         "\n\n1\n00:00:01,000 --> 00:00:04,000\nHello\n\n\n\n2\n00:00:05,000 --> 00:00:07,000\nWorld\n\n", two_entries,
         ""},
        {"numbering gaps and lines joined",
         "3\n00:00:01,000 --> 00:00:04,000\n<i>Two</i>\nlines\n\n17\n01:02:03,500 --> 01:02:04,5 X1:10\nEnd\n",
         {{3, 1000, 4000, "<i>Two</i> lines", "Two lines"}, {17, 3723500, 3724005, "End", "End"}},
         ""},
        {"arrow without spaces", "1\n00:00:01,000-->00:00:02,000\nHi\n", {{1, 1000, 2000, "Hi", "Hi"}}, ""},
        {"block without text", "1\n00:00:01,000 --> 00:00:02,000\n", {{1, 1000, 2000, "", ""}}, ""},
        {"seconds past 59", "1\n00:00:61,000 --> 00:01:02,000\nHi\n", {}, "line 2: bad time stamp \"00:00:61,000\""},
        {"dot before the milliseconds", "1\n00:00:01.000 --> 00:00:02,000\nHi\n", {}, "line 2: bad time stamp"},
        {"time line cut off", two_blocks + "\n3\n00:00:08,000 --> 00:0", {}, "line 10: bad time stamp \"00:0\""},
        {"file ends after a number line", two_blocks + "\n3\n", {}, "line 9: the file ends after a block's number"},
        {"block without a time line", "1\nHello\n\n", {}, "line 3: block 1 has no time line"},
        {"second time line in one block",
         "1\n00:00:01,000 --> 00:00:02,000\nHi\n00:00:03,000 --> 00:00:04,000\n",
         {},
         "line 4: a second time line in one block"},
        {"empty file", "", {}, "line 0: no subtitle block"},
        {"only blank lines", "\n\r\n  \n", {}, "line 3: no subtitle block"},
    };
}

TEST(SrtParserTest, ReadsTheTableOfFiles) {
    for (const reader_case& test : reader_cases()) {
        SCOPED_TRACE(test.name);
        const fs::path path = fs::path(::testing::TempDir()) / "reader_case.srt";
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the parser opens it. Binary mode keeps the line ends as the table gives
        // them.
        std::ofstream(path, std::ios::binary) << test.bytes;
        const SubRipParser parser(path.string());
        EXPECT_EQ(parser.get_error().substr(0, test.error.size()), test.error);
        // The line above compares only the start of the message, and an empty expected start
        // matches anything. This check catches an error from a file that should read.
        EXPECT_EQ(parser.get_error().empty(), test.error.empty()) << parser.get_error();
        const std::vector<SubtitleEntry*> entries = parser.get_subtitles();
        // Ends the test on a wrong count, because the loop below indexes both lists by the same i.
        ASSERT_EQ(entries.size(), test.entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->number, test.entries[i].number) << i;
            EXPECT_EQ(entries[i]->start_ms, test.entries[i].start_ms) << i;
            EXPECT_EQ(entries[i]->end_ms, test.entries[i].end_ms) << i;
            EXPECT_EQ(entries[i]->raw_text, test.entries[i].raw_text) << i;
            EXPECT_EQ(entries[i]->dialogue, test.entries[i].dialogue) << i;
        }
    }
}

TEST(SrtParserTest, AFileThatCannotBeOpenedGivesNoEntries) {
    const SubRipParser parser((fs::path(::testing::TempDir()) / "no_such_file.srt").string());
    EXPECT_TRUE(parser.get_subtitles().empty());
    EXPECT_EQ(parser.get_error(), "cannot be opened");
}

// A name before a colon goes when its words are capitalised, as in "Elon Musk:", but "He said:"
// and "at 10:30" stay. A tag that is never closed is cut through to the end, and a tilde is
// dropped even inside a word.
TEST(SrtParserTest, CleansDialogue) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<i>(laughs) JOHN: Hi  there</i>", "Hi there"},
        {"JOHN: Hello", "Hello"},
        {"Elon Musk: Hey", "Hey"},
        {"He said: go", "He said: go"},
        {"at 10:30", "at 10:30"},
        {"Hi <i", "Hi"},
        {"Already~tilde", "Alreadytilde"},
        {"(music)", ""},
        // A run of white space keeps its first character.
        {"  \xC3\xA9t\xC3\xA9\t \tfin  ", "\xC3\xA9t\xC3\xA9\tfin"},
    };
    for (const auto& [raw, dialogue] : cases) {
        // The constructor already cleans the text, so dialogue can be read without a further call.
        const SubtitleEntry entry(1, "00:00:01,000", "00:00:02,000", raw);
        EXPECT_EQ(entry.dialogue, dialogue) << raw;
    }
    // Bracketed words and speaker names kept, tags not.
    SubtitleEntry music(1, "", "", "<b>(music)</b> ANN: la");
    // The constructor has filled dialogue with its default cleaning; it is emptied so that the
    // check sees only the result of the next call.
    music.dialogue.clear();
    music.extract_dialogue(false, true, true);
    EXPECT_EQ(music.dialogue, "(music) ANN: la");
}

TEST(SrtParserTest, ConvertsTimesAndSplits) {
    EXPECT_EQ(SubtitleEntry::parse_srt_time("01:02:03,500"), 3723500);
    // 100 hours x 3600000 ms: hours may have three digits and are not limited to a day.
    EXPECT_EQ(SubtitleEntry::parse_srt_time("100:00:00,000"), 360000000);
    // Empty text converts to 0 without an error, though is_valid_srt_time refuses it below. A
    // caller that must tell a bad stamp from zero has to ask that first.
    EXPECT_EQ(SubtitleEntry::parse_srt_time(""), 0);
    // 595:59:59,999 is 2145599999 ms, below the 32-bit limit of 2147483647. Hour 596 would pass
    // that limit before its end, so it is refused as a whole.
    EXPECT_TRUE(SubtitleEntry::is_valid_srt_time("595:59:59,999"));
    for (const char* bad : {"596:00:00,000", "00:60:00,000", "00:00:00", "00:00:00,", "a0:00:00,000", "00:00:00,1000",
                            "00:00:00:00,000", ""}) {
        EXPECT_FALSE(SubtitleEntry::is_valid_srt_time(bad)) << bad;
    }
    // An empty part between two separators is kept, one after the last separator is not, and empty
    // text gives no parts at all.
    EXPECT_EQ(split_by_char("a::b", ':'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split_by_char("a b ", ' '), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(split_by_char("", ':').empty());
}

// Runs whole imports on the grid of the playlist fixture. A test changes settings first, then
// writes a file and imports it at a cell; the helpers below read back what the cells hold.
class SrtImportTest : public playlist_fixture {
protected:
    // Each call with the same name replaces the file before it. The stream closes within its
    // statement, so the file is complete when the path is returned.
    fs::path write_srt(const std::string& bytes, const std::string& name = "import.srt") {
        const fs::path path = home.root() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    bool import(const fs::path& path, std::uint32_t column, std::uint32_t cue) {
        return grid().import_srt_path(wxString::FromUTF8(path.string()), kvn_pack_position(column, cue), settings);
    }
    // Takes the item without a check, so the position must lie inside the grid; tests look at the
    // size first where it is in doubt.
    kvn_playlistitem& cell(std::uint32_t column, std::uint32_t cue) const {
        return *grid().get_item(kvn_pack_position(column, cue));
    }
    kvn_playlistitem_trigger* trigger(std::uint32_t column, std::uint32_t cue) const {
        return dynamic_cast<kvn_playlistitem_trigger*>(&cell(column, cue));
    }
    // The wait an Auto Step cell writes to the file; nullopt when none.
    std::optional<int> wait_of(std::uint32_t column, std::uint32_t cue) const {
        // Read from the cell's XML, so the test sees what would be saved. A cell of another type
        // and a missing or unreadable attribute both give nullopt, which never equals an expected
        // number.
        kvn_playlistitem& step = cell(column, cue);
        if (step.Type != 3) return std::nullopt;
        const auto element = parse(xml_of(step));
        int wait = 0;
        if (element->QueryIntAttribute("FadeTargetTime", &wait) != TIXML_SUCCESS) return std::nullopt;
        return wait;
    }
    std::string text_of(std::uint32_t column, std::uint32_t cue) const {
        // The marker keeps a cell that is no trigger apart from a trigger whose text is empty.
        kvn_playlistitem_trigger* text = trigger(column, cue);
        return text ? std::string(text->PreloadTitleTextString.utf8_str()) : std::string("(no trigger)");
    }
    std::string comment(std::uint32_t cue) const { return std::string(grid().get_cue_comment(cue).utf8_str()); }

    // Left as it is, this imports all blocks in the Auto Step mode; tests change only what they
    // need.
    srt_import_settings settings;
};

TEST_F(SrtImportTest, AutoStepWritesTextsAndTheirWaits) {
    settings.fade_in_ms = 500;
    ASSERT_TRUE(import(write_srt(two_blocks), 0, 0));
    EXPECT_GE(grid().column_count(), 2u);
    EXPECT_GE(grid().cue_count(), 3u);
    ASSERT_NE(trigger(0, 0), nullptr);
    EXPECT_EQ(text_of(0, 0), "Hello");
    EXPECT_EQ(text_of(0, 1), "World");
    EXPECT_FALSE(trigger(0, 0)->is_media_mode());
    EXPECT_EQ(trigger(0, 1)->FadeInTime, 500);
    // (end - start) + gap to the block before + 15 (30 frames a second x 0.5).
    EXPECT_EQ(wait_of(1, 0), 3015);
    // Block 2 is shown for 2000 ms and starts 1000 ms after block 1 ends, so 2000 + 1000 + 15. The
    // first block has none before it and gets 3000 + 15: the second of silence at the start of the
    // file is not waited for.
    EXPECT_EQ(wait_of(1, 1), 3015);
    // Type 0 is an empty cell: two blocks fill two cues and the cue after them stays free in both
    // columns.
    EXPECT_EQ(cell(0, 2).Type, 0);
    EXPECT_EQ(cell(1, 2).Type, 0);
    EXPECT_EQ(comment(0), "1") << "comments change only in Timecode";
}

// Each block takes two cues, a trigger (Type 1) commented with its start and a clear cell (Type 4)
// commented with its end, so two blocks need four cues. The times are in the comments, so the next
// column gets no waits.
TEST_F(SrtImportTest, TimecodeWritesCommentsAndClearCells) {
    settings.mode = srt_import_settings::timecode;
    ASSERT_TRUE(import(write_srt(two_blocks), 0, 0));
    const std::vector<std::pair<int, std::string>> expected{
        {1, "00:00:01:00"}, {4, "00:00:04:00"}, {1, "00:00:05:00"}, {4, "00:00:07:00"}};
    ASSERT_GE(grid().cue_count(), 4u);
    for (std::uint32_t cue = 0; cue < expected.size(); ++cue) {
        EXPECT_EQ(cell(0, cue).Type, expected[cue].first) << cue;
        EXPECT_EQ(comment(cue), expected[cue].second) << cue;
        EXPECT_EQ(cell(1, cue).Type, 0) << cue;
    }
    EXPECT_EQ(text_of(0, 2), "World");

    // Played, the Clear Clips cell after a text takes the subtitle's layer
    // off its track.
    ASSERT_NE(dynamic_cast<kvn_playlistitem_clear*>(&cell(0, 1)), nullptr);
    kvn_test::clip_fake_services clip_services;
    kvn_test::default_track_services layer_services;
    auto* text_clip = new kvn_clip(clip_services);
    auto* layer = new kvn_layer(layer_services);
    layer->set_clip(kvn_wptr<kvn_clip>(text_clip));
    services.text_clip = kvn_wptr<kvn_clip>(text_clip);
    services.next_layer = kvn_wptr<kvn_layer>(layer);
    // The fake services hand out this layer when the text cell is played and count it as held, so
    // that the clear cell has a layer to remove.
    services.held_layers.push_back(layer);
    cell(0, 0).action();
    ASSERT_EQ(grid().get_running_items(0).size(), 1u);
    cell(0, 1).action();
    EXPECT_EQ(services.removed_layers, std::vector<const kvn_layer*>{layer});
    EXPECT_TRUE(grid().get_running_items(0).empty());
    // Nothing may be running when the layer and its clip are destroyed. Both have to go before the
    // function returns, because the services they were made with are local to it.
    grid().stop_all_running();
    kvn_wptr<kvn_layer>(layer).destroy_target();
    kvn_wptr<kvn_clip>(text_clip).destroy_target();
}

TEST_F(SrtImportTest, NoAutoStepLeavesTheNextColumnAlone) {
    settings.mode = srt_import_settings::no_auto_step;
    grid().resize(2, 1);
    // An item of another type stands where Auto Step would write its first wait; the test ends by
    // finding the same item there.
    const kvn_wptr<kvn_playlistitem> kept = grid().set_new_item(kvn_pack_position(1, 0), 5);
    ASSERT_TRUE(import(write_srt(two_blocks), 0, 0));
    // Only a cue is added. The import at column 0 needs no more than the two columns the grid
    // already has.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(2, 2));
    EXPECT_EQ(text_of(0, 0), "Hello");
    EXPECT_EQ(text_of(0, 1), "World");
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 0)), kept);
    EXPECT_EQ(cell(1, 1).Type, 0);
}

TEST_F(SrtImportTest, ABlockNumberedZeroWaitsForItsStartFirst) {
    // The number 0 puts an extra cue before the text. Its wait is the block's start, 2000 + 15,
    // and its text cell stays empty; the text follows at cue 1 with its own 1000 + 15.
    ASSERT_TRUE(import(write_srt("0\n00:00:02,000 --> 00:00:03,000\nFirst\n"), 0, 0));
    EXPECT_EQ(wait_of(1, 0), 2015);
    EXPECT_EQ(text_of(0, 1), "First");
    EXPECT_EQ(wait_of(1, 1), 1015);
    EXPECT_EQ(cell(0, 0).Type, 0);
}

TEST_F(SrtImportTest, ARangeImportsItsBlocksAtTheCellsCueWithTheGapsOfTheFile) {
    settings.all_lines = false;
    settings.first_line = 2;
    settings.last_line = 2;
    grid().resize(1, 1);
    ASSERT_TRUE(import(write_srt(two_blocks), 0, 0));
    // The first block of the range lands on the cell given to the import, not one cue lower where
    // its number in the file would put it.
    EXPECT_EQ(text_of(0, 0), "World");
    EXPECT_EQ(wait_of(1, 0), 3015) << "2000 shown + 1000 gap after block 1 + 15";
    EXPECT_EQ(cell(0, 1).Type, 0);
}

TEST_F(SrtImportTest, GrowsTheGridFromALaterCellAndFillsItsFallbackAndUtf8Texts) {
    settings.mode = srt_import_settings::no_auto_step;
    grid().resize(2, 3);
    const std::string bytes =
        "1\n00:00:01,000 --> 00:00:02,000\n(music)\n\n2\n00:00:03,000 --> 00:00:04,000\n\xC3\xA9t\xC3\xA9\n\n"
        "3\n00:00:05,000 --> 00:00:06,000\nbad \xFF byte\n";
    ASSERT_TRUE(import(write_srt(bytes), 1, 2));
    // Three blocks from cue 2 reach cue 4, so five cues. The grid also grows to three columns, one
    // past the text column, although this mode writes nothing there.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(3, 5));
    // Cleaning leaves nothing of a text that is all in brackets, so the cell gets the raw text
    // instead.
    EXPECT_EQ(text_of(1, 2), "(music)");
    EXPECT_EQ(text_of(1, 3), "\xC3\xA9t\xC3\xA9");
    // The block still gets its trigger, only without text; otherwise text_of would give its
    // marker. One bad byte does not stop the import.
    EXPECT_EQ(text_of(1, 4), "") << "not UTF-8: no text";
}

TEST_F(SrtImportTest, SeveralLeadInsStillFitTheGrid) {
    ASSERT_TRUE(
        import(write_srt("0\n00:00:01,000 --> 00:00:02,000\nA\n\n0\n00:00:03,000 --> 00:00:04,000\nB\n"), 0, 0));
    // Each block numbered 0 takes a lead-in and a text, so two blocks need four cues. Counting one
    // lead-in for the whole file would leave the last text outside the grid.
    ASSERT_EQ(grid().cue_count(), 4u);
    EXPECT_EQ(text_of(0, 1), "A");
    EXPECT_EQ(text_of(0, 3), "B");
    // The second lead-in also waits for the block's start from the beginning of the file, 3000 +
    // 15, and not for the 1000 ms since the first block ended.
    EXPECT_EQ(wait_of(1, 2), 3015);
}

TEST_F(SrtImportTest, AFileThatIsNotReadChangesNothing) {
    grid().resize(1, 2);
    const kvn_wptr<kvn_playlistitem> kept = grid().set_new_item(kvn_pack_position(0, 0), 5);
    // The first file has two good blocks before the bad one, so an import that wrote cells while
    // reading would show here. The second is empty and fails for having no block.
    for (const std::string& bytes : {two_blocks + "\n3\n00:00:08,000 --> 00:00:0x,000\nCut\n", std::string()}) {
        reset_error_session();
        EXPECT_FALSE(import(write_srt(bytes), 0, 0));
        EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 2));
        // The very same item must still be there, not an equal one made anew.
        EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0)), kept);
        EXPECT_EQ(cell(0, 1).Type, 0);
        EXPECT_TRUE(logged("PL012: SRT file not read: ")) << bytes;
    }
    // The parser's message, with its line number, is passed on in brackets at the end of the
    // logged line, so a user can find the bad place in the file.
    EXPECT_TRUE(logged("(line 10: bad time stamp \"00:00:0x,000\")"));
}

}  // namespace
}  // namespace kvn_playlist_test
