/*
 * Turns the bytes of one line into a command and argument pair: cut at the first NUL, then match
 * the whole rest against one grammar.
 */
#include "pjlink_request.h"

#include <regex>

namespace lampcheck {

std::string_view request_text(std::string_view received)
{
    const auto nul = received.find('\0');
    return nul == std::string_view::npos ? received : received.substr(0, nul);
}

pjlink_request parse_pjlink_request(std::string_view text)
{
    // Static, so the pattern is compiled once, at the first call.
    static const std::regex grammar(R"(%1(\w+)\ (\?|[0-9]+)\r?\n?)", std::regex::ECMAScript);
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, grammar))
        return {};
    return {match[1].str(), match[2].str()};
}

}  // namespace lampcheck
