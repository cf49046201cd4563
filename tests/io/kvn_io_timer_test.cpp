// The timer receiver on a wall clock and an engine clock driven by hand:
// which steps a tick posts, the daily trigger time, the time warp with its
// three ways to end, its settings, daylight-saving changes and the daylight
// test.
#include <cstdlib>
#include <ctime>

#include "io/kvn_iotimer.h"
#include "kvn_io_test_fixture.h"

namespace {

using namespace kvn_io_test;

// Settings section of the time warp. SetUp empties it, so a test sees only the warp settings it
// writes itself.
constexpr const char* warp = "/io/dialog_timewarp";

// Fixture with two clocks a test moves itself: the member wall, which the receiver reads through a
// callback, and the engine time, set through kvn_shell. A warp advances with engine time
// multiplied by its speed; without one the receiver follows wall.
class IoTimer : public io_test {
protected:
    void SetUp() override {
        io_test::SetUp();
        // Copied into a string because the setenv() in zone() may invalidate the pointer getenv()
        // returned. If TZ was not set, saved_zone stays empty and TearDown removes the variable
        // instead of setting it to some text.
        if (const char* zone = std::getenv("TZ")) saved_zone = zone;
        zone("UTC");
        config_store->remove_section("/timermappings/");
        config_store->remove_section(warp);
        config_store->set_string("/windows/misc/", "timer_daily_triggertime", "12:00");
        config_store->set_string("/windows/misc/", "latitude", "52.5");
        config_store->set_string("/windows/misc/", "longitude", "13.5");
        config_store->set_int("/windows/misc/", "suntimes_trigger_offset", 0);
    }
    void TearDown() override {
        // The receiver was built on *receivers and its callbacks capture this fixture, so it has
        // to go before the base class tears down.
        timer.reset();
        if (saved_zone) {
            setenv("TZ", saved_zone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library take up the restored zone now; localtime_r() is not required to look
        // at TZ again by itself.
        tzset();
        io_test::TearDown();
    }
    static void zone(const char* name) {
        setenv("TZ", name, 1);
        tzset();
    }
    // Milliseconds since 1970 of a local date and time.
    static std::int64_t local(int year, int month, int day, int hour, int minute, int second) {
        std::tm broken{};
        broken.tm_year = year - 1900;
        broken.tm_mon = month - 1;
        broken.tm_mday = day;
        broken.tm_hour = hour;
        broken.tm_min = minute;
        broken.tm_sec = second;
        // A negative value lets mktime() work out whether summer time holds on that date. In
        // Berlin 2024-06-21 12:00 thus becomes 10:00 UTC; with 0 it would be read as winter time
        // and come out an hour later.
        broken.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&broken)) * 1000;
    }
    // The receiver, made at the wall time now_ms; with every step mapped
    // unless told otherwise.
    void make_timer(bool mapped = true) {
        // Both callbacks read the members at each call, so changing wall or only_warps later takes
        // effect without a new receiver. Assigning here builds the new receiver before the old one
        // is destroyed; tests that need a second one therefore call timer.reset() first.
        timer = std::make_unique<kvn_iotimer>(
            *receivers, kvn_iotimer::clocks{[this] { return wall; }, [this] { return only_warps; }});
        if (!mapped) return;
        TiXmlElement section("config0");
        // Each step gets a line under the key pair (0, step), with no widget name. That is enough
        // to count as mapped, and only mapped steps are posted.
        for (int step = 0; step < kvn_iotimer::step_count; ++step) section.InsertEndChild(mapline(0, step, "", 1));
        timer->build_mapping_ui(section);
    }
    // One tick at the engine time ms; the step names it posted.
    std::vector<std::string> tick(double engine_ms) {
        // Emptied first, so the result holds this tick's steps alone and not those of earlier
        // ticks or of the warp's start.
        services.forwarded.clear();
        kvn_shell::set_engine_time(engine_ms);
        timer->process_events();
        return posted();
    }
    std::vector<std::string> posted() {
        std::vector<std::string> names;
        for (const std::string& text : services.forwarded) {
            // Drops the six characters of the receiver's prefix and cuts before " value ". With
            // "timer hourly value ..." the cut lies at 12, which leaves 12 - 6 = 6 characters,
            // "hourly". Cutting at the whole word keeps step names that contain a space, such as
            // "warp start".
            const std::string name = text.substr(6, text.find(" value ") - 6);
            names.push_back(name);
        }
        return names;
    }
    // Start type 0 warps from the current time, 1 from the configured date and time. Step type 0
    // counts ticks that posted, 1 real seconds and 2 simulated seconds. Speed and count are texts
    // because users type them: the number is read from the front, so "60.0 (1sec ~ 1min)" gives
    // 60.
    void warp_settings(int start_type, const std::string& speed, const std::string& count, int step_type) {
        config_store->set_int(warp, "starttimetype", start_type);
        config_store->set_string(warp, "warpspeed", speed);
        config_store->set_string(warp, "stepcount", count);
        config_store->set_int(warp, "steptype", step_type);
    }
    std::vector<std::string> errors() { return log.texts(wxLOG_Error); }

