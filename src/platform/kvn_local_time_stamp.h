// Local date-and-time texts that can be made inside a signal handler. The C
// library's local-time conversion takes locks and may read time-zone files,
// so the offset of local time from UTC is taken beforehand (refresh, in
// normal context) and added to the clock's UTC seconds when the text is made.
// A change of the offset (daylight saving) shows from the next refresh on.
//
// Threads: refresh and set_utc_offset from any thread in normal context;
// now and append from any thread, also inside a signal handler.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/signals/kvn_signal_safe_text.h"

class kvn_local_time_stamp {
public:
    // Takes the current offset of local time from UTC.
    void refresh();
    void set_utc_offset(long seconds) { utc_offset_.store(seconds, std::memory_order_relaxed); }
    long utc_offset() const { return utc_offset_.load(std::memory_order_relaxed); }

    // Seconds since 1970 (UTC) from the real-time clock.
    static std::int64_t now();

    // Appends the local time of utc_seconds as strftime's
    // "%Y-%m-%d-%H%M%S" writes it for the years 1000 to 9999 (proleptic
    // Gregorian calendar; other years get at least four digits).
    void append(kvn_signal_safe_text& text, std::int64_t utc_seconds) const;

private:
    std::atomic<long> utc_offset_{0};
};
