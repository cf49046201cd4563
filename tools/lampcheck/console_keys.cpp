/*
 * Turns single keys and typed text into values without keeping any state of its own. Every
 * function depends on its arguments alone, and input it cannot use comes back as an empty
 * optional, a none value or zero, so a caller can offer a key and keep its old value. The two
 * escape functions share one table: one tells the caller whether to collect more keys, the other
 * decodes what was collected.
 */
#include "console_keys.h"

#include <array>
#include <charconv>
#include <limits>

namespace lampcheck {
namespace {

struct escape_entry {
    std::string_view keys;
    navigation_key key;
};

constexpr std::array<escape_entry, 6> escape_table{{
    {"OH", navigation_key::home},
    {"OF", navigation_key::end},
    {"[5~", navigation_key::page_up},
    {"[6~", navigation_key::page_down},
    {"[A", navigation_key::up},
    {"[B", navigation_key::down},
}};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

navigation_key decode_escape_sequence(std::string_view after_escape)
{
    for (const auto& entry : escape_table) {
        if (after_escape == entry.keys)
            return entry.key;
    }
    return navigation_key::none;
}

bool escape_sequence_incomplete(std::string_view after_escape)
{
    for (const auto& entry : escape_table) {
        // The entry must be longer than the text, so "[5" asks for another key while a complete
        // "[A" does not.
        if (entry.keys.size() > after_escape.size() && entry.keys.starts_with(after_escape))
            return true;
    }
    return false;
}

std::optional<int32_t> power_for_key(int key)
{
    if (key == '0' || key == '`')
        return 0;
    if (key >= '1' && key <= '3')
        return key - '0';
    return std::nullopt;
}

std::optional<int32_t> input_group_for_key(int key)
{
    // Key '3' gives 31, the first input of its group; a second key '4' then leads to 34.
    if (key >= '1' && key <= '5')
        return (key - '0') * 10 + 1;
    return std::nullopt;
}

std::optional<int32_t> input_for_key(int32_t group, int key)
{
    if (key >= '1' && key <= '9')
        return group + (key - '1');
    return std::nullopt;
}

std::optional<int32_t> mute_for_key(int key)
{
    switch (key) {
    case '0':
    case '`': return 30;
    case '1': return 31;
    case '2': return 11;
    case '3': return 21;
    default: return std::nullopt;
    }
}

int32_t leading_hours(std::string_view text)
{
    int64_t hours = 0;
    for (const char c : text) {
        if (!is_digit(c))
            break;
        hours = hours * 10 + (c - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (hours > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(hours);
}

console_command parse_console_command(std::string_view text)
{
    const auto blank = text.find(' ');
    const auto word = text.substr(0, blank);
    const auto rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (word == "q" || word == "quit" || word == "exit")
        return {console_command::kind::quit, 0};
    if (word != "port")
        return {};
    int32_t port = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), port);
    // from_chars accepts a minus sign and stops at the first character it cannot use, so "-5" is
    // refused by the digit test and "80x" by the end pointer.
    const bool whole_number =
        !rest.empty() && is_digit(rest.front()) && result.ec == std::errc() && result.ptr == rest.data() + rest.size();
    if (!whole_number || port < 1 || port > 65535)
        return {};
    return {console_command::kind::port, port};
}

}  // namespace lampcheck
