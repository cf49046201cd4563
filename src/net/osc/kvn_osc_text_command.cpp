/*
 * Turns one line of text into an OSC packet in the caller's buffer. The line is cut into tokens,
 * the first becomes the message address, and each later one is written as a float or a string,
 * depending on whether it parses as a number.
 */
#include "net/osc/kvn_osc_text_command.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include <osc/OscOutboundPacketStream.h>

#include "net/osc/kvn_osc_packet_buffers.h"

namespace {

std::vector<std::string> text_command_tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::size_t pos = text.find_first_not_of(" \t\r\n");
    while (pos != std::string::npos) {
        const std::size_t end = text.find_first_of(" \t\r\n", pos);
        tokens.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? end : text.find_first_not_of(" \t\r\n", end);
    }
    return tokens;
}

std::optional<double> text_command_number(const std::string& token) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    // The whole token must be consumed: "1.5" is a number, while "1.5x" stays a string.
    if (end != token.c_str() + token.size()) return std::nullopt;
    return value;
}

}  // namespace

std::size_t build_osc_text_command(const std::string& text, bool translate_int, char* buffer, std::size_t capacity) {
    const std::vector<std::string> tokens = text_command_tokens(text);
    const std::string address = tokens.empty() ? std::string() : tokens.front();
    // With translate_int on, "/dim 65535" sends 1.0, while "/dim/set 65535" sends 65535 unchanged.
    const bool scale = translate_int && address.find("set") == std::string::npos;

    osc::OutboundPacketStream stream(buffer, capacity);
    stream << osc::BeginBundle(static_cast<osc::uint64>(kvn_frame_clock_ms())) << osc::BeginMessage(address.c_str());
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (const auto number = text_command_number(tokens[i]))
            stream << static_cast<float>(scale ? *number / 65535.0 : *number);
        else
            stream << tokens[i].c_str();
    }
    stream << osc::EndMessage << osc::EndBundle;
    return stream.Size();
}