    std::optional<std::string> saved_zone;
    // Wall time in milliseconds since 1970. Set it before make_timer(), since the receiver
    // compares its first tick with the time at which it was made.
    std::int64_t wall = 0;
    bool only_warps = false;
    std::unique_ptr<kvn_iotimer> timer;
};

using names = std::vector<std::string>;

// The position in step_names() is the second key, so "sunset" is (0, 9) and "weekly" (0, 4), while
// event_names() is sorted by text. The 13 steps end at key 12, which makes 13 the first key
// without a name. -33 stands for no key, and names are matched with their case.
TEST_F(IoTimer, StepNamesAndKeyTexts) {
    wall = local(2025, 3, 1, 10, 0, 0);
    make_timer(false);
    EXPECT_EQ(kvn_iotimer::step_names(),
              (names{"secondly", "minutely", "hourly", "daily", "weekly", "monthly", "yearly", "century", "sunrise",
                     "sunset", "warp start", "system start", "project loaded"}));
    EXPECT_EQ(timer->event_names(),
              (names{"century", "daily", "hourly", "minutely", "monthly", "project loaded", "secondly", "sunrise",
                     "sunset", "system start", "warp start", "weekly", "yearly"}));
    EXPECT_EQ(timer->get_name(), "Timer");
    EXPECT_EQ(timer->keys_to_text(-33, -33), "---");
    EXPECT_EQ(timer->keys_to_text(5, 9), "sunset");
    EXPECT_EQ(timer->keys_to_text(0, 13), "---");
    EXPECT_EQ(timer->text_to_keys("weekly"), (kvn_iobase::key_pair{0, 4}));
    EXPECT_EQ(timer->text_to_keys("Weekly"), (kvn_iobase::key_pair{-33, -33}));
}

TEST_F(IoTimer, DateWarpOverTheNewYear) {
    // At night, as the warp's start: no sunset when it starts.
    wall = local(2025, 3, 1, 22, 0, 0);
    make_timer();
    // Only the date of this value counts: its 09:00 is replaced by the start time below, as the
    // 23:59:57 expected further down shows.
    config_store->set_int(warp, "startdate", static_cast<int>(local(2024, 12, 31, 9, 0, 0) / 1000));
    config_store->set_string(warp, "starttime", "23:59:58");
    // At speed 10, 100 ms of engine time are one warped second. The count of 100 posting ticks is
    // far more than this test makes, so the warp runs to the end.
    warp_settings(1, "10", "100", 0);
    kvn_shell::set_engine_time(1000.0);
    timer->start_time_warp();
    EXPECT_EQ(posted(), names{"warp start"});
    EXPECT_TRUE(timer->is_warping());
    EXPECT_DOUBLE_EQ(timer->get_warp_speed(), 10.0);
    EXPECT_EQ(timer->get_time(), local(2024, 12, 31, 23, 59, 57));
    // The clock started a second early: the first tick crosses the start.
    EXPECT_EQ(tick(1100.0), (names{"secondly", "daily"}));
    EXPECT_EQ(timer->get_warp_date_text(), "2024-12-31");
    EXPECT_EQ(timer->get_warp_time_text(), "23:59:58");
    EXPECT_EQ(tick(1200.0), names{"secondly"});
    // Both days lie in week 1 of 2025; the century stays.
    EXPECT_EQ(tick(1300.0), (names{"secondly", "minutely", "hourly", "monthly", "yearly"}));
    EXPECT_EQ(timer->get_warp_date_text(), "2025-01-01");
    // 4319000 ms at speed 10 are 43190 s after midnight, 11:59:50. One tick over nearly twelve
    // hours posts each changed step once, not once per hour passed. Daily is still missing because
    // the hour 11 is below the trigger's 12.
    EXPECT_EQ(tick(1000.0 + 300.0 + 4319000.0), (names{"secondly", "minutely", "hourly", "sunrise"}));
    const names at_noon = tick(1000.0 + 300.0 + 4320000.0);
    EXPECT_NE(std::find(at_noon.begin(), at_noon.end(), "daily"), at_noon.end());
    EXPECT_EQ(timer->get_warp_time_text(), "12:00:00");
}

// Daily is due when the hour has reached the trigger's hour and the minute has reached the
// trigger's minute, each compared by itself. With 12:30 the time 13:05 fails, since 5 is less than
// 30, and 13:30 is the first match.
TEST_F(IoTimer, DailyTriggerTimeComparesHourAndMinuteApart) {
    config_store->set_string("/windows/misc/", "timer_daily_triggertime", "12:30");
    wall = local(2025, 3, 1, 13, 5, 0);
    make_timer();
    wall += 1000;
    EXPECT_EQ(tick(0), names{"secondly"});
    wall = local(2025, 3, 1, 13, 29, 59);
    EXPECT_EQ(tick(0), (names{"secondly", "minutely"}));
    wall = local(2025, 3, 1, 13, 30, 0);
    EXPECT_EQ(tick(0), (names{"secondly", "minutely", "daily"}));
    wall = local(2025, 3, 1, 14, 30, 0);
    // Seconds and minutes have the same values as at the last tick, so only the hour differs. Hour
    // and minute match the trigger again, but daily has already been posted for this date.
    EXPECT_EQ(tick(0), names{"hourly"});
    timer.reset();

    wall = local(2025, 3, 1, 23, 45, 0);
    make_timer();
    wall += 1000;
    // A receiver made after the trigger time posts daily on its first tick: 23 is at least 12 and
    // 45 at least 30.
    EXPECT_EQ(tick(0), (names{"secondly", "daily"}));

    // Seconds as a third field make the minutes unreadable: never daily.
    config_store->set_string("/windows/misc/", "timer_daily_triggertime", "12:00:00");
    // A new date, so daily could come again, while the hour stays 23 and keeps hourly out of the
    // expected list.
    wall = local(2025, 3, 2, 23, 59, 0);
    EXPECT_EQ(tick(0), (names{"secondly", "minutely"}));
}

TEST_F(IoTimer, WarpEndsByItsStepType) {
    wall = local(2025, 3, 1, 10, 0, 0);
    make_timer();
    // Seconds real: just over the count in engine time, whatever the speed.
    warp_settings(0, "3600.0 (1sec ~ 1hr)", "10", 1);
    kvn_shell::set_engine_time(0.0);
    timer->start_time_warp();
    // Exactly 10 s is not yet over the count; one millisecond more ends the warp. That last tick
    // still moves the clock, to 10001 ms * 3600 = 36003600 ms after the start.
    tick(10000.0);
    EXPECT_TRUE(timer->is_warping());
    tick(10001.0);
    EXPECT_FALSE(timer->is_warping());
    // The clock stays at the last warped time until the next tick.
    EXPECT_EQ(timer->get_time(), local(2025, 3, 1, 10, 0, 0) + 36003600);
    EXPECT_DOUBLE_EQ(timer->get_warp_speed(), 1.0);
    tick(10050.0);
    EXPECT_EQ(timer->get_time(), wall);

    // Seconds simulated: over the count in warped time.
    warp_settings(0, "10", "10", 2);
    kvn_shell::set_engine_time(20000.0);
    timer->start_time_warp();
    // 1000 ms at speed 10 are exactly the 10 simulated seconds and not over them; at 1001 ms it is
    // 10.01 s and the warp ends.
    tick(21000.0);
    EXPECT_TRUE(timer->is_warping());
    tick(21001.0);
    EXPECT_FALSE(timer->is_warping());

    // Events triggered: ticks that posted; at the last the wall clock returns.
    warp_settings(0, "10", "2", 0);
    kvn_shell::set_engine_time(30000.0);
    timer->start_time_warp();
    // Half a warped second changes no field, so this tick posts nothing and does not count. The
    // next two cross a second each and make up the count of 2; the "warp start" step is not
    // counted.
    EXPECT_EQ(tick(30050.0), names{});
    EXPECT_EQ(tick(30100.0), names{"secondly"});
    EXPECT_TRUE(timer->is_warping());
    EXPECT_EQ(tick(30200.0), names{"secondly"});
    EXPECT_FALSE(timer->is_warping());
    EXPECT_EQ(timer->get_time(), wall);
    EXPECT_EQ(timer->get_warp_time_text(), "");
}

TEST_F(IoTimer, RunTimeWarpTogglesAndStopEndsIt) {
    wall = local(2025, 3, 1, 10, 0, 0);
    make_timer();
    warp_settings(0, "60.0 (1sec ~ 1min)", "10", 0);
    timer->start_time_warp();
    EXPECT_TRUE(timer->is_warping());
    EXPECT_DOUBLE_EQ(timer->get_warp_speed(), 60.0);
    // Starting while a warp runs stops it, and a third call starts a new one. No tick happens in
    // between, so the count cannot be what ends it.
    timer->start_time_warp();
    EXPECT_FALSE(timer->is_warping());
    timer->start_time_warp();
    EXPECT_TRUE(timer->is_warping());
    timer->stop_time_warp();
    EXPECT_FALSE(timer->is_warping());
    EXPECT_EQ(timer->get_time(), wall);
}

TEST_F(IoTimer, UnmappedStepsPostNothingAndNeverEndAWarp) {
    wall = local(2025, 3, 1, 10, 0, 0);
    make_timer(false);
    // Each 100 ms tick covers 8640 warped seconds, 2.4 hours, so there are steps due on every
    // tick. With none of them mapped nothing is posted, and even a count of 1 is never reached.
    warp_settings(0, "86400.0 (1sec ~ 1d)", "1", 0);
    kvn_shell::set_engine_time(0.0);
    timer->start_time_warp();
    for (double ms = 100.0; ms < 5000.0; ms += 100.0) EXPECT_EQ(tick(ms), names{});
    EXPECT_TRUE(timer->is_warping());
    EXPECT_EQ(timer->post_step(kvn_iotimer::system_start), 0);
}

TEST_F(IoTimer, DoOnlyWarpsHoldsTheClockWhileNoWarpRuns) {
    wall = local(2025, 3, 1, 10, 0, 0);
    make_timer();
    // With this set, ticks leave the clock at the time the receiver was made, although wall moves
    // on by 5 s. A running warp still advances it.
    only_warps = true;
    wall += 5000;
    EXPECT_EQ(tick(0), names{});
    EXPECT_EQ(timer->get_time(), local(2025, 3, 1, 10, 0, 0));
    warp_settings(0, "10", "10", 0);
    kvn_shell::set_engine_time(0.0);
    timer->start_time_warp();
    EXPECT_EQ(tick(100.0), names{"secondly"});
}

TEST_F(IoTimer, UnreadableWarpSettingsStartNothing) {
    wall = local(2025, 3, 1, 10, 0, 0);
    make_timer();
    struct setting_case {
        std::string speed;
        std::string count;
        std::string error;
    };
    const std::vector<setting_case> cases = {
        {"abc", "10", "Cannot read warp speed, try eg. 10.0"},
        {"0", "10", "Cannot read warp speed, try eg. 10.0"},
        {"-1", "10", "Cannot read warp speed, try eg. 10.0"},
        {"10", "abc", "Cannot read  step count, try eg. 10"},
        {"10", "99999999999", "Cannot read  step count, try eg. 10"},
    };
    for (const setting_case& one : cases) {
        SCOPED_TRACE(one.speed + " " + one.count);
        log.clear();
        services.forwarded.clear();
        warp_settings(0, one.speed, one.count, 0);
        timer->start_time_warp();
        EXPECT_FALSE(timer->is_warping());
        // Not even "warp start" goes out: the settings are checked before anything is posted.
        EXPECT_EQ(posted(), names{});
        const std::vector<std::string> reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(one.error), std::string::npos) << reported[0];
    }
    // A Date warp whose date was left open does not start.
    log.clear();
    // Speed and count are readable again, which leaves the open date, stored as -1, as the only
    // reason to refuse.
    warp_settings(1, "10", "10", 0);
    config_store->set_int(warp, "startdate", -1);
    timer->start_time_warp();
    EXPECT_FALSE(timer->is_warping());
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(timer->get_time(), wall);
}

