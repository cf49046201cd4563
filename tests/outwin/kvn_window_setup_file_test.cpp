// Set-up files: the written text (attribute order, number formats,
// indentation, no declaration), a round trip also under a user interface
// locale with a decimal comma, xmllint's view of written files, the reading
// rules of numbers, and files that cannot be written or read.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "outwin/kvn_window_setup_file.h"
#include "outwin/kvn_window_setup_xml.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"
#include "support/kvn_xml_mutations.h"

namespace {

namespace fs = std::filesystem;

// A set-up as the program writes it: two windows, one monitor.
TiXmlDocument sample_setup() {
    // Values not set here keep their defaults, and sample_text relies on them: version 5014, both
    // tex_max values 1, and for the left window py 0 and mode 1.
    kvn_setup_general general;
    general.wincount = 2;
    general.res_x = 3840;
    general.res_y = 1080;
    general.rendersize_x = 3840;
    general.rendersize_y = 1080;
    TiXmlElement element = kvn_setup_general_element(general);
    kvn_setup_window left;
    left.px = 1920;
    left.sx = 1920;
    left.sy = 1080;
    left.section = {0.0f, 0.0f, 0.5f, 1.0f};
    kvn_add_setup_window(element, left);
    // Copying first lets the right window keep the size 1920 x 1080; position, section and mode
    // are then changed.
    kvn_setup_window right = left;
    right.px = 3840;
    right.py = -20;
    // One third has no finite decimal form and shows the rounding of written floats: sample_text
    // expects 0.333333.
    right.section = {0.5f, 1.0f / 3.0f, 1.0f, 1.0f};
    right.mode = 0;
    kvn_add_setup_window(element, right);
    kvn_add_setup_monitor(element, {"DP-1", 1920, 0, 3840, 1080});
    TiXmlDocument document;
    // TinyXML inserts a copy of the element, so the document does not depend on the local one.
    document.InsertEndChild(element);
    return document;
}

// Must match sample_setup() to the byte, including attribute order, the four-space indentation and
// the final line break. The tests of cut and mutated files also start from it, so a change here
// changes their input.
const char* const sample_text =
    "<TSOGeneralInfo tessaroversion=\"5014\" wincount=\"2\" res_x=\"3840\" res_y=\"1080\" rendersize_x=\"3840\" "
    "rendersize_y=\"1080\" tex_max_x=\"1\" tex_max_y=\"1\">\n"
    "    <TSOWindow px=\"1920\" py=\"0\" sx=\"1920\" sy=\"1080\" sec_x1=\"0\" sec_y1=\"0\" sec_x2=\"0.5\" "
    "sec_y2=\"1\" mode=\"1\" />\n"
    "    <TSOWindow px=\"3840\" py=\"-20\" sx=\"1920\" sy=\"1080\" sec_x1=\"0.5\" sec_y1=\"0.333333\" sec_x2=\"1\" "
    "sec_y2=\"1\" mode=\"0\" />\n"
    "    <TSOMonitor name=\"DP-1\" px=\"1920\" py=\"0\" sx=\"3840\" sy=\"1080\" />\n"
    "</TSOGeneralInfo>\n";

// The member order matters: file is built from home.root(), so home has to be declared before it.
class WindowSetupFile : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    fs::path file = home.root() / "setup.tsowindows";

    // Takes only messages of the error level, so the counts below are not disturbed by warnings or
    // information.
    std::vector<std::string> errors() const { return log.texts(wxLOG_Error); }
};

TEST_F(WindowSetupFile, WritesTheProgramsTextAndReadsItBackUnchanged) {
    ASSERT_TRUE(kvn_write_window_setup_file(sample_setup(), file));
    EXPECT_EQ(kvn_test::read_file(file), sample_text);

    TiXmlDocument read;
    ASSERT_TRUE(kvn_read_window_setup_file(file, read));
    // Writing what was read must give the same bytes again. A value already rounded, such as
    // 0.333333, therefore does not drift with further loading and saving.
    const fs::path again = home.root() / "again.tsowindows";
    ASSERT_TRUE(kvn_write_window_setup_file(read, again));
    EXPECT_EQ(kvn_test::read_file(again), sample_text);

    const TiXmlElement* general = kvn_find_setup_general(read);
    ASSERT_NE(general, nullptr);
    const kvn_setup_window second =
        kvn_read_setup_window(*general->FirstChildElement("TSOWindow")->NextSiblingElement());
    // Compared with the rounded 0.333333f and not with 1.0f / 3.0f, because the digits lost in
    // writing do not come back.
    EXPECT_FLOAT_EQ(second.section[1], 0.333333f);
    EXPECT_EQ(second.py, -20);
    EXPECT_TRUE(errors().empty());
}

