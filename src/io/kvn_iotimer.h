// kvn_iotimer: the receiver whose events come from the calendar clock. Once
// per frame it compares the local time with the time of its previous tick
// and posts, keys (0, step), one event for each field that changed: second,
// minute, hour, the daily trigger time ("/windows/misc/"
// "timer_daily_triggertime", "HH:MM"), ISO week, month, year, century, and
// sunrise or sunset when the daylight test changes its answer. It also posts
// "warp start", "system start" and "project loaded" when told. Steps without
// mapping lines post nothing.
//
// The time warp runs the timer's clock faster than real time (settings
// under "/io/dialog_timewarp"), from now or from a chosen date and time, for
// a number of posting ticks, of real seconds or of simulated seconds. While
// it runs the playlist reads the warped time and divides its delays by the
// warp speed.
//
// Local time is the C library's (the zone from TZ). The wall clock and the
// "Do only warps" switch come from the owner; the engine time is the
// shell's.
//
// Threads: GUI thread (posting goes through the base's locked queues).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/kvn_iobase.h"

class kvn_iotimer : public kvn_iobase {
public:
    enum step : std::int32_t {
        secondly = 0,
        minutely,
        hourly,
        daily,
        weekly,
        monthly,
        yearly,
        century,
        sunrise,
        sunset,
        warp_start,
        system_start,
        project_loaded,
    };
    static constexpr std::int32_t step_count = 13;
    // How a warp spends its count.
    static constexpr std::int32_t events_triggered = 0;
    static constexpr std::int32_t seconds_real = 1;
    static constexpr std::int32_t seconds_simulated = 2;

    struct clocks {
        // The wall clock, milliseconds since 1970-01-01 00:00 UTC.
        std::function<std::int64_t()> wall_ms;
        // Whether the menu's "Do only warps" is checked.
        std::function<bool()> only_warps;
    };

    kvn_iotimer(kvn_io_receivers& receivers, clocks clock);
    ~kvn_iotimer() override;

    // The step names in index order.
    static const std::vector<std::string>& step_names();

    void process_events() override;
    std::vector<std::string> event_names() const override;
    std::string get_name() const override { return "Timer"; }
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override;
    key_pair text_to_keys(const std::string& text) const override;

    // Posts the step's event when it has mapping lines; 1 when posted.
    int post_step(std::int32_t step_index);
    void post_system_start() { post_step(system_start); }
    void post_project_loaded() { post_step(project_loaded); }
    // Ctrl+T: stops a running warp, else starts one from the settings.
    void start_time_warp();
    void stop_time_warp() { reset_clock(); }
    // Ends any warp; the timer's time becomes the wall clock's.
    void reset_clock();

    bool is_warping() const { return remaining_ > 0; }
    // The timer's local date and time, milliseconds since 1970 UTC.
    std::int64_t get_time() const { return timer_time_; }
    double get_warp_speed() const { return is_warping() ? warp_speed_ : 1.0; }
    std::string get_warp_date_text() const { return warp_date_text_; }
    std::string get_warp_time_text() const { return warp_time_text_; }

    // 1 when the sun counts as up at that moment (local time), else 0.
    int is_daylight(std::int64_t time_ms) const;

private:
    std::int64_t wall_seconds_ms() const;
    // Advances a running warp; the time the tick compares with.
    std::int64_t warped_now(std::int64_t now);
    // Posts the steps whose fields differ between the last tick and now;
    // the number posted.
    int post_changes(std::int64_t now);
    bool daily_time_reached(int hour, int minute) const;
    // The start of a Date warp, or -1 when the stored date is left open.
    std::int64_t date_warp_start() const;

    clocks clock_;
    std::map<std::string, std::int32_t> index_of_;
    std::map<std::int32_t, std::string> name_of_;

    std::int64_t timer_time_ = 0;
    std::int64_t warp_start_ = 0;
    std::int64_t warp_stamp_ = 0;
    double warp_speed_ = 1.0;
    std::int32_t remaining_ = 0;
    std::int32_t step_type_ = events_triggered;
    int daylight_ = 0;
    bool daily_pending_ = true;
    std::string warp_date_text_;
    std::string warp_time_text_;
};
