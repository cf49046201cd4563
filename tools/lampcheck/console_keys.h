// The console's key rules that need no screen: escape sequences, the keys of
// the power, input and mute entries, and the typed commands.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace lampcheck {

enum class navigation_key { none, home, end, page_up, page_down, up, down };

// The keys that followed ESC: "OH" Home, "OF" End, "[5~" Page Up, "[6~" Page
// Down, "[A" Up, "[B" Down; anything else is none.
navigation_key decode_escape_sequence(std::string_view after_escape);
// True while more keys could still complete a known sequence.
bool escape_sequence_incomplete(std::string_view after_escape);

// Power entry: 0 (or `) off, 1 on, 2 cooling, 3 warming.
std::optional<int32_t> power_for_key(int key);
// Input entry: group key 1-5 (RGB, video, digital, storage, network).
std::optional<int32_t> input_group_for_key(int key);
// Input entry's second key 1-9 picks the group's input: group + (key - 1).
std::optional<int32_t> input_for_key(int32_t group, int key);
// Mute entry: 0 (or `) unmuted, 1 audio and video, 2 video, 3 audio.
std::optional<int32_t> mute_for_key(int key);

// The leading decimal number of the lamp hours entry (0 when there is none),
// held at the largest 32-bit value.
int32_t leading_hours(std::string_view text);

struct console_command {
    enum class kind { none, port, quit };
    kind what = kind::none;
    int32_t port = 0;
};

// The command entry's text: "port <1..65535>", "q", "quit" or "exit";
// anything else (a port that is no such number too) is none.
console_command parse_console_command(std::string_view text);

}  // namespace lampcheck
