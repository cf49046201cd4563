// The analyzer's file: round trip (checked with xmllint), versions, a
// missing or empty container, kept ids, routes from channels that load
// first, and files that are refused with nothing changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "audio/kvn_analyzer_slider.h"
#include "foundation/report/kvn_report.h"
#include "kvn_audioanalyzer_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_fake_route.h"

namespace {

// Every test starts from an analyzer with two sliders, next local id 2 and source side 0. The
// usual path is to take the sliders as texts, write a file into the test's own folder, load it and
// compare the texts again.
class AudioAnalyzerFile : public kvn_test::analyzer_test {
protected:
    void SetUp() override {
        analyzer_test::SetUp();
        // One folder per test and process: the tests run side by side.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("kvn_analyzer_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        make();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        analyzer_test::TearDown();
    }
    wxFileName written(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the name is returned and loaded.
        std::ofstream(path) << text;
        return wxFileName(path.string());
    }
    // The sliders as (id, position, width, sensitivity) texts.
    std::vector<std::string> sliders() const {
        // std::to_string prints six decimals, so a width of 0.05 reads 0.050000 and float
        // differences below that precision do not fail a comparison. The order of the sliders
        // counts too.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < analyzer->slider_count(); ++i) {
            const kvn_analyzer_slider& s = *analyzer->slider_at(i);
            out.push_back(std::to_string(s.local_id()) + " " + std::to_string(s.position()) + " " +
                          std::to_string(s.width()) + " " + std::to_string(s.sensitivity()));
        }
        return out;
    }
    // The container's device is 1, unlike the analyzer's starting side 0, so a test can tell from
    // source_side() whether its attributes were applied.
    static std::string with_sliders(const std::string& version, const std::string& sliders) {
        return "<kovanta_audioanalyzer_file Version=\"" + version +
               "\"><AudioSliderContainer AnalyzerDevice=\"1\" AnalyzerChannel=\"3\" AnalyzerDimmer=\"50\" "
               "AnalyzerSoftness=\"0.5\">" +
               sliders + "</AudioSliderContainer></kovanta_audioanalyzer_file>";
    }

    std::filesystem::path folder;
};

TEST_F(AudioAnalyzerFile, RoundTripIsWellFormedAndKeepsEverything) {
    analyzer->add_slider(0.4f, 0.1f, 0.7f);
    analyzer->set_device_selector(1);
    analyzer->set_channel_index(2);
    analyzer->set_dimmer(123.5f);
    analyzer->set_softness(0.25f);
    const wxFileName file(folder.string(), "round.audioanalyzer");
    ASSERT_TRUE(analyzer->save_file(file));
    const std::string path = file.GetFullPath().utf8_string();
    // Needs xmllint on the path: when the shell cannot find it, the status is not 0 and the test
    // fails. The quotes keep a folder name with spaces in one argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path.c_str()));
    const TiXmlElement* root = document.RootElement();
    EXPECT_STREQ(root->Value(), "kovanta_audioanalyzer_file");
    EXPECT_STREQ(root->Attribute("Version"), "5014");
    const std::vector<std::string> before = sliders();

    analyzer->apply_preset("Empty##0");
    ASSERT_TRUE(analyzer->load_file(file));
    EXPECT_EQ(sliders(), before);
    EXPECT_EQ(analyzer->source_side(), 1);
    EXPECT_EQ(analyzer->channel_index(), 2);
    EXPECT_FLOAT_EQ(analyzer->dimmer(), 123.5f);
    EXPECT_FLOAT_EQ(analyzer->softness(), 0.25f);
    // The next id is one past the highest loaded: the slider added above got id 2 after 0 and 1,
    // which gives 3.
    EXPECT_EQ(analyzer->next_local_id(), 3);
}

