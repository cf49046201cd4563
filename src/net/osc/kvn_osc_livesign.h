// kvn_osc_livesign: tells a controller once a second that the program runs.
// The first call only starts the second; every call a second or more after
// the last sign sends one: on the serial line "/kvn/reply <clock>" (when
// /osc/rs232/ receive_osc_rs232_send_reply is on and a line is open), and
// on the reply destination the bundle "/kvn/reply" "livesign" followed by
// seven 64-bit integers: frame clock, frame counter, media memory counter
// (low 32 bits), average CPU usage, processor count, render width and height
// (when /osc/ sendingreply and /osc/sendingreply/ sendlivesign are on).
//
// Threads: GUI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class kvn_config;
class kvn_osc_sender;
class kvn_osc_targets;

class kvn_osc_livesign {
public:
    // targets: the media memory counter and the render size; now_ns: a
    // steady clock in nanoseconds (tests pass their own).
    kvn_osc_livesign(kvn_osc_sender& sender, kvn_osc_targets& targets, kvn_config& config,
                     std::function<std::int64_t()> now_ns = {});

    // serial_write: writes text to the open serial line; empty without one.
    void send_livesign(const std::function<void(const std::string&)>& serial_write);

private:
    void send_bundle();

    kvn_osc_sender& sender_;
    kvn_osc_targets& targets_;
    kvn_config& config_;
    std::function<std::int64_t()> now_ns_;
    std::optional<std::int64_t> last_ns_;
};
