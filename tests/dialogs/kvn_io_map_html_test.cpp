// The IO map's HTML export: the exact text of an empty and a filled table,
// markup in keys, addresses and names kept as text (checked by python's
// HTML parser), and the file the dialog's "Save HTML" writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/kvn_io_map_html.h"
#include "kvn_io_dialog_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;
using kvn_io_test::mapline;

// Ends without a newline, so the first row, or the closing tag of an empty table, follows directly
// on the same line.
const std::string table_head =
    "<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; border: solid;\"><colgroup><col "
    "width=\"1*\"><col width=\"1*\"><col width=\"1*\"><col width=\"4*\"></colgroup>\n"
    "<tr> <th>Action</th> <th>Receiver</th> <th>Type</th> <th>Comment</th></tr>";

// The text of every cell, "|" between cells and "\n" after each row, as
// python's HTML parser reads the file.
std::string parsed_cells(const std::filesystem::path& file) {
    // The script gets both paths as arguments and writes its result beside the input. It collects
    // text only between the start and end of a cell, so line breaks between tags do not count, and
    // the parser turns character references back into the characters they stand for.
    const std::filesystem::path out = file.string() + ".cells";
    const std::string command =
        "python3 -c 'import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(s): super().__init__(); s.rows=[]; s.cell=None\n"
        "    def handle_starttag(s, t, a):\n"
        "        if t == \"tr\": s.rows.append([])\n"
        "        if t in (\"td\", \"th\"): s.cell = \"\"\n"
        "    def handle_endtag(s, t):\n"
        "        if t in (\"td\", \"th\"): s.rows[-1].append(s.cell); s.cell = None\n"
        "    def handle_data(s, d):\n"
        "        if s.cell is not None: s.cell += d\n"
        "p = P(); p.feed(open(sys.argv[1], encoding=\"utf-8\").read())\n"
        "open(sys.argv[2], \"w\", encoding=\"utf-8\").write(\"\".join(\"|\".join(r) + \"\\n\" for r in p.rows))' \"" +
        file.string() + "\" \"" + out.string() + "\"";
    // The returned text matches no expected table, so a missing python or a failing script shows
    // up as a readable mismatch.
    if (std::system(command.c_str()) != 0) return "python failed";
    return kvn_test::read_file(out);
}

// Gives the dialog test a suite name of its own. GoogleTest does not allow TEST and TEST_F in one
// suite, and the plain text tests under the other name need no display.
class IoMapHtml : public io_dialog_test {};

}  // namespace

TEST(IoMapHtmlText, AnEmptyListGivesTheHeadAndTheEndOnly) {
    EXPECT_EQ(kvn_io_map_html({}).text(), table_head + "</table>\n");
}

TEST(IoMapHtmlText, EachLineIsARowWithAnEmptyComment) {
    // The three strings fill the first three cells in order. The comment cell holds two spaces,
    // which is why the parsed rows further down end in "|" and two spaces.
    const kvn_io_map_html html({{"1/5", "/kvn/render/opacity", "pass value"}});
    EXPECT_EQ(html.text(), table_head +
                               "<tr>\n<td>1/5</td><td>/kvn/render/opacity</td><td>pass value</td><td>  </td></tr>\n"
                               "</table>\n");
}

TEST(IoMapHtmlText, MarkupInAnyCellStaysText) {
    kvn_test::temp_home home;
    const std::filesystem::path file = home.root() / "KovantaEvents.htm";
    // Left unescaped, the <b> would be read as a tag and the first cell would come back as 1/5
    // alone. Getting the same strings back proves that each cell was escaped.
    const kvn_io_map_html html({{"<b>1/5</b>", "/kvn/a&b\"<script>", "x > y"}, {"2/1", "/kvn/track/1", "go to"}});
    ASSERT_TRUE(html.write(file));
    EXPECT_EQ(parsed_cells(file),
              "Action|Receiver|Type|Comment\n"
              "<b>1/5</b>|/kvn/a&b\"<script>|x > y|  \n"
              "2/1|/kvn/track/1|go to|  \n");
}

TEST(IoMapHtmlText, AFileThatCannotBeWrittenIsAnsweredFalse) {
    kvn_test::temp_home home;
    // Writing does not create missing folders, so the file cannot be opened.
    EXPECT_FALSE(kvn_io_map_html({}).write(home.root() / "missing" / "folder" / "x.htm"));
}

TEST_F(IoMapHtml, SaveHtmlWritesTheListedLinesWhereTheOperatorChose) {
    // Lines are loaded before the dialog opens because load closes an open one. The first key is
    // listed one higher than it is stored and the second as it is: 0 and 5 become 1/5, 1 and 7
    // become 2/7. Types 1 and 11 appear as their descriptions.
    load(*dmx, {mapline(0, 5, "/kvn/render/opacity", 1), mapline(1, 7, "/kvn/track/1", 11)});
    kvn_IOdialog& shown = open_on(0);
    const std::filesystem::path file = config.file().parent_path() / "events.htm";
    // The answer must be set before the click, since the click runs the whole save, file dialog
    // included, before it returns.
    dialogs.choose(wxString::FromUTF8(file.string()));
    click(shown, kvn_IOdialog::id_save_html);
    // Stops the test here if no request was made, as the next lines index the first one.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].default_file, "KovantaEvents.htm");
    EXPECT_EQ(dialogs.requests()[0].wildcard, "*.htm");
    EXPECT_EQ(parsed_cells(file),
              "Action|Receiver|Type|Comment\n"
              "1/5|/kvn/render/opacity|pass value|  \n"
              "2/7|/kvn/track/1|pass double precision(eg. DMX 16 Bit)|  \n");

    dialogs.cancel();
    // With the first export gone, a file found after the cancelled save could only come from that
    // save.
    std::filesystem::remove(file);
    click(shown, kvn_IOdialog::id_save_html);
    EXPECT_FALSE(std::filesystem::exists(file));
}
