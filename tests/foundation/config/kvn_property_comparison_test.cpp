// The settings that differ between the running configuration and a loaded
// show's, read from a property database written at test time.
#include <gtest/gtest.h>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_property_comparison.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// A show file whose config.xml holds the given sections.
void write_show(const std::filesystem::path& file, const std::string& sections) {
    // A section such as "/windows/misc/" is a misc element nested in a windows element, and its
    // keys are attributes. The caller passes well-formed elements, since the text goes in
    // unchecked.
    const std::string config = "<?xml version=\"1.0\" ?><KovantaConfiguration20><Configuration0>" + sections +
                               "</Configuration0></KovantaConfiguration20>";
    wxFFileOutputStream out(file.string());
    wxZipOutputStream zip(out);
    zip.PutNextEntry("config.xml");
    zip.Write(config.data(), config.size());
    // Closing the zip writes its central directory into out, so this comes before out.Close().
    // Both are closed here because the tests load the file right after the call.
    zip.Close();
    out.Close();
}

// A text that holds part twice still counts once, so the result is a number of texts and not of
// matches.
int count_containing(const std::vector<std::string>& texts, const std::string& part) {
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; }));
}

// Nested sections of a config.xml.
struct xml_section {
    // Each attribute starts with a blank, so the whole text can follow the element name directly.
    std::string attributes;
    // Records of the same section share one entry here and so end up in one element.
    std::map<std::string, xml_section> children;
    // Writes the sections below this one by recursion. A section's own name and attributes are
    // added by its parent's loop, so the nameless root yields just its children. Values are not
    // escaped and must be plain text.
    std::string children_xml() const {
        std::string xml;
        for (const auto& [name, child] : children)
            xml += "<" + name + child.attributes + ">" + child.children_xml() + "</" + name + ">";
        return xml;
    }
};

// Each test first puts the system values it needs into cfg and then calls compare(), which
// supplies the project side from a freshly written show. A setting the test leaves out of cfg
// takes its default from the database text.
class ConfigPropertyComparison : public ::testing::Test {
protected:
    void SetUp() override { reset_error_session(); }

    // Loads a show with sections and compares it on database.
    kvn_property_comparison compare(const std::string& sections, const std::string& database_text) {
        write_show(show, sections);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(cfg->load_show_configuration(show));
        kvn_test::write_file(database, database_text);
        return kvn_property_comparison::compare(*cfg, database);
    }

    // Declared before show and database, whose initialisers call home.root(); members are
    // initialised in the order of declaration.
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    std::filesystem::path show = home.root() / "show.kvn";
    std::filesystem::path database = home.root() / "config_vs_system_compare.txt";
};

TEST_F(ConfigPropertyComparison, RowsOfTheDifferingSettingsInFileOrder) {
    // The system side: track_count differs from the show's 4, framerate equals the show's 30
    // although the database default is 25, and gain is left unset.
    cfg->set_int("/windows/misc/", "track_count", 2);
    cfg->set_int("/performance/", "framerate", 30);
    cfg->set_string("/filecache/", "relpath", "cache");
    kvn_test::log_recorder log;
    const kvn_property_comparison comparison = compare(
        "<windows><misc track_count=\"4\" /></windows><performance framerate=\"30\" />"
        "<render gain=\"0.123456789\" /><filecache relpath=\"show cache\" />",
        // tabs and line breaks separate words as blanks do
        "/windows/misc/ track_count 2 long x\n"
        "/performance/\tframerate 25 long x\n"  // equal in both: no row
        "/render/ gain 1.0 double -\n"
        "/filecache/ relpath\ncache string xx\n");
    // Four records give three rows, as framerate is equal on both sides. ASSERT, since the rows
    // are indexed below.
    ASSERT_EQ(comparison.rows().size(), 3u);
    const kvn_property_row& track = comparison.rows()[0];
    EXPECT_EQ(track.path, "/windows/misc/");
    EXPECT_EQ(track.key, "track_count");
    EXPECT_EQ(track.default_text, "2");
    EXPECT_EQ(track.type, "long");
    EXPECT_EQ(track.restart_mark, "x");
    EXPECT_EQ(track.system_text, "2");
    EXPECT_EQ(track.project_text, "4");
    // Rows start on the system's value, so apply() writes nothing until a row is chosen.
    EXPECT_FALSE(track.take_project);
    const kvn_property_row& gain = comparison.rows()[1];
    EXPECT_EQ(gain.system_text, "1");  // missing in the system: its default
    // Numbers are shown with six significant digits: 0.123456789 becomes 0.123457, and the default
    // 1.0 above becomes 1.
    EXPECT_EQ(gain.project_text, "0.123457");
    const kvn_property_row& relpath = comparison.rows()[2];
    // This record is broken over two lines in the database, so the words and not the lines delimit
    // a record.
    EXPECT_EQ(relpath.system_text, "cache");
    EXPECT_EQ(relpath.project_text, "show cache");
    EXPECT_EQ(relpath.restart_mark, "xx");

    // One block for each row, in row order. The path already ends in a slash, so the key is
    // appended to it as it is.
    EXPECT_EQ(comparison.log_text(),
              "C003: Mismatch between project and system property detected"
              "\nSetting: /windows/misc/track_count\nProject: 4\nSystem: 2\n"
              "\nSetting: /render/gain\nProject: 0.123457\nSystem: 1\n"
              "\nSetting: /filecache/relpath\nProject: show cache\nSystem: cache\n");
    EXPECT_TRUE(log.records().empty());  // the caller logs the text
}