// Ticks once a minute of wall time; the names posted, counted.
std::map<std::string, int> count_ticks(std::int64_t& wall, std::int64_t until,
                                       const std::function<names(double)>& tick) {
    std::map<std::string, int> counts;
    while (wall < until) {
        // wall is the fixture's own member, passed by reference, so the receiver sees each new
        // minute through its clock callback. A copy would leave the receiver's time standing
        // still.
        wall += 60000;
        for (const std::string& name : tick(0)) ++counts[name];
    }
    return counts;
}

TEST_F(IoTimer, DaylightSavingChangesPostEachFieldChangeOnce) {
    zone("Europe/Berlin");
    config_store->set_string("/windows/misc/", "timer_daily_triggertime", "02:30");
    const auto ticks = [this](double ms) { return tick(ms); };
    // Spring: 02:00 becomes 03:00; the skipped trigger time fires at 03:30.
    wall = local(2024, 3, 31, 1, 30, 0);
    make_timer();
    std::map<std::string, int> counts = count_ticks(wall, wall + 2 * 3600 * 1000, ticks);
    // The two hours run from 01:30 to 04:30 local time. At 03:00 the hour has passed the trigger's
    // 2 but the minute 0 is below 30, which is why daily waits until 03:30.
    EXPECT_EQ(counts["hourly"], 2);  // 01 -> 03 and 03 -> 04
    EXPECT_EQ(counts["daily"], 1);
    timer.reset();
    // Autumn: 03:00 becomes 02:00 again; the repeated hour changes no field.
    wall = local(2024, 10, 27, 1, 30, 0);
    make_timer();
    counts = count_ticks(wall, wall + 3 * 3600 * 1000, ticks);
    // The three hours end at 03:30. Going from 02:59 back to 02:00 changes the minute but not the
    // hour, and the second 02:30 falls on a date that already had its daily step.
    EXPECT_EQ(counts["hourly"], 2);  // 01 -> 02 and 02 -> 03
    EXPECT_EQ(counts["daily"], 1);
    EXPECT_EQ(counts["minutely"], 180);
}

