// The preload bank file: what is written (no declaration, places with media
// only, in order, then "tabs"), that a failing place fails the whole save
// and keeps the old file, and how files are read: damaged or foreign files
// change nothing, places outside the bank's range are skipped and reported,
// and loading grows or rebuilds the places as it needs.
#include <cstdlib>
#include <fstream>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "preload/kvn_preloadbank_fixture.h"
#include "support/kvn_xml_mutations.h"

namespace kvn_preloadbank_test {
namespace {

// Has the xmllint program judge the file as a reader independent of TinyXML. The result is true
// for exit status 0 alone, so a machine without xmllint gets false and the test that uses this
// fails.
bool preloadbank_xmllint_accepts(const fs::path& file) {
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

using preloadbank_file_test = preloadbank_test;

TEST_F(preloadbank_file_test, a_saved_bank_holds_the_places_with_media_in_order_then_tabs_and_loads_back) {
    // Places 1 and 2 stay empty, and so do the places after 3. They must leave no element behind,
    // while place 3 keeps its own number and does not move up.
    fill({"a.mp4", "", "", "d.mp4"});
    places.places[3]->settings = "speed 2";
    const fs::path file = folder / "show.kvnpreload";
    ASSERT_TRUE(bank->save_to_path(wx(file)));
    EXPECT_TRUE(preloadbank_xmllint_accepts(file));
    // The whole text is compared, so this also fixes the indentation, the order of the attributes,
    // the missing XML declaration and the place numbers counted from 0.
    EXPECT_EQ(kvn_test::read_file(file),
              "<kovanta_preload_file version=\"5014\">\n"
              "    <clipdescription place=\"0\" movie=\"a.mp4\" settings=\"\" />\n"
              "    <clipdescription place=\"3\" movie=\"d.mp4\" settings=\"speed 2\" />\n"
              "    <tabs>\n"
              "        <first_tab />\n"
              "    </tabs>\n"
              "</kovanta_preload_file>\n");

    // Every place gets foreign media first, the empty ones too. Otherwise media left over from
    // before the save could pass for loaded media.
    for (const auto& place : places.places) place->media = "other";
    ASSERT_TRUE(bank->load_from(wx(file)));
    EXPECT_EQ(places.media(), "-,-,-,-,-,-,-,-,-,-,-,-,-,-,-") << "reading empties every place at once";
    // Reading only queues the two descriptions; the places are filled later by load_next_pending,
    // one on each call.
    EXPECT_EQ(bank->pending_count(), 2u);
    EXPECT_EQ(run_frames(), 2) << "one place per frame";
    EXPECT_EQ(places.media(), "a.mp4,-,-,d.mp4,-,-,-,-,-,-,-,-,-,-,-");
    EXPECT_EQ(places.places[3]->settings, "speed 2");
    EXPECT_EQ(places.tabs_loaded, 1);
    EXPECT_EQ(places.reports, 1) << "the loading issues are reported once the media is loaded";
    EXPECT_EQ(places.project_loaded, 1);
    EXPECT_EQ(bank->get_file_version(), 5014);
    EXPECT_EQ(bank->get_description_count(), 2u);
    // A further call with nothing left to load must not run the end-of-loading step again.
    bank->load_next_pending();
    EXPECT_EQ(places.reports, 1) << "and only once";
}

TEST_F(preloadbank_file_test, a_place_that_cannot_describe_itself_fails_the_save_and_the_old_file_stays) {
    fill({"a.mp4", "b.mp4"});
    const fs::path file = folder / "kept.kvnpreload";
    ASSERT_TRUE(bank->save_to_path(wx(file)));
    const std::string before = kvn_test::read_file(file);
    // Place 0 comes before the failing place and has new media, so a save that wrote what it had
    // up to the failure would change the file and be caught.
    places.places[0]->media = "changed.mp4";
    places.places[1]->fails_to_describe = true;
    EXPECT_FALSE(bank->save_to_path(wx(file)));
    // Messages count places from 1, so the place with index 1 is called preload 2.
    EXPECT_TRUE(logged("Could not save preload 2")) << "the failing place is named by its number";
    EXPECT_EQ(kvn_test::read_file(file), before);
}

TEST_F(preloadbank_file_test, files_that_cannot_be_read_change_nothing) {
    const std::string valid =
        "<kovanta_preload_file version=\"5014\"><clipdescription place=\"1\" movie=\"x\"/>"
        "</kovanta_preload_file>";
    struct read_case {
        const char* name;
        std::string text;  // empty name: the file is missing
    };
    const read_case cases[] = {
        {"", ""},
        {"truncated.kvnpreload", valid.substr(0, valid.size() / 2)},
        {"wrongroot.kvnpreload", "<KovantaSet_V2_0><clipdescription place=\"1\" movie=\"x\"/></KovantaSet_V2_0>"},
        {"empty.kvnpreload", " "},
        {"binary.kvnpreload", std::string("\x00\x01\x02<", 4)},
        {"deep.kvnpreload", std::string(100000, '<')},
    };
    // Each bad file meets a bank with known media, and both ways in, read_file and check_file,
    // must refuse it without touching the places, the queue or the file name.
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"a.mp4", "b.mp4"});
        // The log is emptied for each case; a message left by the case before would otherwise
        // satisfy the check below.
        log.clear();
        // The case without a name writes nothing and uses a path that does not exist.
        const fs::path file = *c.name ? write(c.name, c.text) : folder / "missing.kvnpreload";
        EXPECT_FALSE(bank->read_file(wx(file)));
        EXPECT_FALSE(bank->check_file(wxFileName(wx(file))));
        EXPECT_TRUE(logged("Could not load preload"));
        EXPECT_EQ(places.media(), "a.mp4,b.mp4,-,-,-,-,-,-,-,-,-,-,-,-,-");
        EXPECT_EQ(bank->pending_count(), 0u);
        EXPECT_EQ(places.places.size(), 15u);
        EXPECT_TRUE(bank->get_file_name().empty());
        // A refused file must not start the end-of-loading step either, so no report may follow.
        bank->load_next_pending();
        EXPECT_EQ(places.reports, 0);
    }
}