TEST_F(ConfigPropertyComparison, ChosenProjectValuesAreWrittenWhole) {
    // No system value is set, so the defaults 2, 1.0 and cache stand against the show's values and
    // all three records differ.
    kvn_property_comparison comparison = compare(
        "<windows><misc track_count=\"4\" /></windows><render gain=\"0.123456789\" />"
        "<filecache relpath=\"show cache\" />",
        "/windows/misc/ track_count 2 long -\n/render/ gain 1.0 double -\n/filecache/ relpath cache string -\n");
    ASSERT_EQ(comparison.rows().size(), 3u);
    for (kvn_property_row& row : comparison.rows()) row.take_project = true;
    // False although everything was written: none of the three records carries the mark x.
    EXPECT_FALSE(comparison.apply(*cfg));
    EXPECT_EQ(cfg->get_int("/windows/misc/", "track_count", 0), 4);
    EXPECT_EQ(cfg->get_double("/render/", "gain", 0.0), 0.123456789);  // not the shown 0.123457
    EXPECT_EQ(cfg->get_string("/filecache/", "relpath", ""), "show cache");
}

TEST_F(ConfigPropertyComparison, RowsLeftOnCurrentAreNotWritten) {
    cfg->set_int("/windows/misc/", "track_count", 2);
    kvn_property_comparison comparison = compare("<windows><misc track_count=\"4\" layer_count=\"3\" /></windows>",
                                                 "/windows/misc/ track_count 2 long x\n"
                                                 "/windows/misc/ layer_count 8 long -\n");
    ASSERT_EQ(comparison.rows().size(), 2u);
    // Rows follow the database order, so index 1 is layer_count, whose mark is "-".
    comparison.rows()[1].take_project = true;
    EXPECT_FALSE(comparison.apply(*cfg));  // the "x" row stayed on Current
    EXPECT_EQ(cfg->get_int("/windows/misc/", "track_count", 0), 2);
    EXPECT_EQ(cfg->get_int("/windows/misc/", "layer_count", 0), 3);
}

TEST_F(ConfigPropertyComparison, OnlyTheMarkXAsksForARestart) {
    for (const char* mark : {"x", "xx", "X", "-"}) {
        SCOPED_TRACE(mark);
        // The pass before wrote the project's 4 into the system. Without going back to 2 both
        // sides would be equal and there would be no row.
        cfg->set_int("/windows/misc/", "track_count", 2);
        kvn_property_comparison comparison = compare("<windows><misc track_count=\"4\" /></windows>",
                                                     std::string("/windows/misc/ track_count 2 long ") + mark + "\n");
        ASSERT_EQ(comparison.rows().size(), 1u);
        comparison.rows()[0].take_project = true;
        EXPECT_EQ(comparison.apply(*cfg), std::string(mark) == "x");
    }
}

// A record the comparison cannot read reports C004 and leaves the others
// compared; at start-up an unreadable number default once ended the program.
TEST_F(ConfigPropertyComparison, BadRecordsReportC004AndTheRestIsCompared) {
    cfg->set_int("/windows/misc/", "track_count", 2);
    cfg->set_int("/windows/misc/", "layer_count", 8);
    kvn_test::log_recorder log;
    // Each of the four bad records still has five words, so the reader finds the start of the next
    // one. The show's layer_count differs from the system's, so the cut-off last record would give
    // a second row if it were read.
    const kvn_property_comparison comparison =
        compare("<windows><misc track_count=\"4\" layer_count=\"3\" scalemode=\"1\" /></windows>",
                "/windows/misc/ scalemode 0 int x\n"                    // no such type
                "/windows/misc/ scalemode none long -\n"                // no number
                "/windows/misc/ scalemode 99999999999 long -\n"         // beyond the integers
                "/windows/misc/ root_divider_position half double -\n"  // no number
                "/windows/misc/ track_count 2 long x\n"
                "/windows/misc/ layer_count 8 long");  // cut short: ignored
    ASSERT_EQ(comparison.rows().size(), 1u);
    EXPECT_EQ(comparison.rows()[0].key, "track_count");
    // One report for each of the four bad records; the record that is cut short adds none.
    EXPECT_EQ(count_containing(log.texts(wxLOG_Error), "C004: Cannot read project and system property database file"),
              4);
}

