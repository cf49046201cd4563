/*
 * Turns the filter text into two pattern lists, then tests addresses against them by plain
 * substring search. Setting the text rebuilds both lists from nothing, and testing only reads
 * them.
 */
#include "net/osc/kvn_osc_send_filter.h"

#include <algorithm>
#include <sstream>

namespace {

// Nothing follows a final separator: "+," gives one field, and an empty text gives none.
std::vector<std::string> send_filter_split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

bool send_filter_contains_any(const std::string& address, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return address.find(pattern) != std::string::npos; });
}

}  // namespace

void kvn_osc_send_filter::set_text(const std::string& text) {
    text_ = text;
    includes_.clear();
    excludes_.clear();
    for (const std::string& line : send_filter_split(text, '\n')) {
        const std::vector<std::string> fields = send_filter_split(line, ',');
        if (fields.size() < 2 || fields[0].empty()) continue;
        std::string pattern = fields[1];
        // "/a*b" becomes "/ab", so a star inside a pattern does not stand for other characters.
        pattern.erase(std::remove(pattern.begin(), pattern.end(), '*'), pattern.end());
        if (pattern.empty()) continue;
        if (fields[0] == "+") includes_.push_back(pattern);
        if (fields[0] == "-") excludes_.push_back(pattern);
    }
}

bool kvn_osc_send_filter::passes(const std::string& address) const {
    // With the rules "+,fader" and "-,master", /fader/1 passes, while /fader/master and /knob/1 do
    // not.
    return (includes_.empty() || send_filter_contains_any(address, includes_)) &&
           !send_filter_contains_any(address, excludes_);
}
