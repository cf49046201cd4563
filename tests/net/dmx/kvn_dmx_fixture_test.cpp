// The DMX fixture: the white level, a pixel row sent through the DMX
// receiver's output, the XML element, and fixture files that load, save
// and are refused.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/kvn_dmx_fixture.h"
#include "control/kvn_rgbw.h"
#include "net/dmx/kvn_dmx_test_fixture.h"
#include "support/kvn_test_env.h"
#include "support/kvn_xml_mutations.h"

namespace {

using fixture_channel = kvn_dmx_fixture::channel;

// Leaves the fields other than name and value type at their defaults, so a test states just the
// two values that matter to it.
fixture_channel colour_channel(const char* name, int value_type) {
    fixture_channel channel;
    channel.name = name;
    channel.value_type = value_type;
    return channel;
}

// width x 1 sub-fixtures, each with the given channels.
kvn_dmx_fixture row_fixture(int width, const std::vector<fixture_channel>& channels) {
    kvn_dmx_fixture fixture;
    fixture.matrix_width = width;
    fixture.matrix_height = 1;
    // The sub-fixtures are identical and unnamed. With one channel each, sub-fixture i takes the
    // channel i places after the first.
    for (int i = 0; i < width; ++i) fixture.sub_fixtures.push_back({"", channels});
    return fixture;
}

// Packs each colour into four bytes, the pixel layout that send_pixels reads. The fourth byte is
// 0xEE (238), a level that no expected result contains, so a sender that took it for a colour or
// for white would fail the comparison.
std::vector<std::uint8_t> pixels(const std::vector<std::array<int, 3>>& colours) {
    std::vector<std::uint8_t> bytes;
    for (const auto& [r, g, b] : colours) {
        bytes.insert(bytes.end(),
                     {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0xEE});
    }
    return bytes;
}

// A fixture with every field set, two sub-fixtures of different lengths.
kvn_dmx_fixture full_fixture() {
    kvn_dmx_fixture fixture;
    // Quotes, angle brackets and the ampersand have to be escaped in an XML attribute, so the name
    // checks escaping on the way out and back. The comment field does the same for a non-ASCII
    // letter.
    fixture.name = "Bar \"12\" <&>";
    fixture.manufacturer = "Lumen";
    fixture.homepage = "http://example.invalid/";
    fixture.short_name = "B12";
    fixture.comment = "Grün";
    fixture.id_code = 77;
    fixture.weight = 3;
    fixture.power = 120;
    fixture.matrix_width = 2;
    fixture.matrix_height = 1;
    fixture.matrix_dmx_start = 40;
    // Filled by position, so the order must follow the struct's members. The integers differ from
    // one another, so a value read back into the wrong integer field makes the comparison fail.
    fixture_channel detailed{"pre", 0, 1, 2, 3, true, 4, 5, "strobe", 6, 7, true, true};
    fixture.sub_fixtures.push_back({"first", {detailed, colour_channel("rgb", 1), colour_channel("rgb", 2)}});
    fixture.sub_fixtures.push_back({"second", {colour_channel("rgb_sum", 5)}});
    return fixture;
}

}  // namespace

// Grey is judged by saturation, and its white level is the smallest component. For 255, 254, 254
// the saturation is 1/255, about 0.4 percent, so white is 254; for 255, 250, 250 it is 5/255,
// about 2 percent, so white is 0.
TEST(DmxFixtureWhite, WhiteLevelOnlyForGreys) {
    const struct {
        unsigned r, g, b, white;
    } rows[] = {
        {200, 200, 200, 200}, {10, 10, 10, 10}, {0, 0, 0, 0},
        {200, 100, 50, 0},    {255, 0, 0, 0},   {255, 254, 254, 254},  // saturation below one percent counts as grey
        {255, 250, 250, 0},                                            // two percent is a colour
    };
    for (const auto& row : rows) {
        EXPECT_EQ(t_rgbw::white_value(row.r, row.g, row.b), row.white) << row.r << " " << row.g << " " << row.b;
    }
    const t_rgbw grey = t_rgbw::from_rgb(9, 9, 9);
    // A grey keeps its red, green and blue beside the white level: four times 9 gives 36.
    EXPECT_EQ(grey.red + grey.green + grey.blue + grey.white, 36u);
}