// The bank's refusal keeps its own text ("Could not load preload ..."),
// without a code.
TEST_F(preloadbank_file_test, mutated_files_are_read_or_refused_and_a_refusal_changes_nothing) {
    fill({"a.mp4", "", "", "d.mp4"});
    places.places[3]->settings = "speed 2";
    const fs::path valid = folder / "valid.kvnpreload";
    ASSERT_TRUE(bank->save_to_path(wx(valid)));
    const kvn_test::kvn_xml_mutations mutations(8, kvn_test::read_file(valid));
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        // A new error session, with no last error to count repeats of.
        reset_error_session();
        fill({"a.mp4", "b.mp4"});
        // Taken anew for each case, because a file that was accepted earlier may have left media
        // in further places or changed their number.
        const std::string before = places.media();
        log.clear();
        const fs::path file = write("case_" + std::to_string(n) + ".kvnpreload", mutations.text(n));
        const bool checked = bank->check_file(wxFileName(wx(file)));
        const bool read = bank->read_file(wx(file));
        fs::remove(file);
        // Some mutations still give a readable file. What it loads is not compared; its queue is
        // worked off so that the next case starts with nothing pending.
        if (read) {
            while (bank->pending_count() > 0) bank->load_next_pending();
            continue;
        }
        // Checked in one direction: whatever read_file refuses, check_file must have refused too.
        // The check runs first, before reading can change the bank.
        ASSERT_FALSE(checked) << "case " << n << ": the check let through a file that does not read";
        ASSERT_TRUE(logged("Could not load preload")) << "case " << n;
        ASSERT_EQ(places.media(), before) << "case " << n;
        ASSERT_EQ(bank->pending_count(), 0u) << "case " << n;
    }
}

