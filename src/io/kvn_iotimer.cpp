/*
 * Posts IO events when local time crosses a calendar boundary, a daily trigger time, sunrise or
 * sunset. On each pass process_events takes the present second, or the warped one while a time
 * warp runs, and post_changes compares it with timer_time_, the moment of the pass before.
 * start_time_warp replaces the clock by one that runs from a chosen start at a speed factor, and
 * remaining_ holds what is left of the warp. reset_clock returns to the wall clock and sets
 * timer_time_ and daylight_ to the present.
 */
#include "io/kvn_iotimer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_timecode.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iomapline.h"
#include "io/kvn_suntimes.h"

namespace {

constexpr const char* warp_section = "/io/dialog_timewarp";
constexpr const char* misc_section = "/windows/misc/";

// The broken-down local time of a moment.
struct local_fields {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int iso_week = 0;
    long utc_offset_s = 0;
};

// Rounds down instead of towards zero, so moments before 1970 fall into the right second: -1500 ms
// gives -2, not -1.
std::time_t seconds_of(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    if (ms % 1000 < 0) --seconds;
    return static_cast<std::time_t>(seconds);
}

std::tm local_tm(std::int64_t ms) {
    const std::time_t seconds = seconds_of(ms);
    std::tm broken{};
    localtime_r(&seconds, &broken);
    return broken;
}

local_fields local_of(std::int64_t ms) {
    const std::tm broken = local_tm(ms);
    local_fields fields;
    fields.year = broken.tm_year + 1900;
    fields.month = broken.tm_mon + 1;
    fields.day = broken.tm_mday;
    fields.hour = broken.tm_hour;
    fields.minute = broken.tm_min;
    fields.second = broken.tm_sec;
    // Seconds east of UTC, with daylight saving included.
    fields.utc_offset_s = broken.tm_gmtoff;
    char week[8] = {};
    // "%V" is the ISO week, which starts on Monday, so the weekly step falls on the change from
    // Sunday to Monday.
    std::strftime(week, sizeof week, "%V", &broken);
    fields.iso_week = std::atoi(week);
    return fields;
}

std::string format_local(std::int64_t ms, const char* format) {
    const std::tm broken = local_tm(ms);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &broken);
    return text;
}

