// kvn_playlist_timecode: the time code the playlist follows. The MIDI
// receiver hands in every running time code (set_incoming) and a located
// time (reset, from a full-frame message); the playlist's per-frame update
// takes the time code to feed to its grids (take_feed) and the Go to Start
// a reset asked for (take_go_to_start_request).
//
// Three texts are kept: the incoming one, the current one (the last one the
// update accepted) and the start one (timecode cues before it do not fire).
// All start as the placeholder "XX:XX:XX:XX", which is no valid time code.
//
// Threads: set_incoming and reset come from the MIDI receive thread (or
// the GUI thread for time code sent over OSC); everything else from the GUI
// thread. The texts are read and written under one lock; the Go to Start
// request is an atomic flag.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

class kvn_playlist_timecode {
public:
    static constexpr const char* placeholder = "XX:XX:XX:XX";

    // What the update hands to the grids: fed is true when the incoming
    // time code was accepted as current; current and start are copies
    // taken under the lock.
    struct feed {
        bool fed = false;
        std::string current;
        std::string start;
    };

    // True when a time code "hh:mm:ss:ff" (minutes and seconds below 60,
    // frames below 40) stands anywhere in the text.
    static bool is_valid(const std::string& text);

    // Any thread.
    void set_incoming(const std::string& text);
    // Any thread: all three texts become the placeholder, then the start
    // text becomes text, and the next update goes to the start.
    void reset(const std::string& text);
    std::string incoming() const;

    // GUI thread: accepts the incoming time code as current unless it is no
    // time code or runs backwards (the same one feeds again).
    feed take_feed();
    // GUI thread: true once per requested Go to Start.
    bool take_go_to_start_request() { return go_to_start_requested.exchange(false); }
    void request_go_to_start() { go_to_start_requested.store(true); }

private:
    mutable std::mutex timecode_lock;
    std::string incoming_timecode = placeholder;
    std::string current_timecode = placeholder;
    std::string start_timecode = placeholder;
    std::atomic<bool> go_to_start_requested{false};
};