TEST_F(preloadbank_file_test, places_are_taken_from_the_highest_valid_place_and_bad_ones_are_reported) {
    struct place_case {
        const char* places_text;  // the place attributes, "" for none
        std::size_t count_after;  // places after reading
        const char* media_head;   // the first four places after loading
        bool reports_skip;
        int rebuilt;  // destroy_places calls
    };
    const place_case cases[] = {
        {"0 2", 15, "p0,-,p2,-", false, 0},     // fits: the place objects stay
        {"", 15, "p,-,-,-", false, 0},          // no attribute reads 0
        {"3 1 3", 15, "-,p1,-,p3", false, 0},   // a later element for a place wins (p3 twice)
        {"29", 30, "-,-,-,-", false, 1},        // beyond the bank: rebuilt empty
        {"65535", 65536, "-,-,-,-", false, 1},  // the highest place there is
        {"1 65536", 15, "-,p1,-,-", true, 0},   // past it: skipped, not counted
        {"1 -1 x 2.5 4294967297", 15, "-,p1,-,-", true, 0},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.places_text);
        // Fifteen new places and a zeroed counter, so the number of rebuilds below belongs to this
        // one read.
        places.places.clear();
        places.grow_to(15);
        places.destroyed = 0;
        log.clear();
        std::string text = "<kovanta_preload_file version=\"1\">";
        std::string words = c.places_text;
        // An empty word list stands for one element without a place attribute; the loop below is
        // then not entered.
        if (words.empty()) text += "<clipdescription movie=\"p\"/>";
        // Cuts the list at its spaces and leaves through the break after the last word. "3 1 3"
        // gives elements for places 3, 1 and 3 with the movies p3, p1 and p3.
        for (std::size_t at = 0; !words.empty();) {
            const std::size_t end = words.find(' ', at);
            const std::string word = words.substr(at, end - at);
            text += "<clipdescription place=\"" + word + "\" movie=\"p" + word + "\"/>";
            if (end == std::string::npos) break;
            at = end + 1;
        }
        text += "</kovanta_preload_file>";
        ASSERT_TRUE(bank->read_file(wx(write("places.kvnpreload", text))));
        // The bank needs the highest valid place plus one: place 29 asks for 30 places. Place 2
        // asks for 3, which the 15 present already cover, so they stay.
        EXPECT_EQ(places.places.size(), c.count_after);
        EXPECT_EQ(places.destroyed, c.rebuilt);
        run_frames();
        // Only as many characters as the expected head has are compared, so banks of 15 and of
        // 65536 places can share one check.
        EXPECT_EQ(places.media().substr(0, std::string(c.media_head).size()), c.media_head);
        EXPECT_EQ(logged("skipped"), c.reports_skip);
        EXPECT_EQ(bank->get_file_version(), 1);
    }
}

TEST_F(preloadbank_file_test, in_fixture_mode_a_place_past_the_tracks_and_layers_is_reported_not_loaded) {
    places.fixture = true;
    places.tracks = 2;
    places.layers = 3;
    const std::string text =
        "<kovanta_preload_file version=\"5014\"><clipdescription place=\"5\" movie=\"f\"/>"
        "<clipdescription place=\"20\" movie=\"g\"/></kovanta_preload_file>";
    ASSERT_TRUE(bank->read_file(wx(write("fixture.kvnpreload", text))));
    // 2 tracks of 3 layers give 6 places, so the 15 made at set-up do not remain. Place 5 is the
    // last one that fits.
    EXPECT_EQ(places.places.size(), 6u) << "one place per track and layer";
    // Place 20 lies past the end and is named 21, as messages count from 1. The read itself still
    // succeeds and the other description is loaded.
    EXPECT_TRUE(logged("Preload 21 not loaded: the bank has 6 places"));
    run_frames();
    EXPECT_EQ(places.media(), "-,-,-,-,-,f");
    EXPECT_EQ(places.reports, 1);
}

}  // namespace
}  // namespace kvn_preloadbank_test