// A newer version is only a warning, and the file still loads. A version that is no number loads
// without one.
TEST_F(AudioAnalyzerFile, VersionsWarnOnlyWhenNewer) {
    for (const auto& [version, warned] :
         std::vector<std::pair<std::string, bool>>{{"5014", false}, {"5015", true}, {"abc", false}}) {
        // A recorder for each row, so the warning for 5015 cannot be found again when "abc" is
        // checked.
        kvn_test::log_recorder log;
        EXPECT_TRUE(analyzer->load_file(written("v.audioanalyzer", with_sliders(version, ""))));
        bool found = false;
        for (const auto& record : log.records())
            found = found || record.text.find(
                                 "M014: Warning: audioanalyzer file was stored with a higher software "
                                 "version: " +
                                 version) != std::string::npos;
        EXPECT_EQ(found, warned) << version;
    }
}

TEST_F(AudioAnalyzerFile, NoContainerKeepsAllAndAnEmptyOneRemovesTheSliders) {
    const std::vector<std::string> before = sliders();
    EXPECT_TRUE(analyzer->load_file(written("none.audioanalyzer", "<kovanta_audioanalyzer_file Version=\"5014\"/>")));
    EXPECT_EQ(sliders(), before);
    // The container lists the sliders that are to remain, so an empty one removes them all, yet
    // its own attributes still apply: side 1 and channel 3 below come from it.
    EXPECT_TRUE(analyzer->load_file(written("empty.audioanalyzer", with_sliders("5014", ""))));
    EXPECT_TRUE(sliders().empty());
    // With no slider left the next id is 1, not 0.
    EXPECT_EQ(analyzer->next_local_id(), 1);
    EXPECT_EQ(analyzer->source_side(), 1);
    EXPECT_EQ(analyzer->channel_index(), 3);
}

TEST_F(AudioAnalyzerFile, ListedIdsKeepTheirSlidersAndAddresses) {
    // The pointer is held across the load to show that a listed id keeps its object: slider 1 is
    // updated in place rather than rebuilt, so whoever points to it stays valid.
    kvn_analyzer_slider* kept = analyzer->slider_at(1);
    ASSERT_EQ(kept->local_id(), 1);
    EXPECT_TRUE(analyzer->load_file(written(
        "ids.audioanalyzer", with_sliders("5014",
                                          "<Audioslider AnalyzerSliderPosition=\"0.3\" LocalID=\"1\"/>"
                                          "<Audioslider AnalyzerSliderWidth=\"0.2\" LocalID=\"5\"/><Audioslider/>"))));
    // A missing LocalID repeats the previous one: the third element is slider 5 again.
    EXPECT_EQ(sliders(), (std::vector<std::string>{"1 0.300000 0.050000 0.500000", "5 0.000000 0.050000 0.500000"}));
    // Slider 0 was not listed and is gone, so slider 1 moves from index 1 to index 0. Its address
    // follows the local id and not the index, which is why audiochannel1 still finds it.
    EXPECT_EQ(analyzer->slider_at(0), kept);
    EXPECT_EQ(registry->find_by_address("/kvn/audiochannel1").target(), kept);
    EXPECT_FALSE(registry->find_by_address("/kvn/audiochannel0"));
    EXPECT_EQ(analyzer->next_local_id(), 6);
}

TEST_F(AudioAnalyzerFile, RefusedFilesChangeNothing) {
    // The cases are broken XML, a foreign root, and ids that are negative, too large or not a
    // number. 2147483647 is the largest 32-bit signed value, so the id after it would not fit. In
    // the last case a good id comes before the bad one: all ids must be checked before the first
    // slider is touched.
    const std::vector<std::string> cases{
        "<kovanta_audioanalyzer_file Version=\"5014\"><AudioSliderContainer",
        "<other_file Version=\"5014\"/>",
        with_sliders("5014", "<Audioslider LocalID=\"-1\"/>"),
        with_sliders("5014", "<Audioslider LocalID=\"2147483647\"/>"),
        with_sliders("5014", "<Audioslider LocalID=\"99999999999999999999\"/>"),
        with_sliders("5014", "<Audioslider LocalID=\"0\"/><Audioslider LocalID=\"x1\"/>"),
    };
    const std::vector<std::string> before = sliders();
    for (const std::string& text : cases) {
        reset_error_session();
        kvn_test::log_recorder log;
        EXPECT_FALSE(analyzer->load_file(written("bad.audioanalyzer", text))) << text;
        EXPECT_EQ(sliders(), before) << text;
        // The container's device 1 must not get through either, so its attributes too have to wait
        // until the ids are accepted.
        EXPECT_EQ(analyzer->source_side(), 0) << text;
        EXPECT_EQ(analyzer->next_local_id(), 2) << text;
        bool coded = false;
        for (const auto& record : log.records())
            coded = coded || record.text.find("LS002: Cannot load audioanalyzer file. Possibly corrupted file.") !=
                                 std::string::npos;
        EXPECT_TRUE(coded) << text;
    }
    EXPECT_FALSE(analyzer->load_file(wxFileName((folder / "missing.audioanalyzer").string())));
}

