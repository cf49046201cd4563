// Reading the wipe-mode and layer-mode files: encodings, line ends,
// comments and the shape of a layer-mode line; and the files we ship.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips/tracks/kvn_track_snippets.h"
#include "kvn_track_shader_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_track_shader_test::shipped_snippet_path;

// Turns lines into UTF-8 strings, so that expected values can be written as plain bytes and
// failures print readably, whatever the locale.
std::vector<std::string> utf8_lines(const std::vector<wxString>& lines) {
    std::vector<std::string> out;
    for (const wxString& line : lines) out.push_back(line.utf8_string());
    return out;
}

std::vector<std::string> utf8_lines(const wxArrayString& lines) {
    return utf8_lines(std::vector<wxString>(lines.begin(), lines.end()));
}

// UTF-16 of ASCII text, either byte order, behind its byte-order mark.
std::string utf16_with_mark(const std::string& ascii, bool little_endian) {
    // Neither mark contains a zero byte, so the literals convert whole. Each character then adds
    // two bytes: 'a' becomes 61 00 in little-endian order and 00 61 in big-endian order.
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char ch : ascii) {
        // The braces matter: they build a string of exactly these two characters, zero byte
        // included. With parentheses, the first argument would be taken as a repeat count.
        bytes += little_endian ? std::string{ch, '\0'} : std::string{'\0', ch};
    }
    return bytes;
}

// The input is a std::string rather than a C string because UTF-16 text contains zero bytes, which
// must not end it early.
struct split_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// A byte-order mark decides the encoding. Without one, UTF-8 is tried first and Latin-1 second, so
// the lone byte FC reads as the letter that UTF-8 writes as C3 BC. CR LF, CR and LF each end one
// line: "a\r\r\nb" is a CR followed by a CR LF, hence the empty line in the middle. Bytes that
// contradict their mark give no lines and no fallback.
TEST(TrackSnippetLines, EncodingsAndLineEnds) {
    // The letter b after an escape is written as \x62, and some literals are split, because a hex
    // escape swallows every hex digit that follows it.
    const split_case cases[] = {
        {"empty file", "", {}},
        {"LF, last line without end", "a\nb", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"CR then CR LF is an empty line between", "a\r\r\nb", {"a", "", "b"}},
        {"blank lines are kept as empty lines", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF//--fade\nx", {"//--fade", "x"}},
        {"UTF-8 without mark", "\xC3\xBC\x62\n", {"\xC3\xBC\x62"}},
        {"UTF-16 LE mark, CR LF", utf16_with_mark("//--a b\r\ncode\r\n", true), {"//--a b", "code"}},
        {"UTF-16 BE mark, CR", utf16_with_mark("x\rcode;//n\r", false), {"x", "code;//n"}},
        {"bytes that are no UTF-8 read as Latin-1", "\xFC\x62\n", {"\xC3\xBC\x62"}},
        {"a mark alone", "\xFF\xFE", {}},
        {"bytes not in the marked encoding",
         "\xEF\xBB\xBF"
         "a\xFF\n",
         {}},
    };
    for (const split_case& c : cases) {
        EXPECT_EQ(utf8_lines(split_snippet_lines(c.bytes)), c.lines) << c.what;
    }
}

class TrackSnippetFiles : public ::testing::Test {
protected:
    wxString file_with(const std::string& bytes) {
        // The counter gives each file its own name, so one test can keep several files side by
        // side.
        const auto path = home.root() / ("snippets" + std::to_string(++files) + ".txt");
        kvn_test::write_file(path, bytes);
        return wxString(path.string());
    }

    kvn_test::temp_home home;
    int files = 0;
};

// The expected source uses "\n" throughout, since the reader joins the code lines with that ending
// whatever the file used.
struct wipe_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
    std::string source;
};