TEST_F(ConfigPropertyComparison, NumberDefaultsReadAsTheStoreReadsThem) {
    // Trailing characters after a number are ignored, a sign is taken.
    const kvn_property_comparison comparison =
        compare("<a n=\"1\" m=\"1\" d=\"1\" />", "/a/ n +7px long -\n/a/ m -3 long -\n/a/ d 2.5e0s double -\n");
    // The show holds 1 for all three keys, which differs from the defaults as read: 7, -3 and 2.5.
    ASSERT_EQ(comparison.rows().size(), 3u);
    EXPECT_EQ(cfg->get_int("/a/", "n", 0), 7);  // the default was written to the missing system setting
    EXPECT_EQ(comparison.rows()[1].system_text, "-3");
    EXPECT_EQ(comparison.rows()[2].system_text, "2.5");
}

TEST_F(ConfigPropertyComparison, NoDatabaseOrNoShowGivesNoRows) {
    kvn_test::log_recorder log;
    write_show(show, "<windows><misc track_count=\"4\" /></windows>");
    ASSERT_TRUE(cfg->load_show_configuration(show));
    // The loaded show does hold a value, so the empty result comes from the missing database
    // alone, and nothing is logged for it.
    EXPECT_TRUE(kvn_property_comparison::compare(*cfg, home.root() / "missing.txt").empty());
    EXPECT_TRUE(log.records().empty());

    kvn_test::write_file(database, "/windows/misc/ track_count 2 long x\n");
    // A missing show file still counts as loaded. The 4 of the show before must be gone, or it
    // would differ from the default 2 and give a row.
    ASSERT_TRUE(cfg->load_show_configuration(home.root() / "no show.kvn"));
    EXPECT_TRUE(kvn_property_comparison::compare(*cfg, database).empty());
}

TEST_F(ConfigPropertyComparison, TheDatabaseLiesInTheWorkingFolder) {
    EXPECT_EQ(kvn_property_comparison::database_path(),
              std::filesystem::current_path() / "config" / "config_vs_system_compare.txt");
}

// The database that ships with the program: whole records of the three
// types, numbers where numbers belong, and the track count marked for a
// restart.
TEST_F(ConfigPropertyComparison, TheShippedDatabaseIsReadWithoutErrors) {
    const std::filesystem::path shipped = KVN_TEST_PROGRAM_FOLDER "/config/config_vs_system_compare.txt";
    const std::string text = kvn_test::read_file(shipped);
    EXPECT_NE(text.find("/windows/misc/ track_count 2 long x\n"), std::string::npos);
    kvn_test::log_recorder log;
    write_show(show, "");
    ASSERT_TRUE(cfg->load_show_configuration(show));
    EXPECT_TRUE(kvn_property_comparison::compare(*cfg, shipped).empty());  // both read their defaults
    EXPECT_TRUE(log.records().empty());
    // Every record differs against a show that holds other values.
    std::istringstream words(text);
    // Splits at blanks and line breaks alike, as the comparison does. The braces keep this from
    // being parsed as a function declaration.
    std::vector<std::string> word{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // A record is section, key, default, type and mark. The loop below reads up to at + 3
    // unchecked, so a remainder has to stop the test here.
    ASSERT_EQ(word.size() % 5, 0u);
    xml_section root;
    for (std::size_t at = 0; at < word.size(); at += 5) {
        // Walks down from the root for each record: "/windows/misc/" splits into an empty name,
        // which is skipped, then windows and misc. Missing sections are created on the way.
        xml_section* section = &root;
        std::istringstream names(word[at]);
        for (std::string name; std::getline(names, name, '/');)
            if (!name.empty()) section = &section->children[name];
        // The values only need to differ from the shipped defaults: track_count, a long with
        // default 2, becomes 12345, and a string becomes other.
        section->attributes += " " + word[at + 1] + "=\"" + (word[at + 3] == "string" ? "other" : "12345") + "\"";
    }
    const std::string sections = root.children_xml();
    write_show(show, sections);
    ASSERT_TRUE(cfg->load_show_configuration(show));
    // One row for each record; a default equal to its replacement value, or a record that is not
    // read, would make the count fall short.
    EXPECT_EQ(kvn_property_comparison::compare(*cfg, shipped).rows().size(), word.size() / 5);
    EXPECT_TRUE(log.records().empty());
}

}  // namespace