TEST_F(WindowSetupFile, NumbersKeepTheirPointUnderADecimalCommaLocale) {
    const auto& locale = kvn_test::german_locale::get();
    ASSERT_TRUE(locale.ok()) << locale.problem();
    // Held in an optional so that the environment can be ended at a chosen point, before the
    // assertions and not at the end of the test.
    std::optional<kvn_test::german_user_environment> german(std::in_place, locale.folder());
    // An empty name takes the locale from the environment, so the German environment has to be in
    // place already. The C and the C++ locale are both switched, since number formatting may go
    // through either.
    std::setlocale(LC_ALL, "");
    std::locale::global(std::locale(""));
    // Only noted here and asserted later: a failing ASSERT leaves the test at once and would skip
    // the lines that restore the locale.
    const bool comma = std::string(std::localeconv()->decimal_point) == ",";

    const bool written = kvn_write_window_setup_file(sample_setup(), file);
    TiXmlDocument read;
    const bool was_read = kvn_read_window_setup_file(file, read);
    // Stays 0 if the read failed, as there is then no window element to look at.
    float sec_x2 = 0.0f;
    if (was_read)
        sec_x2 = kvn_read_setup_window(*kvn_find_setup_general(read)->FirstChildElement("TSOWindow")).section[2];

    // Both locales go back before the first assertion, so a failure cannot leave the decimal comma
    // active for later tests in the process.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    german.reset();
    // Without an active comma the comparisons below would pass without having tried anything.
    ASSERT_TRUE(comma) << "the German locale could not be made active";
    ASSERT_TRUE(written);
    ASSERT_TRUE(was_read);
    EXPECT_EQ(kvn_test::read_file(file), sample_text);
    // Parsing that followed the German locale would stop at the point of "0.5" and give 0.
    EXPECT_FLOAT_EQ(sec_x2, 0.5f);
}

TEST_F(WindowSetupFile, WrittenFilesAreWellFormedForXmllint) {
    ASSERT_TRUE(kvn_write_window_setup_file(sample_setup(), file));
    // The quotes keep a path with spaces in one piece, and 2>&1 puts xmllint's complaints into the
    // test output. Its exit status is 0 only for a file it accepts.
    const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint refused " << file;
}