using DmxFixtureSend = kvn_dmx_test::dmx_test;

// The expected levels show how the value types work: 1, 2 and 3 send red, green and blue, 4 sends
// white and 5 sends the mean of the three. In the sum case (10 + 20 + 31) / 3 is 20.33 and goes
// out as 20. Types 4 and 5 also depend on the channel name: white needs rgbw and the mean needs
// rgb_sum, otherwise the channel keeps its old level.
TEST_F(DmxFixtureSend, PixelsReachTheOutputUniverse) {
    // Value type 0 uses up a channel without writing it. With the first channel at 100 and four
    // channels per sub-fixture, the pre channels fall on 100 and 104, which is why those two are
    // absent from the expected list.
    const fixture_channel pre = colour_channel("pre", 0);
    const struct send_case {
        const char* what;
        kvn_dmx_fixture fixture;
        std::vector<std::array<int, 3>> colours;
        // Counted from 0, so 511 is the last channel of a universe.
        int first_channel;
        std::vector<std::pair<int, int>> expected;  // channel index, level; every other channel stays 0x77
    } cases[] = {
        {"rgbw grey and colour",
         row_fixture(2, {colour_channel("rgbw", 1), colour_channel("rgbw", 2), colour_channel("rgbw", 3),
                         colour_channel("rgbw", 4)}),
         {{200, 200, 200}, {200, 100, 50}},
         10,
         {{10, 200}, {11, 200}, {12, 200}, {13, 200}, {14, 200}, {15, 100}, {16, 50}, {17, 0}}},
        {"rgbw black", row_fixture(1, {colour_channel("rgbw", 4)}), {{0, 0, 0}}, 3, {{3, 0}}},
        {"rgb sum truncates", row_fixture(1, {colour_channel("rgb_sum", 5)}), {{10, 20, 31}}, 0, {{0, 20}}},
        {"pre takes a channel number but sends nothing",
         row_fixture(2, {pre, colour_channel("rgb", 1), colour_channel("rgb", 2), colour_channel("rgb", 3)}),
         {{1, 2, 3}, {4, 5, 6}},
         100,
         {{101, 1}, {102, 2}, {103, 3}, {105, 4}, {106, 5}, {107, 6}}},
        {"white only on rgbw, sum not on rgbw",
         row_fixture(1, {colour_channel("rgb", 4), colour_channel("rgbw", 5), colour_channel("rgb", 3)}),
         {{50, 50, 50}},
         0,
         {{2, 50}}},
        {"more sub-fixtures than pixels", row_fixture(3, {colour_channel("rgb", 1)}), {{9, 9, 9}}, 0, {{0, 9}}},
        {"more pixels than sub-fixtures",
         row_fixture(1, {colour_channel("rgb", 2)}),
         {{1, 2, 3}, {4, 5, 6}},
         0,
         {{0, 2}}},
        {"past the universe end", row_fixture(2, {colour_channel("rgb", 1)}), {{7, 7, 7}, {8, 8, 8}}, 511, {{511, 7}}},
    };
    for (const send_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling the universe with 0x77 first makes a written 0 differ from a channel that was
        // left alone. The black case depends on this.
        for (int i = 0; i < kvn_iodmx::channel_count; ++i) dmx->send_output_byte(0, i, 0x77);
        reset_error_session();
        // Cleared after the fill, so the count below covers send_pixels alone.
        log.clear();
        const std::vector<std::uint8_t> bytes = pixels(c.colours);
        // The size is given in bytes, four for each pixel, and not in pixels.
        c.fixture.send_pixels(*dmx, bytes.data(), bytes.size(), c.first_channel);
        std::vector<int> expected(kvn_iodmx::channel_count, 0x77);
        for (const auto& [channel, level] : c.expected) expected[static_cast<std::size_t>(channel)] = level;
        const std::uint8_t* universe = dmx->output_universe(0);
        // Compared as integers, so a failure prints levels as numbers instead of characters.
        EXPECT_EQ(std::vector<int>(universe, universe + kvn_iodmx::channel_count), expected);
        // With the first channel at 511 the first pixel still fits and the second would land on
        // index 512. That write is dropped and logged once; the other cases stay inside the
        // universe and log nothing.
        EXPECT_EQ(logged("Send DMX: second index out of range"), c.first_channel == 511 ? 1 : 0);
    }
}

