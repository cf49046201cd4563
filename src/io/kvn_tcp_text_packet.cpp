/*
 * Turns a line of text into an OSC bundle in the caller's buffer. The text is cut into views, the
 * first is checked as the address, and each later one is tried as one number form after another
 * until one fits, with a string as the last resort. The views point into the caller's text, so
 * that text must outlive them.
 */
#include "io/kvn_tcp_text_packet.h"

#include <osc/OscOutboundPacketStream.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr const char* tcp_text_delimiters = " \t\r\n";

// Runs of delimiters yield no empty tokens, and text of delimiters alone yields an empty list.
std::vector<std::string_view> tcp_text_tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = text.find_first_not_of(tcp_text_delimiters);
    while (at != std::string_view::npos) {
        const std::size_t end = text.find_first_of(tcp_text_delimiters, at);
        tokens.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? end : text.find_first_not_of(tcp_text_delimiters, end);
    }
    return tokens;
}

// A decimal number (digits, sign, point, exponent; no "inf" or "nan").
std::optional<double> tcp_text_double(std::string_view token) {
    if (token.empty() || token.find_first_of("0123456789") == std::string_view::npos ||
        token.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    double value = 0.0;
    // from_chars takes no leading plus sign and may stop early, so "+5" and "1e" are both refused
    // here; a value out of range such as "1e999" is refused too.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> tcp_text_int(std::string_view token) {
    std::int32_t value = 0;
    const char* begin = token.data();
    // from_chars rejects a plus sign, so it is stepped over; a lone "+" then leaves nothing to
    // parse and fails.
    if (!token.empty() && token.front() == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

// The order of the attempts decides the type: "5" is sent as a double, "5i" as a 64-bit integer,
// and "+5" also as an integer because only tcp_text_int accepts the plus. "1.5d" gives 1.5, and
// "3000000000i" exceeds int32 and stays a string.
void tcp_text_argument(osc::OutboundPacketStream& packet, std::string_view token) {
    if (const std::optional<double> number = tcp_text_double(token)) {
        packet << *number;
        return;
    }
    if (const std::size_t d = token.find('d'); d != std::string_view::npos) {
        if (const std::optional<double> number = tcp_text_double(token.substr(0, d))) {
            packet << *number;
            return;
        }
    }
    if (const std::optional<std::int32_t> whole = tcp_text_int(token)) {
        packet << static_cast<osc::int64>(*whole);
        return;
    }
    if (const std::size_t i = token.find('i'); i != std::string_view::npos) {
        if (const std::optional<std::int32_t> whole = tcp_text_int(token.substr(0, i))) {
            packet << static_cast<osc::int64>(*whole);
            return;
        }
    }
    // A view has no terminating null, so the token is copied into a string that lives until the
    // stream has taken it.
    packet << std::string(token).c_str();
}

}  // namespace

std::size_t tcp_text_packet(const std::string& text, char* buffer, std::size_t capacity, std::uint64_t time_tag) {
    const std::vector<std::string_view> tokens = tcp_text_tokens(text);
    // A first token shorter than five characters compares unequal and is refused as well.
    if (tokens.empty() || tokens.front().substr(0, 5) != "/kvn/") return 0;
    osc::OutboundPacketStream packet(buffer, capacity);
    packet << osc::BeginBundle(time_tag);
    const std::string address(tokens.front());
    packet << osc::BeginMessage(address.c_str());
    for (std::size_t i = 1; i < tokens.size(); ++i) tcp_text_argument(packet, tokens[i]);
    packet << osc::EndMessage << osc::EndBundle;
    return packet.Size();
}
