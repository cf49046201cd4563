// What the MIDI receiver hands to the program, recorded (any thread), and
// the start-up flag cleared for a test's duration.
#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/kvn_midi_targets.h"
#include "startup/kvn_startup_flag.h"

namespace kvn_midi_test {

class recording_targets : public kvn_midi_targets {
public:
    void set_incoming_timecode(const std::string& text) override { add(incoming, text); }
    void reset_timecode(const std::string& text) override { add(resets, text); }
    bool set_engine_time(int ms) override {
        add(engine, "set " + std::to_string(ms));
        return has_canvas;
    }
    bool shift_engine_time(int ms) override {
        add(engine, "shift " + std::to_string(ms));
        return has_canvas;
    }
    void on_midi_clock(std::int32_t timestamp_ms) override { add(clock, std::to_string(timestamp_ms)); }

    std::vector<std::string> take(const std::vector<std::string>& list) {
        std::lock_guard guard(lock);
        return list;
    }

    std::mutex lock;
    bool has_canvas = true;
    std::vector<std::string> incoming;
    std::vector<std::string> resets;
    std::vector<std::string> engine;
    std::vector<std::string> clock;

private:
    void add(std::vector<std::string>& list, const std::string& text) {
        std::lock_guard guard(lock);
        list.push_back(text);
    }
};

// Start-up over for the scope; set again afterwards when it was set.
class startup_ended {
public:
    startup_ended() : was_starting_(is_starting_up()) { end_startup(); }
    ~startup_ended() {
        if (was_starting_) restart_startup();
    }
    startup_ended(const startup_ended&) = delete;
    startup_ended& operator=(const startup_ended&) = delete;

private:
    bool was_starting_;
};

// Waits up to five seconds for done.
inline bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kvn_midi_test