// A pixel needs four bytes. Three bytes, or a null pointer with a size of four, must neither write
// a level nor mark the output as changed.
TEST_F(DmxFixtureSend, APartPixelAndNoPixelsSendNothing) {
    const kvn_dmx_fixture fixture = row_fixture(1, {colour_channel("rgb", 1)});
    const std::uint8_t part[3] = {1, 2, 3};
    fixture.send_pixels(*dmx, part, sizeof part, 0);
    fixture.send_pixels(*dmx, nullptr, 4, 0);
    EXPECT_EQ(dmx->output_universe(0)[0], 0);
    EXPECT_FALSE(dmx->output_changed());
}

// Pins the file format letter for letter, including attribute order and spellings such as
// Matrix_XSiyze. Renaming or reordering an attribute in write_xml fails here even if read_xml is
// changed to match.
TEST(DmxFixtureXml, WritesTheAttributesInOrder) {
    kvn_dmx_fixture fixture = row_fixture(1, {colour_channel("rgb", 2)});
    fixture.matrix_dmx_start = 5;
    TiXmlDocument document;
    fixture.write_xml(document);
    TiXmlPrinter printer;
    // Stream printing leaves out line breaks and indentation, so the result can be compared with
    // one unbroken string.
    printer.SetStreamPrinting();
    document.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<KVN_DMX_Fixture Name=\"\" Manufacturer=\"\" Homepage=\"\" Shortname=\"\" Comment=\"\" IdCode=\"0\" "
              "Weight=\"0\" Power=\"0\" Matrix_XSiyze=\"1\" Matrix_YSiyze=\"1\" Matrix_DMX_Start=\"5\">"
              "<KVN_DMX_SubFixture Name=\"\">"
              "<KVN_DMX_FixtureChannel Name=\"rgb\" ValueType=\"2\" DefaultValue=\"0\" HiliteValue=\"0\" "
              "DeflectionValue=\"0\" Is16Bit=\"0\" LowByte=\"0\" FixtureType=\"0\" RangeName=\"\" Start=\"0\" "
              "End=\"0\" UseForAutoMenus=\"0\" Centre=\"0\" />"
              "</KVN_DMX_SubFixture></KVN_DMX_Fixture>");
}

TEST(DmxFixtureXml, ReadBackKeepsEveryFieldAndOrder) {
    const kvn_dmx_fixture written = full_fixture();
    TiXmlElement parent("Keystone");
    written.write_xml(parent);
    // The target already holds four sub-fixtures, so reading has to replace the old list;
    // appending to it would make the comparison fail.
    kvn_dmx_fixture read = row_fixture(4, {colour_channel("old", 1)});
    read.read_xml(*parent.FirstChildElement("KVN_DMX_Fixture"));
    EXPECT_EQ(read, written);
}

