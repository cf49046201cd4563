/*
 * Keeps the time code texts that pass from the receiver to the per-frame update. Each method
 * copies or replaces them under one lock, so take_feed hands out a matching pair of current and
 * start. Acceptance is decided by comparing the texts themselves.
 */
#include "playlist/kvn_playlist_timecode.h"

#include <regex>

namespace {
const std::regex& timecode_pattern() {
    static const std::regex pattern("[0-9][0-9]:[0-5][0-9]:[0-5][0-9]:[0-3][0-9]", std::regex::extended);
    return pattern;
}

// Negative: the incoming text does not feed; otherwise it does.
int compare_incoming(const std::string& incoming, const std::string& current) {
    if (!kvn_playlist_timecode::is_valid(incoming)) return -1;
    if (!kvn_playlist_timecode::is_valid(current)) return 1;
    // Fields of fixed width with leading zeros sort as text in time order: "00:59:59:24" comes
    // before "01:00:00:00".
    return incoming.compare(current);
}
}  // namespace

bool kvn_playlist_timecode::is_valid(const std::string& text) { return std::regex_search(text, timecode_pattern()); }

void kvn_playlist_timecode::set_incoming(const std::string& text) {
    const std::lock_guard<std::mutex> hold(timecode_lock);
    incoming_timecode = text;
}

void kvn_playlist_timecode::reset(const std::string& text) {
    go_to_start_requested.store(true);
    const std::lock_guard<std::mutex> hold(timecode_lock);
    incoming_timecode = placeholder;
    // With no valid current time code, the next valid incoming one is accepted even if it is
    // earlier than the last.
    current_timecode = placeholder;
    start_timecode = text;
}

std::string kvn_playlist_timecode::incoming() const {
    const std::lock_guard<std::mutex> hold(timecode_lock);
    return incoming_timecode;
}

kvn_playlist_timecode::feed kvn_playlist_timecode::take_feed() {
    const std::lock_guard<std::mutex> hold(timecode_lock);
    feed taken;
    if (compare_incoming(incoming_timecode, current_timecode) >= 0) {
        current_timecode = incoming_timecode;
        taken.fed = true;
    }
    taken.current = current_timecode;
    taken.start = start_timecode;
    return taken;
}