// A line beginning with "//--" opens a section and the rest of it is the name, blanks included.
// Other lines beginning with "//" and empty lines are dropped, and everything else is appended to
// one common source text. The decision rests on the first characters alone, so an indented comment
// or a line holding a single blank counts as code.
TEST_F(TrackSnippetFiles, WipeModeSectionsCommentsAndCode) {
    const wipe_case cases[] = {
        {"section, comment, empty line, code", "//--fade\n// a note\n\nvec4 f();\n", {"fade"}, "vec4 f();\n"},
        {"code of all sections in one text, CR LF",
         "//--a\r\nint a;\r\n//--b\r\nint b;\r\n",
         {"a", "b"},
         "int a;\nint b;\n"},
        {"name keeps its blanks", "//-- soft  edge \n", {" soft  edge "}, ""},
        {"name is the rest after the first marker", "//--a//--b\n", {"a//--b"}, ""},
        {"empty name", "//--\n", {""}, ""},
        {"three dashes are a comment", "//-x\n", {}, ""},
        {"indented comment and blank-only line are code", "  // x\n \n", {}, "  // x\n \n"},
        {"code before the first section", "float h;\n//--fade\n", {"fade"}, "float h;\n"},
        {"UTF-8 mark before the first marker", "\xEF\xBB\xBF//--fade\rx;\r", {"fade"}, "x;\n"},
        {"UTF-16 LE", utf16_with_mark("//--wipe\r\nvec2 c;\r\n", true), {"wipe"}, "vec2 c;\n"},
        {"non-ASCII name and code stay UTF-8",
         "//--\xC3\xBC\n// \xC3\xBC\nx; // \xC3\xBC\n",
         {"\xC3\xBC"},
         "x; // \xC3\xBC\n"},
    };
    for (const wipe_case& c : cases) {
        const auto modes = read_wipe_modes(file_with(c.bytes));
        // This has to be an ASSERT, because the next lines dereference the optional.
        ASSERT_TRUE(modes.has_value()) << c.what;
        EXPECT_EQ(utf8_lines(modes->wipe_mode_names), c.names) << c.what;
        EXPECT_EQ(modes->wipe_source, c.source) << c.what;
    }
}

// The two expected lists run in parallel: code[i] and names[i] come from the same line of the
// file.
struct layer_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> code;
    std::vector<std::string> names;
};

// The first line is dropped unread. In the others the statement runs up to and including the first
// semicolon, the next two characters are skipped without being looked at, and the rest is the
// name. So "a;//b;//x" splits into "a;" and "b;//x", and "B;normal" loses "no". Without a
// semicolon the statement is empty and the skip starts at the front: "abcd" gives "cd". If fewer
// than three characters remain, the name is empty.
TEST_F(TrackSnippetFiles, LayerModeLines) {
    const layer_case cases[] = {
        {"statement, slashes, name", "header\nBUFCOL = LAYCOL;//normal\n", {"BUFCOL = LAYCOL;"}, {"normal"}},
        {"first line dropped even when it is a mode", "A;//first\nB;//second\n", {"B;"}, {"second"}},
        {"comments and empty lines skipped, CR LF", "h\r\n// c\r\n\r\nB;//n\r\n\r\n", {"B;"}, {"n"}},
        {"only a header", "B;//n", {}, {}},
        {"without slashes the name loses two letters", "h\nB;normal\n", {"B;"}, {"rmal"}},
        {"first semicolon ends the statement", "h\na;//b;//x\n", {"a;"}, {"b;//x"}},
        {"name keeps its blanks", "h\nB;// soft light \n", {"B;"}, {" soft light "}},
        {"no name after the slashes", "h\nB;//\n", {"B;"}, {""}},
        {"one character after the statement", "h\nB;/\n", {"B;"}, {""}},
        {"statement alone", "h\nB;\n", {"B;"}, {""}},
        {"no semicolon: empty statement, name from the third character", "h\nabcd\n", {""}, {"cd"}},
        {"no semicolon, two characters", "h\nab\n", {""}, {""}},
        {"UTF-16 BE, CR", utf16_with_mark("h\rB;//n\rC;//m", false), {"B;", "C;"}, {"n", "m"}},
    };
    for (const layer_case& c : cases) {
        const auto modes = read_layer_modes(file_with(c.bytes));
        ASSERT_TRUE(modes.has_value()) << c.what;
        EXPECT_EQ(modes->layer_mode_code, c.code) << c.what;
        EXPECT_EQ(utf8_lines(modes->layer_mode_names), c.names) << c.what;
    }
}