TEST_F(AudioAnalyzerFile, ARouteFromAChannelLoadedFirstMakesItsSlider) {
    kvn_test::fake_route_maker maker;
    // The loading widget is not handed the analyzer, so it must be installed while load_xml runs
    // for the route to reach it.
    const kvn_scoped_install<kvn_audioanalyzer_channels> installed(*analyzer);
    kvn_slider target;
    TiXmlElement element("InnerWidget");
    TiXmlElement route("Route");
    route.SetAttribute("from_id", "/kvn/audiochannel7");
    route.SetAttribute("to_id", "/kvn/target");
    target.set_address("/kvn/target");
    // TinyXML inserts a copy of the node, so the route's attributes must be set before this call;
    // later changes to the local element would not be seen.
    element.InsertEndChild(route);
    // The qualified call runs the base class's loading even if the slider overrides it.
    target.kvn_widget::load_xml(&element, 0);
    const std::int32_t index = analyzer->index_of_local_id(7);
    // Must stop the test here, as the index is cast to an unsigned type below and no_index would
    // read far outside the sliders.
    ASSERT_NE(index, kvn_analyzer_sliders_container::no_index);
    const kvn_analyzer_slider& made = *analyzer->slider_at(static_cast<std::size_t>(index));
    EXPECT_EQ(made.position(), 0.0f);
    EXPECT_EQ(made.width(), 0.05f);
    EXPECT_EQ(made.sensitivity(), 0.5f);
    EXPECT_EQ(made.get_outgoing_routes().size(), 1u);
    // The next new slider does not take an id from the route's.
    EXPECT_EQ(analyzer->next_local_id(), 2);

    // A number past the ids is refused with its line and makes nothing.
    kvn_test::log_recorder log;
    TiXmlElement far_element("InnerWidget");
    TiXmlElement far_route("Route");
    // 12345678901 is above 2147483647, so it does not fit a 32-bit id.
    far_route.SetAttribute("from_id", "/kvn/audiochannel12345678901");
    far_route.SetAttribute("to_id", "/kvn/target");
    far_element.InsertEndChild(far_route);
    target.kvn_widget::load_xml(&far_element, 0);
    // The two starting sliders and slider 7, none for the refused route.
    EXPECT_EQ(analyzer->slider_count(), 3u);
    bool refused = false;
    for (const auto& record : log.records())
        refused = refused ||
                  record.text.find("A004: Audio analyzer slider id out of range: 12345678901") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(AudioAnalyzerFile, IdsOutsideTheRangeAreRefused) {
    kvn_test::log_recorder log;
    EXPECT_EQ(analyzer->get_or_create_slider(-1, 0, 0.05f, 0.5f), kvn_analyzer_sliders_container::no_index);
    // The highest id itself may still be given out, so the first add succeeds. The second finds no
    // id left and must fail without adding a slider.
    analyzer->set_next_local_id(kvn_analyzer_sliders_container::max_local_id);
    EXPECT_NE(analyzer->add_slider(0, 0.05f, 0.5f), kvn_analyzer_sliders_container::no_index);
    EXPECT_EQ(analyzer->add_slider(0, 0.05f, 0.5f), kvn_analyzer_sliders_container::no_index);
    EXPECT_EQ(analyzer->slider_count(), 3u);
    int refused = 0;
    for (const auto& record : log.records())
        refused += record.text.find("A004: Audio analyzer slider id out of range") != std::string::npos;
    // One line for the id -1 and one for the add after the last id.
    EXPECT_EQ(refused, 2);
}

}  // namespace