// Power is not a number and reads as 0. The flags given as 2 and -1 both read as true, and the
// Other elements are skipped at both levels.
TEST(DmxFixtureXml, MissingAttributesReadAsEmptyFlagsAsNonZero) {
    TiXmlDocument document;
    document.Parse(
        "<KVN_DMX_Fixture Name=\"n\" Power=\"x\">"
        "<Other/><KVN_DMX_SubFixture><KVN_DMX_FixtureChannel Is16Bit=\"2\" Centre=\"-1\" UseForAutoMenus=\"0\"/>"
        "<Other/></KVN_DMX_SubFixture></KVN_DMX_Fixture>");
    ASSERT_FALSE(document.Error());
    // Starts from a fixture with its fields filled, so an attribute absent from the XML must reset
    // its field. A reader that kept the old value would fail against the mostly default
    // expectation.
    kvn_dmx_fixture fixture = full_fixture();
    fixture.read_xml(*document.RootElement());
    kvn_dmx_fixture expected;
    expected.name = "n";
    fixture_channel channel;
    channel.is_16bit = true;
    channel.centre = true;
    expected.sub_fixtures.push_back({"", {channel}});
    EXPECT_EQ(fixture, expected);
}

class DmxFixtureFile : public ::testing::Test {
protected:
    // Counts log records that contain the text; a record that contains it twice still counts once.
    int logged(const std::string& part) const {
        int count = 0;
        for (const kvn_test::log_record& record : log.records())
            if (record.text.find(part) != std::string::npos) ++count;
        return count;
    }
    std::filesystem::path file(const char* name) const { return home.root() / name; }

    kvn_test::temp_home home;
    kvn_test::log_recorder log;
};

TEST_F(DmxFixtureFile, SavedFileLoadsBack) {
    const kvn_dmx_fixture saved = full_fixture();
    const std::filesystem::path path = file("bar.kvn_dmx_fixture");
    ASSERT_TRUE(saved.save_file(path));
    const std::string bytes = kvn_test::read_file(path);
    // Searching backwards from position 0 can match at the start alone, so this tests for a prefix
    // without scanning the whole file.
    EXPECT_EQ(bytes.rfind("<KVN_DMX_Fixture Name=", 0), 0u) << "no declaration before the element";
    kvn_dmx_fixture loaded;
    ASSERT_TRUE(loaded.load_file(path));
    EXPECT_EQ(loaded, saved);
    std::vector<std::string> left;
    // Matches names that begin with the target's name, so a leftover with a suffix added would be
    // counted along with the saved file.
    for (const auto& entry : std::filesystem::directory_iterator(home.root()))
        if (entry.path().filename().string().find("bar.kvn_dmx_fixture") == 0) left.push_back(entry.path().string());
    EXPECT_EQ(left.size(), 1u) << "no temporary file left beside it";
}

