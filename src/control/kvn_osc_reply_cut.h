// kvn_osc_reply_cut: texts of replies that could grow past one packet
// (kvn_osc_max_packet_size), cut to the room left and marked with "...".
// GUI thread or any: no state.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "control/kvn_osc_reply.h"

inline constexpr char osc_reply_cut_mark[] = "...";
inline constexpr std::size_t osc_reply_cut_mark_length = sizeof osc_reply_cut_mark - 1;

// Bytes an OSC string argument of length bytes takes: its bytes, a zero and
// padding to four.
inline std::size_t osc_reply_string_size(std::size_t length) { return (length + 4) / 4 * 4; }

// Bytes left of one packet after used bytes (0 when none).
inline std::size_t osc_reply_room_left(std::size_t used) {
    return used < kvn_osc_max_packet_size ? kvn_osc_max_packet_size - used : 0;
}

// The entries, each followed by a comma; when that does not fit budget
// bytes as an OSC string, the text ends after the last whole entry for
// which the text plus "..." fits, followed by "...".
inline std::string osc_reply_cut_list(const std::vector<std::string>& entries, std::size_t budget) {
    std::string list;
    for (const std::string& entry : entries) {
        list += entry;
        list += ',';
    }
    if (osc_reply_string_size(list.size()) <= budget) return list;
    std::string cut;
    for (const std::string& entry : entries) {
        const std::size_t longer = cut.size() + entry.size() + 1;
        if (osc_reply_string_size(longer + osc_reply_cut_mark_length) > budget) break;
        cut += entry;
        cut += ',';
    }
    return cut + osc_reply_cut_mark;
}

// text, or, when it does not fit budget bytes as an OSC string, its start
// cut at a character boundary (UTF-8) and followed by "...".
inline std::string osc_reply_cut_text(const std::string& text, std::size_t budget) {
    if (osc_reply_string_size(text.size()) <= budget) return text;
    std::size_t keep = text.size();
    while (keep > 0 && osc_reply_string_size(keep + osc_reply_cut_mark_length) > budget) --keep;
    // Never end inside a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return text.substr(0, keep) + osc_reply_cut_mark;
}