TEST_F(WindowSetupFile, IntegersAndFloatsAreReadByTheDocumentsRules) {
    struct row {
        const char* text;  // null: the attribute is missing
        int as_int;
        float as_float;
    };
    // Reading takes the longest number at the start and ignores the rest. "1e-1" is thus 1 as an
    // integer, which stops at the e, but 0.1 as a float; "0,5" gives 0 for both, as a comma ends
    // the number. Text without a number gives 0, and an integer that is too large becomes INT_MAX.
    const row rows[] = {
        {"12", 12, 12.0f},
        {"-7", -7, -7.0f},
        {"+3", 3, 3.0f},
        {"  42", 42, 42.0f},
        {"12abc", 12, 12.0f},
        {"1.9", 1, 1.9f},
        {"0.5", 0, 0.5f},
        {".25", 0, 0.25f},
        {"1e-1", 1, 0.1f},
        {"0,5", 0, 0.0f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {"99999999999", INT_MAX, 99999999999.0f},
        {nullptr, 0, 0.0f},
    };
    for (const row& r : rows) {
        TiXmlElement element("TSOWindow");
        // A null text leaves the attribute out, which keeps the missing attribute apart from the
        // empty one.
        if (r.text) element.SetAttribute("v", r.text);
        const std::string what = r.text ? std::string("\"") + r.text + "\"" : "missing";
        EXPECT_EQ(kvn_setup_read_int(element, "v"), r.as_int) << what;
        EXPECT_FLOAT_EQ(kvn_setup_read_float(element, "v"), r.as_float) << what;
    }
}

TEST_F(WindowSetupFile, FilesThatCannotBeReadChangeNothingAndAreReported) {
    struct row {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
    };
    // The cut after 120 characters falls inside the name tex_max_x of the opening tag. The large
    // file is one byte over the limit, and the nested ones try a depth just refused and one far
    // beyond it.
    const row rows[] = {
        {"missing file", std::nullopt},
        {"empty file", std::string()},
        {"not XML", std::string("this is no set-up")},
        {"cut short", std::string(sample_text).substr(0, 120)},
        {"no TSOGeneralInfo", std::string("<TSOWindow px=\"1\" py=\"2\" sx=\"3\" sy=\"4\" mode=\"1\" />\n")},
        {"too large", std::string(kvn_window_setup_file_max_bytes + 1, ' ')},
        {"nested too deep", "<TSOGeneralInfo>" + kvn_test::nested_xml(50000) + "</TSOGeneralInfo>"},
        {"nested just too deep", "<TSOGeneralInfo>" + kvn_test::nested_xml(256) + "</TSOGeneralInfo>"},
    };
    for (const row& r : rows) {
        log.clear();
        // Removes the previous row's file, so that a row without bytes really meets a missing one.
        // Removing a file that is not there is no error.
        fs::remove(file);
        if (r.bytes) kvn_test::write_file(file, *r.bytes);
        TiXmlDocument document;
        // A marker: if a failed read cleared or replaced the caller's document, this element would
        // be gone.
        document.InsertEndChild(TiXmlElement("kept"));
        EXPECT_FALSE(kvn_read_window_setup_file(file, document)) << r.what;
        ASSERT_NE(document.FirstChildElement("kept"), nullptr) << r.what << ": the document changed";
        // Exactly one report for each failure; the check also has to come before errors()[0] is
        // used.
        ASSERT_EQ(errors().size(), 1u) << r.what;
        EXPECT_NE(errors()[0].find("S030: "), std::string::npos) << errors()[0];
        EXPECT_NE(errors()[0].find(file.string()), std::string::npos) << errors()[0];
    }
}

TEST_F(WindowSetupFile, MutatedFilesAreReadOrRefusedWithTheirCodeAndChangeNothing) {
    const kvn_test::kvn_xml_mutations mutations(11, sample_text);
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        // Each case its own file and error session: no report is held back
        // as a repeat or past the session's limit.
        log.clear();
        reset_error_session();
        const fs::path mutated = home.root() / ("setup_" + std::to_string(n) + ".tsowindows");
        kvn_test::write_file(mutated, mutations.text(n));
        TiXmlDocument document;
        document.InsertEndChild(TiXmlElement("kept"));
        const bool read = kvn_read_window_setup_file(mutated, document);
        fs::remove(mutated);
        // A mutation may still be a readable set-up, so an accepted one is no failure. Only
        // refusals have to leave the marker in place and give a single S030 report.
        if (read) continue;
        ASSERT_NE(document.FirstChildElement("kept"), nullptr) << "case " << n << ": the document changed";
        ASSERT_EQ(errors().size(), 1u) << "case " << n;
        ASSERT_NE(errors()[0].find("S030: "), std::string::npos) << "case " << n << ": " << errors()[0];
    }
}

TEST_F(WindowSetupFile, AFailedWriteLeavesTheOldFileAndIsReported) {
    kvn_test::write_file(file, "old");
    // The parent folder is missing, so the write fails. It is not created on the way either, as
    // the path still does not exist afterwards.
    const fs::path nowhere = home.root() / "no such folder" / "setup.tsowindows";
    EXPECT_FALSE(kvn_write_window_setup_file(sample_setup(), nowhere));
    EXPECT_FALSE(fs::exists(nowhere));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("S030: Cannot write window setup file"), std::string::npos) << errors()[0];
    EXPECT_EQ(kvn_test::read_file(file), "old");
}

}  // namespace