// Each case must fail with the IO040 message and its own reason, so a file refused for some other
// cause does not pass. The garbage case has a length of 9 to take in the string's closing zero
// byte after its eight visible ones.
TEST_F(DmxFixtureFile, RefusedFilesChangeNothing) {
    std::string valid;
    {
        const std::filesystem::path path = file("valid.kvn_dmx_fixture");
        ASSERT_TRUE(full_fixture().save_file(path));
        valid = kvn_test::read_file(path);
    }
    const struct {
        const char* what;
        std::string bytes;  // nothing written: no file
        const char* reason;
    } cases[] = {
        {"missing", "", "No such file"},
        {"other root", "<KVN_DMX_Other Name=\"x\"/>", "no KVN_DMX_Fixture element"},
        {"fixture not at the top", "<Wrap><KVN_DMX_Fixture Name=\"x\"/></Wrap>", "no KVN_DMX_Fixture element"},
        {"truncated", valid.substr(0, valid.size() / 2), "not readable XML"},
        {"garbage", std::string("\x01\xff<<>>&&", 9), "not readable XML"},
        {"nested too deep", "<KVN_DMX_Fixture>" + kvn_test::nested_xml(300) + "</KVN_DMX_Fixture>", "nest deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = file("refused.kvn_dmx_fixture");
        // The cases share one path, so the previous file has to go first; otherwise the missing
        // case could find it. Removing a path that does not exist is no error.
        std::filesystem::remove(path);
        if (!c.bytes.empty()) kvn_test::write_file(path, c.bytes);
        reset_error_session();
        log.clear();
        // Starts with content unlike any of the files, so a load that fills the fixture before it
        // fails shows up in the comparison.
        kvn_dmx_fixture fixture = row_fixture(3, {colour_channel("rgbw", 4)});
        const kvn_dmx_fixture before = fixture;
        EXPECT_FALSE(fixture.load_file(path));
        EXPECT_EQ(fixture, before);
        EXPECT_EQ(logged("IO040: Fixture file not loaded"), 1);
        EXPECT_EQ(logged(c.reason), 1);
    }
}

// A mutation may leave the file readable, so both outcomes are accepted. What must hold is that a
// refusal leaves the fixture as it was and logs IO040 exactly once.
TEST_F(DmxFixtureFile, MutatedFilesAreReadOrRefusedWithTheirCodeAndChangeNothing) {
    const std::filesystem::path path = file("valid.kvn_dmx_fixture");
    ASSERT_TRUE(full_fixture().save_file(path));
    const kvn_test::kvn_xml_mutations mutations(3, kvn_test::read_file(path));
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        const std::filesystem::path mutated = file(("case_" + std::to_string(n) + ".kvn_dmx_fixture").c_str());
        kvn_test::write_file(mutated, mutations.text(n));
        reset_error_session();
        log.clear();
        kvn_dmx_fixture fixture = row_fixture(3, {colour_channel("rgbw", 4)});
        const kvn_dmx_fixture before = fixture;
        const bool read = fixture.load_file(mutated);
        std::filesystem::remove(mutated);
        // A file that still loads passes here, whatever values it produced.
        if (read) continue;
        ASSERT_EQ(fixture, before) << "case " << n;
        ASSERT_EQ(logged("IO040: Fixture file not loaded"), 1) << "case " << n;
    }
}

TEST_F(DmxFixtureFile, OversizedFileIsNotRead) {
    const std::filesystem::path path = file("huge.kvn_dmx_fixture");
    kvn_test::write_file(path, "<KVN_DMX_Fixture Name=\"x\"/>");
    // One byte over the limit is the smallest size that must be refused. The file begins with a
    // valid element, and the log check asks for the size message, so a parse error would not
    // satisfy the test.
    std::filesystem::resize_file(path, kvn_dmx_fixture::max_file_bytes + 1);  // sparse: no disk space
    kvn_dmx_fixture fixture;
    EXPECT_FALSE(fixture.load_file(path));
    EXPECT_EQ(fixture, kvn_dmx_fixture{});
    EXPECT_EQ(logged("IO040: Fixture file not loaded (larger than"), 1);
}

TEST_F(DmxFixtureFile, FailedSaveIsReportedAndKeepsTheTarget) {
    reset_error_session();
    // The parent folder does not exist, so there is nowhere to write the file.
    EXPECT_FALSE(full_fixture().save_file(file("no_folder") / "x.kvn_dmx_fixture"));
    EXPECT_EQ(logged("IO041: Fixture file not saved"), 1);
    // A folder in the target's place: the rename fails, the folder stays.
    const std::filesystem::path folder = file("taken.kvn_dmx_fixture");
    std::filesystem::create_directory(folder);
    // A file inside the folder shows that its content survives, and not just its name.
    kvn_test::write_file(folder / "inside", "kept");
    reset_error_session();
    EXPECT_FALSE(full_fixture().save_file(folder));
    // The log is not cleared between the two failures, so the count goes from 1 to 2.
    EXPECT_EQ(logged("IO041: Fixture file not saved"), 2);
    EXPECT_EQ(kvn_test::read_file(folder / "inside"), "kept");
    int beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.root()))
        if (entry.path().filename().string().find("taken.kvn_dmx_fixture") == 0) ++beside;
    // The one match is the folder itself.
    EXPECT_EQ(beside, 1) << "no temporary file left";
}