TEST_F(IoTimer, DaylightTestAtMidsummerInBerlin) {
    zone("Europe/Berlin");
    wall = local(2024, 6, 21, 12, 0, 0);
    make_timer(false);
    struct sun_case {
        int offset;
        int hour;
        int minute;
        int day;
    };
    // Without an offset the day begins at 04:43 and lasts through 21:32. An offset of 30 widens it
    // at both ends: 04:00 is already day and 21:59 still is. The settings are read on each call,
    // so the receiver need not be rebuilt between cases.
    const std::vector<sun_case> cases = {
        {0, 4, 42, 0},  {0, 4, 43, 1}, {0, 21, 32, 1},  {0, 21, 33, 0},
        {30, 3, 55, 0}, {30, 4, 0, 1}, {30, 21, 59, 1}, {30, 22, 0, 0},
    };
    for (const sun_case& one : cases) {
        config_store->set_int("/windows/misc/", "suntimes_trigger_offset", one.offset);
        EXPECT_EQ(timer->is_daylight(local(2024, 6, 21, one.hour, one.minute, 0)), one.day)
            << one.offset << " " << one.hour << ":" << one.minute;
    }
    // Coordinates that do not read count as the default place.
    config_store->set_int("/windows/misc/", "suntimes_trigger_offset", 0);
    config_store->set_string("/windows/misc/", "latitude", "north");
    // Has the form of a number but overflows a double, so it is treated like the text "north"
    // above.
    config_store->set_string("/windows/misc/", "longitude", "1e999");
    EXPECT_EQ(timer->is_daylight(local(2024, 6, 21, 4, 42, 0)), 0);
    EXPECT_EQ(timer->is_daylight(local(2024, 6, 21, 4, 43, 0)), 1);
    // Where the sun does not set, every time is day.
    config_store->set_string("/windows/misc/", "latitude", "80");
    EXPECT_EQ(timer->is_daylight(local(2024, 6, 21, 0, 30, 0)), 1);
}

}  // namespace
