// The Time Condition cell: its test of the timer receiver's time of day,
// its label, its file element and its undo state, in a real grid.
#include <cstdlib>
#include <ctime>

#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_cond_time.h"

namespace kvn_playlist_test {
namespace {

// Pins the process time zone for each test, since timer_at builds its clock values with mktime,
// which reads local time by that zone. Without the pin the same hour would give another timestamp
// on a machine set elsewhere.
class PlaylistCondTimeTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // The text is copied into a string because the pointer from getenv may go stale once
        // setenv changes the variable.
        if (const char* zone = std::getenv("TZ")) saved_zone = zone;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        // A variable that was not set before has to be removed again; leaving Europe/Berlin behind
        // would leak into later tests of the same process.
        if (saved_zone) {
            setenv("TZ", saved_zone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        playlist_fixture::TearDown();
    }
    // Puts a new cell into column 0 of the given cue. The cast to a reference throws when the grid
    // made another kind, so a wrong type code fails the test at once.
    kvn_playlistitem_cond_time& make(std::uint32_t cue) {
        grid().set_new_item(kvn_pack_position(0, cue), kvn_playlistitem_cond_time::type_code);
        return dynamic_cast<kvn_playlistitem_cond_time&>(*grid().get_item(kvn_pack_position(0, cue)));
    }
    void shape(std::uint32_t cues) {
        grid().set_grid_size(kvn_pack_position(1, cues));
        grid().clear();
    }
    // The timer's clock at a local time of 2024-06-21 plus ms.
    void timer_at(int hour, int minute, int second, std::int64_t ms = 0) {
        std::tm broken{};
        // Years count from 1900 and months from 0, so 124 and 5 mean June 2024.
        broken.tm_year = 124;
        broken.tm_mon = 5;
        broken.tm_mday = 21;
        broken.tm_hour = hour;
        broken.tm_min = minute;
        broken.tm_sec = second;
        // With -1 mktime finds out itself whether summer time holds; on this date it does in
        // Berlin, so 12:00 local becomes 10:00 UTC.
        broken.tm_isdst = -1;
        // The seconds are widened to 64 bits before the multiplication, then the milliseconds are
        // added, which lets a row lie one millisecond beside a full second.
        services.timer_now = static_cast<std::int64_t>(std::mktime(&broken)) * 1000 + ms;
    }
    static std::vector<std::string> attribute_names(const TiXmlElement& element) {
        std::vector<std::string> names;
        for (const TiXmlAttribute* each = element.FirstAttribute(); each; each = each->Next())
            names.push_back(each->Name());
        return names;
    }

    std::optional<std::string> saved_zone;
};

using PlaylistCellXmlCondTimeTest = PlaylistCondTimeTest;

TEST_F(PlaylistCondTimeTest, AfterAndBeforeHoldStrictlyAroundTheTimeOfDay) {
    shape(1);
    auto& cell = make(0);
    // A new cell holds 23:59:59: 86399 seconds, kept in milliseconds.
    EXPECT_EQ(cell.CondTimeToken, 86399000);
    EXPECT_EQ(cell.CondSwitchToken, "Before");
    cell.CondTimeToken = 12 * 3600 * 1000;
    struct row {
        const char* direction;
        int hour, minute, second;
        std::int64_t ms;
        bool holds;
    };
    // The rows step over noon by one millisecond. Equality fails in both directions, and a
    // direction that is neither After nor Before holds at no time.
    const std::vector<row> rows = {
        {"After", 12, 0, 0, 1, true},      {"After", 12, 0, 0, 0, false},  {"After", 11, 59, 59, 999, false},
        {"Before", 11, 59, 59, 999, true}, {"Before", 12, 0, 0, 0, false}, {"Before", 12, 0, 0, 1, false},
        {"Sometime", 13, 0, 0, 0, false},
    };
    for (const row& each : rows) {
        cell.CondSwitchToken = each.direction;
        timer_at(each.hour, each.minute, each.second, each.ms);
        EXPECT_EQ(cell.evaluate(), each.holds)
            << each.direction << " " << each.hour << ":" << each.minute << "." << each.ms;
    }
    // Nothing lies before midnight.
    cell.CondSwitchToken = "Before";
    cell.CondTimeToken = 0;
    timer_at(0, 0, 0);
    EXPECT_FALSE(cell.evaluate());
    // The warped clock is the timer's: the cell reads whatever it answers.
    cell.CondSwitchToken = "After";
    cell.CondTimeToken = 18 * 3600 * 1000;
    timer_at(17, 59, 59);
    EXPECT_FALSE(cell.evaluate());
    timer_at(18, 0, 1);
    EXPECT_TRUE(cell.evaluate());
}

TEST_F(PlaylistCondTimeTest, TheLabelShowsTheTimeWithHoursPastADay) {
    shape(1);
    auto& cell = make(0);
    cell.update_label();
    EXPECT_EQ(cell.get_title(), "Time Condition");
    EXPECT_EQ(cell.get_detail_text(), " | 23:59:59");
    // No update_label comes between the edit and the read, so the detail text has to follow the
    // field directly.
    cell.CondTimeToken = 3600 * 1000;
    EXPECT_EQ(cell.get_detail_text(), " | 01:00:00");
    // 90000 seconds are 25 hours; the hours are not wrapped at 24.
    cell.CondTimeToken = 90000LL * 1000;
    EXPECT_EQ(cell.get_detail_text(), " | 25:00:00");
}

TEST_F(PlaylistCellXmlCondTimeTest, TheElementKeepsWholeSecondsFirstAndReadsThemBack) {
    shape(2);
    auto& cell = make(0);
    cell.CondTimeToken = 3600 * 1000 + 999;
    cell.CondSwitchToken = "After";
    const std::string text = xml_of(cell);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test that leaves the jump amount and what follows it open.
    EXPECT_EQ(text.rfind(R"(<PlaylistItemAdvance CondTimeToken="3600" CondSwitchToken="After" )"
                         R"(CondEvalTimePoint="On Cue Enter" CondJumpAmount=)",
                         0),
              0u)
        << text;
    const std::vector<std::string> names = attribute_names(*parse(text));
    EXPECT_NE(std::find(names.begin(), names.end(), "Type"), names.end());
    auto& copy = make(1);
    copy.load_xml(parse(text).get(), 0);
    // The 999 ms are gone: 3600999 was written as 3600 seconds and comes back as 3600000.
    EXPECT_EQ(copy.CondTimeToken, 3600 * 1000);
    EXPECT_EQ(copy.CondSwitchToken, "After");
    copy.load_xml(parse(R"(<PlaylistItemAdvance CondTimeToken="90000" Type="7"/>)").get(), 0);
    EXPECT_EQ(copy.CondTimeToken, 90000LL * 1000);
    // The last value still fits 64 bits as seconds, but not once multiplied by 1000. A refused
    // text returns false and leaves the output argument as it was.
    for (const char* bad : {"12:00", "abc", "", "99999999999999999999", "9223372036854775807"}) {
        std::int64_t kept = 77;
        EXPECT_FALSE(kvn_playlistitem_cond_time::read_stored_seconds(bad, kept)) << bad;
        EXPECT_EQ(kept, 77) << bad;
    }
    copy.load_xml(nullptr, 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_cond_time element. Possibly corrupted file."));
}

TEST_F(PlaylistCondTimeTest, AnEditSetsEverySelectedTimeConditionAndUndoTakesItBack) {
    shape(2);
    auto& first = make(0);
    auto& second = make(1);
    grid().select_position(kvn_pack_position(0, 0));
    // The second cell joins the selection, which is why the edit made through the first one
    // reaches both.
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    first.push_undo_state();
    second.push_undo_state();
    first.set_time_of_day(7, 5, 0);
    EXPECT_EQ(first.CondTimeToken, (7 * 3600 + 5 * 60) * 1000);
    EXPECT_EQ(second.CondTimeToken, (7 * 3600 + 5 * 60) * 1000);
    // A second state after the edit closes the step: undo goes back from it to the one pushed
    // before, and redo has it to return to.
    first.push_undo_state();
    second.push_undo_state();
    first.undo();
    second.undo();
    EXPECT_EQ(first.CondTimeToken, 86399000);
    EXPECT_EQ(second.CondTimeToken, 86399000);
    // Each cell keeps its own undo states, so they are undone one by one and redo is called here
    // for the first alone.
    first.redo();
    EXPECT_EQ(first.CondTimeToken, (7 * 3600 + 5 * 60) * 1000);
}

}  // namespace
}  // namespace kvn_playlist_test
