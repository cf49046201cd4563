/*
 * Turns the clip positions that arrive with the master's time signals into one position per frame.
 * receive() appends to a short queue per clip address, and position() takes an entry off and adds
 * a lead for the time spent queued. position() is therefore not a plain read: a second call in the
 * same frame can move the clip on.
 */
#include "net/osc/kvn_osc_clip_sync.h"

#include <algorithm>
#include <cctype>

namespace {

// Reads a whole number from 1 on at text[at...], up to the next '/' or the
// end; false for anything else.
bool read_clip_address_index(const std::string& text, std::size_t& at) {
    // at moves past the digits even when the result is false, so a caller must stop at the first
    // failure. Nine digits fit an int, and refusing a leading zero keeps 07 and 7 from naming the
    // same clip twice.
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t length = at - start;
    return length > 0 && length <= 9 && text[start] != '0';
}

bool read_clip_address_word(const std::string& text, std::size_t& at, const char* word) {
    const std::string expected(word);
    // at never exceeds the text's size here, which compare() needs to avoid throwing.
    if (text.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
}

}  // namespace

bool kvn_osc_clip_sync::is_clip_position_address(const std::string& address) {
    std::size_t at = 0;
    return read_clip_address_word(address, at, "/kvn/track/") && read_clip_address_index(address, at) &&
           read_clip_address_word(address, at, "/layer/") && read_clip_address_index(address, at) &&
           read_clip_address_word(address, at, "/clip/position") && at == address.size();
}

std::size_t kvn_osc_clip_sync::receive(const std::vector<report>& reports, std::size_t max_records) {
    std::lock_guard guard(lock_);
    std::size_t taken = 0;
    for (const report& item : reports) {
        if (!is_clip_position_address(item.address)) continue;
        auto found = records_.find(item.address);
        if (found == records_.end()) {
            // A full table turns away new addresses only; clips with a record are still updated.
            if (records_.size() >= max_records) continue;
            found = records_.emplace(item.address, record{}).first;
        }
        record& made = found->second;
        made.positions.push_back(item.position);
        while (made.positions.size() > max_queued_positions) made.positions.pop_front();
        made.speed = item.speed;
        made.step = item.step;
        ++taken;
    }
    return taken;
}

double kvn_osc_clip_sync::position(const std::string& address) {
    std::lock_guard guard(lock_);
    const auto found = records_.find(address);
    if (found == records_.end() || found->second.positions.empty()) return no_position;
    record& made = found->second;
    // With 0.500, 0.501 and 0.502 queued, speed 1 and step 0.001, longest_queue becomes 3, 0.500
    // is dropped and the result is 0.001 * 1 * 3 + 0.501 = 0.504. longest_queue never shrinks
    // while the record lives, so the lead does not jump when the queue runs short.
    made.longest_queue = std::min<std::uint64_t>(std::max<std::uint64_t>(made.longest_queue, made.positions.size()),
                                                 max_queued_positions);
    if (made.positions.size() > 1) made.positions.pop_front();
    return made.step * made.speed * static_cast<double>(made.longest_queue) + made.positions.front();
}

void kvn_osc_clip_sync::remove(const std::string& address) {
    std::lock_guard guard(lock_);
    records_.erase(address);
}

void kvn_osc_clip_sync::clear() {
    std::lock_guard guard(lock_);
    records_.clear();
}

std::size_t kvn_osc_clip_sync::size() const {
    std::lock_guard guard(lock_);
    return records_.size();
}

std::size_t kvn_osc_clip_sync::queued(const std::string& address) const {
    std::lock_guard guard(lock_);
    const auto found = records_.find(address);
    return found == records_.end() ? 0 : found->second.positions.size();
}
