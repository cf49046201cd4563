/*
 * Writes a local date and time with integer arithmetic alone: append adds the stored offset,
 * splits the sum into a day number and a second of the day, and civil_from_days turns the day into
 * a date. Until refresh or set_utc_offset has run, the offset is 0 and the text shows UTC.
 */
#include "platform/kvn_local_time_stamp.h"

#include <ctime>

namespace {

struct civil_date {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// The Gregorian date of a day number counted from 1970-01-01, by whole
// 400-year eras of 146097 days (arithmetic only).
civil_date civil_from_days(std::int64_t days) {
    // Years start in March here, so a leap day falls at the end of its year. Day 0 becomes 719468:
    // era 4, year of era 369, day of year 306, shifted month 10, which is 1 January 1970.
    days += 719468;  // counted from 0000-03-01 instead
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;  // 0 = March
    civil_date date;
    date.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    date.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    // January and February belong to the March-based year before, hence the added 1.
    date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

// Floor division for negative times (before 1970).
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Second -1 gives day -1, leaving second 86399 of that day.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

void kvn_local_time_stamp::refresh() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // When the conversion fails, the earlier offset stays.
    if (localtime_r(&t, &local)) set_utc_offset(local.tm_gmtoff);
}

std::int64_t kvn_local_time_stamp::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

void kvn_local_time_stamp::append(kvn_signal_safe_text& text, std::int64_t utc_seconds) const {
    const std::int64_t local = utc_seconds + utc_offset();
    const std::int64_t days = floor_div(local, 86400);
    const std::int64_t second_of_day = local - days * 86400;
    const civil_date date = civil_from_days(days);
    text.append_decimal(static_cast<long>(date.year), 4).append("-");
    text.append_decimal(date.month, 2).append("-");
    text.append_decimal(date.day, 2).append("-");
    text.append_decimal(static_cast<long>(second_of_day / 3600), 2);
    text.append_decimal(static_cast<long>(second_of_day / 60 % 60), 2);
    text.append_decimal(static_cast<long>(second_of_day % 60), 2);
}
