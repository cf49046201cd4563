/*
 * Keeps the list of live receivers, runs their shared passes and turns lines of text into posted
 * events. Receivers enter and leave through add and remove, and the list holds bare pointers that
 * it never deletes. Simulated text is split at commas by simulate_events, then simulate_event
 * checks the words, finds the receiver by name and posts to it. A part that fails a check is
 * reported according to its origin and posts nothing, while the parts after it still run.
 */
#include "io/kvn_io_receivers.h"

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"

namespace {

constexpr const char* simulate_separators = " \t\r\n";

// Runs of separators count as one, so no empty words arise; text of nothing but white space gives
// an empty list.
std::vector<std::string> simulate_words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = text.find_first_not_of(simulate_separators);
    while (start != std::string::npos) {
        const std::size_t end = text.find_first_of(simulate_separators, start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(simulate_separators, end);
    }
    return words;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(simulate_separators);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(simulate_separators) - first + 1);
}

// A whole word in the current locale's number notation.
bool read_locale_number(const std::string& word, double& number) {
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would refuse a good number. The test on end refuses words such as "1x" that are a number
    // only in part.
    errno = 0;
    char* end = nullptr;
    number = std::strtod(word.c_str(), &end);
    return end != word.c_str() && *end == '\0' && errno != ERANGE;
}

bool equals_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void report_simulate_error(const std::string& text, kvn_simulate_origin origin) {
    if (origin == kvn_simulate_origin::peer) {
        report_peer_error(text);
    } else {
        KVN_ERROR(text);
    }
}

}  // namespace

kvn_io_receivers::kvn_io_receivers(kvn_io_services& services, kvn_config& config)
    : services_(services), config_(config) {}

kvn_io_receivers::~kvn_io_receivers() {
    if (!receivers_.empty()) KVN_INFO("The IO receiver list goes while receivers still live");
}

void kvn_io_receivers::add(kvn_iobase& receiver) {
    if (!maxqueue_read_) {
        // Read once, by the first receiver to enter; a later change of the setting does not alter
        // the bound of this list.
        maxqueue_ = std::max(1, config_.get(kvn_settings::io_base_maxqueue));
        maxqueue_read_ = true;
    }
    receivers_.push_back(&receiver);
    // Announced after the push, so the services already find the receiver in the list.
    services_.receiver_entered(receiver);
}

void kvn_io_receivers::remove(kvn_iobase& receiver) {
    const auto gone = std::remove(receivers_.begin(), receivers_.end(), &receiver);
    // A receiver that is not in the list gets no leaving notice, so a second remove does nothing.
    if (gone == receivers_.end()) return;
    receivers_.erase(gone, receivers_.end());
    services_.receiver_leaving(receiver);
}

kvn_iobase* kvn_io_receivers::find(const std::string& name) const {
    for (kvn_iobase* receiver : receivers_)
        if (equals_ignoring_case(receiver->name(), name)) return receiver;
    return nullptr;
}

void kvn_io_receivers::process_all_receivers() {
    // The loop walks the live vector: a receiver that enters or leaves during process_events would
    // invalidate the iteration. The same holds for the reload below.
    for (kvn_iobase* receiver : receivers_) receiver->process_events();
}

void kvn_io_receivers::reload_all_mapping_lines() {
    for (kvn_iobase* receiver : receivers_) receiver->load_mapping_lines();
}

void kvn_io_receivers::simulate_events(const std::string& text, kvn_simulate_origin origin) {
    std::size_t start = 0;
    // "a,b," simulates a and b, and the empty rest is passed over. An empty part before a comma,
    // as in ",a", is still simulated and reported as an error, and so is a wholly empty text.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // An empty part after the last comma does not count.
            if (start < text.size() || start == 0) simulate_event(trimmed(text.substr(start)), origin);
            break;
        }
        simulate_event(trimmed(text.substr(start, comma - start)), origin);
        start = comma + 1;
    }
}

void kvn_io_receivers::simulate_event(const std::string& text, kvn_simulate_origin origin) {
    const std::vector<std::string> words = simulate_words(text);
    if (words.size() < 2) return report_simulate_error("simulate event: not enough arguments", origin);
    // Without a third word the value stays 0.
    double number = 0.0;
    if (words.size() > 2 && !read_locale_number(words[2], number))
        return report_simulate_error("simulate event: cannot read value", origin);
    kvn_io_event event;
    // The default mode; a fourth word other than the two below leaves it as it is, without an
    // error.
    event.mode = kvn_io_event::mode_fix;
    if (words.size() > 3) {
        if (equals_ignoring_case(words[3], "Increment")) event.mode = kvn_io_event::mode_increment;
        if (equals_ignoring_case(words[3], "Decrement")) event.mode = kvn_io_event::mode_decrement;
    }
    kvn_iobase* receiver = find(words[0]);
    if (!receiver) return report_simulate_error("simulate event: cannot read receiver " + words[0], origin);
    const kvn_iobase::key_pair keys = receiver->text_to_keys(words[1]);
    if (keys.first == kvn_iomapline::no_key || keys.second == kvn_iomapline::no_key)
        return report_simulate_error("simulate event: cannot read event, copy/paste from I/O panel", origin);
    event.value = static_cast<float>(number);
    event.raw_value = event.value;
    // The event bears the receiver's own source, whereas a click on the map bears source_map_keys.
    event.source = receiver->source();
    receiver->post_event(keys.first, keys.second, event, origin == kvn_simulate_origin::program);
}
