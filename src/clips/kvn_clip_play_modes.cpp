/*
 * Keeps the translated mode names in one table, filled on first use and refilled by rebuild().
 * Conversions from a Mode value share one clamp, then round for the clock or truncate for the
 * name, so the two can differ: 0.1 gives 0.7, which is clock index 1 but name index 0. The way
 * back searches the table for the text and scales its index.
 */
#include "clips/kvn_clip_play_modes.h"

#include <algorithm>
#include <cmath>

#include "foundation/report/kvn_translation.h"

namespace {

std::vector<wxString>& play_mode_table() {
    static std::vector<wxString> table;
    return table;
}

float clamp_mode_value(float value) {
    if (!(value > 0.0f)) return 0.0f;  // NaN too
    return std::min(value, 1.0f);
}

}  // namespace

namespace kvn_clip_play_modes {

void rebuild() {
    static const char* const untranslated[count] = {"stop",   "loop",   "oneshot",   "bounce",
                                                    "jitter", "random", "stop###end"};
    auto& table = play_mode_table();
    // Refilled in place: references from names() stay good, but those name_of() gave to single
    // entries do not.
    table.clear();
    for (const char* name : untranslated) table.push_back(translate(name));
}

const std::vector<wxString>& names() {
    if (play_mode_table().empty()) rebuild();
    return play_mode_table();
}

int clock_index(float value) {
    return static_cast<int>(std::lround(static_cast<double>(count) * clamp_mode_value(value)));
}

int name_index(float value) {
    const int index = static_cast<int>(static_cast<double>(count) * clamp_mode_value(value));
    return std::min(index, count - 1);
}

// As a float, 1/7 lies slightly above the exact fraction, so value_of(1) times 7 truncates back to
// 1 and not to 0.
float value_of(int index) { return std::min(static_cast<float>(index) * (1.0f / count), 1.0f); }

const wxString& name_of(float value) { return names()[static_cast<std::size_t>(name_index(value))]; }

}  // namespace kvn_clip_play_modes

// The whole text is compared, "###" part included. An unknown name gives 0, the same value as the
// first entry.
float play_mode_to_value(const wxString& name) {
    const auto& table = kvn_clip_play_modes::names();
    const auto found = std::find(table.begin(), table.end(), name);
    if (found == table.end()) return 0.0f;
    return kvn_clip_play_modes::value_of(static_cast<int>(found - table.begin()));
}