// 1999 gives 19 and 2000 gives 20, so the step falls on the full hundred. Years up to 0 are moved
// down by one because integer division would put 50 and -50 both into century 0.
int century_of(int year) { return year > 0 ? year / 100 : year / 100 - 1; }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A text that is a decimal number and nothing else ('.' separates).
std::optional<double> read_decimal(std::string_view text) {
    text = trimmed(text);
    // from_chars accepts neither a leading plus nor leading blanks, so both are removed first. It
    // ignores the locale, which keeps '.' the separator everywhere.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text such as "10x", and isfinite refuses "inf" and "nan",
    // which from_chars reads as numbers.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A text that is a whole decimal number within 32 bits and nothing else.
std::optional<std::int32_t> read_whole(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond 32 bits makes from_chars report an error, so it is refused, not cut.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

kvn_iotimer::kvn_iotimer(kvn_io_receivers& receivers, clocks clock)
    : kvn_iobase(receivers, "timer", kvn_io_event::source_timer), clock_(std::move(clock)) {
    const std::vector<std::string>& names = step_names();
    for (std::int32_t index = 0; index < step_count; ++index) {
        // The position in step_names is the step's index and the second key of its events. The
        // list therefore has to keep the order of the step constants and hold at least step_count
        // names.
        index_of_[names[static_cast<std::size_t>(index)]] = index;
        name_of_[index] = names[static_cast<std::size_t>(index)];
    }
    // Needs clock_, and gives daylight_ its first value, so the first pass does not take the
    // present state for a sunrise or sunset.
    reset_clock();
    // Lets the daily step come on the day of the start as well: started at 15:00 with the default
    // of 12:00, the first pass finds the time reached.
    daily_pending_ = true;
}

kvn_iotimer::~kvn_iotimer() = default;

const std::vector<std::string>& kvn_iotimer::step_names() {
    static const std::vector<std::string> names = {
        "secondly", "minutely", "hourly", "daily",      "weekly",       "monthly",        "yearly",
        "century",  "sunrise",  "sunset", "warp start", "system start", "project loaded",
    };
    return names;
}

std::vector<std::string> kvn_iotimer::event_names() const {
    std::vector<std::string> names;
    for (const auto& [name, index] : index_of_) names.push_back(name);
    return names;
}

std::string kvn_iotimer::keys_to_text(std::int32_t keyA, std::int32_t keyB) const {
    if (keyA == kvn_iomapline::no_key && keyB == kvn_iomapline::no_key) return "---";
    const auto found = name_of_.find(keyB);
    // Unknown keys show as "---", which is no step name, so text_to_keys turns it back into the
    // no-key pair.
    return found == name_of_.end() ? "---" : found->second;
}

kvn_iobase::key_pair kvn_iotimer::text_to_keys(const std::string& text) const {
    const auto found = index_of_.find(text);
    if (found == index_of_.end()) return {kvn_iomapline::no_key, kvn_iomapline::no_key};
    // Timer events use 0 as their first key; post_step posts with the same value.
    return {0, found->second};
}

int kvn_iotimer::post_step(std::int32_t step_index) {
    // The result counts for more than the post: process_events uses up a warp step only when
    // something was posted, so steps without mapping lines do not shorten a warp.
    if (!has_mapping_lines(0, step_index)) return 0;
    kvn_io_event event;
    event.mode = kvn_io_event::mode_fix;
    event.source = kvn_io_event::source_timer;
    post_event(0, step_index, event);
    return 1;
}

std::int64_t kvn_iotimer::wall_seconds_ms() const {
    const std::int64_t ms = clock_.wall_ms();
    return static_cast<std::int64_t>(seconds_of(ms)) * 1000;
}

void kvn_iotimer::reset_clock() {
    remaining_ = 0;
    warp_time_text_.clear();
    // Moving timer_time_ to the present keeps the jump back from a warped date from being posted
    // as a change of day, month or year.
    timer_time_ = warp_start_ = wall_seconds_ms();
    daylight_ = is_daylight(timer_time_);
}

void kvn_iotimer::process_events() {
    // While only warps are wanted and none runs, the whole pass is skipped, the base class's part
    // included. The callback may be empty.
    if (!is_warping() && clock_.only_warps && clock_.only_warps()) return;
    std::int64_t now = wall_seconds_ms();
    if (is_warping()) now = warped_now(now);
    const int posted = post_changes(now);
    // Must follow post_changes, which reads the old value as its "before".
    timer_time_ = now;
    // A pass uses up one step however many it posted. The decrement stands last so that it happens
    // only in this mode and only after a post.
    if (step_type_ == events_triggered && is_warping() && posted > 0 && --remaining_ <= 0) reset_clock();
    kvn_iobase::process_events();
}

std::int64_t kvn_iotimer::warped_now(std::int64_t /*now*/) {
    // Warped time is computed from the start of the warp each time and not added up per pass. At
    // speed 10, 2500 ms after the start gives warp_start_ plus 25000 ms.
    const auto elapsed = static_cast<float>(kvn_shell::engine_time_ms() - warp_stamp_);
    const double limit = remaining_ * 1000.0;
    // In the two seconds modes remaining_ holds seconds and is not counted down. With 10 seconds
    // at speed 10, the real mode ends after 10 real seconds and the simulated one after 1.
    if (step_type_ == seconds_real && elapsed > limit) remaining_ = 0;
    if (step_type_ == seconds_simulated && static_cast<float>(elapsed * warp_speed_) > limit) remaining_ = 0;
    const auto warped = static_cast<std::int64_t>(static_cast<float>(elapsed * warp_speed_));
    const std::int64_t now = warp_start_ + warped;
    warp_date_text_ = format_local(now, "%Y-%m-%d");
    warp_time_text_ = format_local(now, "%H:%M:%S");
    return now;
}

// Compares calendar fields, not durations, so a step is posted at most once per pass, even if the
// clock jumped several hours. From 23:59:59 on 31 December to midnight, the second, minute, hour,
// month and year steps are due at once.
int kvn_iotimer::post_changes(std::int64_t now) {
    const local_fields before = local_of(timer_time_);
    const local_fields after = local_of(now);
    int posted = 0;
    if (after.second != before.second) posted += post_step(secondly);
    if (after.minute != before.minute) posted += post_step(minutely);
    if (after.hour != before.hour) posted += post_step(hourly);
    // A new day only arms the daily step; it is posted when the trigger time is reached, and
    // clearing the flag keeps it to once a day.
    if (after.day != before.day) daily_pending_ = true;
    if (daily_pending_ && daily_time_reached(after.hour, after.minute)) {
        posted += post_step(daily);
        daily_pending_ = false;
    }
    if (after.iso_week != before.iso_week) posted += post_step(weekly);
    if (after.month != before.month) posted += post_step(monthly);
    if (after.year != before.year) posted += post_step(yearly);
    if (century_of(after.year) != century_of(before.year)) posted += post_step(century);
    const int day = is_daylight(now);
    if (day != daylight_) {
        posted += post_step(day == 1 ? sunrise : sunset);
        daylight_ = day;
    }
    return posted;
}

bool kvn_iotimer::daily_time_reached(int hour, int minute) const {
    // Read on every call, so a changed trigger time takes effect without a restart. A text without
    // a colon or with unreadable numbers never triggers.
    const std::string text = config_.get_string(misc_section, "timer_daily_triggertime", "12:00");
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::optional<std::int32_t> trigger_hour = read_whole(std::string_view(text).substr(0, colon));
    const std::optional<std::int32_t> trigger_minute = read_whole(std::string_view(text).substr(colon + 1));
    return trigger_hour && trigger_minute && hour >= *trigger_hour && minute >= *trigger_minute;
}

std::int64_t kvn_iotimer::date_warp_start() const {
    const auto now_s = static_cast<int>(seconds_of(clock_.wall_ms()));
    const int date = config_.get_int(warp_section, "startdate", now_s);
    // -1 stands for no date chosen and is passed on to the caller, which reports it.
    if (date == -1) return -1;
    std::tm midnight = local_tm(static_cast<std::int64_t>(date) * 1000);
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    // Lets mktime work out daylight saving for midnight itself, since the flag from local_tm
    // belongs to another time of that day.
    midnight.tm_isdst = -1;
    const std::time_t start = std::mktime(&midnight);
    const std::int64_t time_of_day =
        parse_colon_fields(wxString::FromUTF8(config_.get_string(warp_section, "starttime", "00:00:00")));
    // Starts one second early so that arriving at the chosen time counts as a change. A start at
    // 00:00:00 begins at 23:59:59 of the day before, and the new day is noticed.
    return static_cast<std::int64_t>(start) * 1000 + time_of_day - 1000;
}

void kvn_iotimer::start_time_warp() {
    // Starting while a warp runs ends it instead.
    if (remaining_ >= 1) {
        reset_clock();
        return;
    }
    step_type_ = config_.get_int(warp_section, "steptype", events_triggered);
    const int start_type = config_.get_int(warp_section, "starttimetype", 0);
    const std::string speed_text = config_.get_string(warp_section, "warpspeed", "10.0");
    const std::string count_text = config_.get_string(warp_section, "stepcount", "10");
    // Only the text up to the first space is read, so a unit may follow the number, as in "10.0
    // x".
    const std::optional<double> speed = read_decimal(speed_text.substr(0, speed_text.find(' ')));
    // A speed of 0 or below would stop or reverse the clock and divide the
    // playlist's delays by zero.
    if (!speed || *speed <= 0.0) {
        KVN_ERROR("Cannot read warp speed, try eg. 10.0");
        return;
    }
    const std::optional<std::int32_t> count = read_whole(count_text);
    if (!count) {
        KVN_ERROR("Cannot read  step count, try eg. 10");
        return;
    }
    std::int64_t start = 0;
    if (start_type == 1) {
        start = date_warp_start();
        if (start < 0) {
            KVN_ERROR("Cannot start the time warp: no start date is set, choose one in Define Time Warp");
            return;
        }
    } else {
        start = wall_seconds_ms();
    }
    warp_speed_ = *speed;
    // Set only after speed, count and start have been accepted, so a refused start leaves the wall
    // clock running.
    remaining_ = *count;
    warp_stamp_ = kvn_shell::engine_time_ms();
    timer_time_ = warp_start_ = start;
    if (start_type == 1) daily_pending_ = true;
    // The result is ignored, so this event does not use up one of the warp's steps.
    post_step(warp_start);
}

int kvn_iotimer::is_daylight(std::int64_t time_ms) const {
    const double latitude = read_decimal(config_.get_string(misc_section, "latitude", "52.5")).value_or(52.5);
    const double longitude = read_decimal(config_.get_string(misc_section, "longitude", "13.5")).value_or(13.5);
    const int offset = config_.get_int(misc_section, "suntimes_trigger_offset", 0);
    const local_fields at = local_of(time_ms);
    double rise = 0.0;
    double set = 0.0;
    const int result = sun_rise_set(at.year, at.month, at.day, longitude, latitude, -35.0 / 60.0, true, rise, set);
    // A result other than 0 settles the answer without rise and set times.
    if (result > 0) return 1;
    if (result < 0) return 0;
    // Times are compared as hours with the minutes as hundredths: 14:30 is 14.30. hour_minute
    // brings decimal hours into the same form, 6.5 becoming 6.30.
    const double t = at.hour + at.minute * 0.01;
    const auto hour_minute = [](double x) { return std::floor(x) + (x - std::floor(x)) * 0.6; };
    // The zone offset of the real present, also while the clock is warped.
    const long offset_minutes = local_of(clock_.wall_ms()).utc_offset_s * 1000 / 60000;
    const auto zone_hours = static_cast<double>(offset_minutes / 60);
    // A positive offset moves the rise earlier and the set later, so it lengthens the day at both
    // ends.
    const double o = offset / 60.0;
    const double a = hour_minute(rise) + zone_hours - o;
    const double b = hour_minute(set) + zone_hours + o;
    return ((t >= a && t <= b) || (t >= b && t <= a)) ? 1 : 0;
}
