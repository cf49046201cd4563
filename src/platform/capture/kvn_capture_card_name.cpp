/*
 * Turns a raw byte field into a displayable name in three passes: cut at the NUL or the limit,
 * replace bad bytes while walking the UTF-8 sequences, then trim blanks. A name with nothing left
 * comes back empty.
 */
#include "platform/capture/kvn_capture_card_name.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence at text[at], 0 when none starts
// there.
std::size_t utf8_sequence_length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the byte limit ends up here and counts as invalid.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // The bit patterns alone let these through: E0 80 80 decodes to 0, which needs one byte, and
    // ED A0 80 to the surrogate 0xD800.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string kvn_capture_card_name(const char* bytes, std::size_t max_bytes) {
    std::string raw;
    for (std::size_t i = 0; bytes && i < max_bytes && bytes[i] != '\0'; ++i) raw += bytes[i];
    std::string clean;
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t length = utf8_sequence_length(raw, at);
        const auto lead = static_cast<std::uint8_t>(raw[at]);
        if (length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
            clean += '?';
            ++at;
            continue;
        }
        clean.append(raw, at, length);
        at += length;
    }
    const std::size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}