TEST_F(TrackSnippetFiles, MissingUnreadableOrCorruptFileGivesNothing) {
    // The third file ends on half of a 16-bit unit. In the last one, C3 announces a second byte
    // but a line end follows; because the file carries a UTF-8 mark, it is not read as Latin-1
    // instead.
    const wxString unusable[] = {
        wxString((home.root() / "no-such-file.txt").string()),
        wxString(home.root().string()),                               // a folder opens but cannot be read
        file_with(utf16_with_mark("//--fade\nx;\n", true) + "\x01"),  // a stray last byte
        file_with("\xEF\xBB\xBF//--fade\n\xC3\n"),                    // broken UTF-8 after its mark
    };
    for (const wxString& path : unusable) {
        // Both readers get every path, as each must report failure with an empty optional rather
        // than with an empty list of modes.
        EXPECT_FALSE(read_wipe_modes(path).has_value()) << path;
        EXPECT_FALSE(read_layer_modes(path).has_value()) << path;
    }
    // An empty file is read: it holds no modes.
    const auto empty = read_wipe_modes(file_with(""));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->wipe_mode_names.empty());
}

TEST(TrackSnippetShippedFiles, WipeModesAreTheStandardElevenInOrder) {
    const auto modes = read_wipe_modes(shipped_snippet_path("wipemodes.txt"));
    ASSERT_TRUE(modes.has_value());
    EXPECT_EQ(utf8_lines(modes->wipe_mode_names), utf8_lines(standard_wipe_mode_names()));
    // The comparison above would also pass if both lists had lost the same entry; the fixed count
    // rules that out.
    ASSERT_EQ(standard_wipe_mode_names().size(), 11u);
    for (const wxString& name : standard_wipe_mode_names()) {
        const std::string n = name.utf8_string();
        // The mode name becomes part of two function names: a mode "fade" needs coord_fade and
        // color_fade. Searching up to the opening bracket keeps a longer name with the same
        // beginning from matching.
        EXPECT_NE(modes->wipe_source.find("vec2 coord_" + n + "(float "), std::string::npos) << n;
        EXPECT_NE(modes->wipe_source.find("vec4 color_" + n + "(float "), std::string::npos) << n;
    }
}

TEST(TrackSnippetShippedFiles, LayerModesStartWithNormalAndUseThePlaceholders) {
    const auto modes = read_layer_modes(shipped_snippet_path("layermodes.txt"));
    ASSERT_TRUE(modes.has_value());
    ASSERT_GE(modes->layer_mode_code.size(), 2u);
    // The loop below indexes both lists with the same i, so equal lengths have to be established
    // first.
    ASSERT_EQ(modes->layer_mode_names.size(), modes->layer_mode_code.size());
    EXPECT_EQ(modes->layer_mode_names[0], "normal");
    for (std::size_t i = 0; i < modes->layer_mode_code.size(); ++i) {
        const std::string& statement = modes->layer_mode_code[i];
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(statement.rfind("BUFCOL = ", 0), 0u) << statement;
        EXPECT_NE(statement.find("LAYCOL"), std::string::npos) << statement;
        EXPECT_NE(statement.find("OPACITY"), std::string::npos) << statement;
        EXPECT_FALSE(modes->layer_mode_names[i].empty()) << statement;
    }
}

}  // namespace
