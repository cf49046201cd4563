// One request of the projector-link protocol, class 1: one line of the
// emulator's connection, up to and with its CR.
#pragma once
#include <string>
#include <string_view>

namespace lampcheck {

struct pjlink_request {
    std::string command;   // e.g. "POWR"; empty when the text did not match
    std::string argument;  // "?" (query) or decimal digits (set form)

    bool matched() const { return !command.empty(); }
};

// The request text of one line: its bytes up to the first NUL byte.
std::string_view request_text(std::string_view received);

// Matches the whole text against "%1<word chars> <? or digits>" followed by an
// optional CR and an optional LF; anything else gives an empty request.
pjlink_request parse_pjlink_request(std::string_view text);

}  // namespace lampcheck
