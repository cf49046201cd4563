/*
 * Keeps one pointer per show part, indexed by the enum value, without owning the objects. A value
 * outside the slots makes at() throw std::out_of_range.
 */
#include "showfile/kvn_show_parts.h"

void kvn_show_parts::install(kvn_show_part part, kvn_filesaveable* object) {
    slots_.at(static_cast<std::size_t>(part)) = object;
}

void kvn_show_parts::remove(kvn_show_part part, const kvn_filesaveable* object) {
    kvn_filesaveable*& slot = slots_.at(static_cast<std::size_t>(part));
    // When a successor was installed first, the slot no longer matches and the successor stays.
    if (slot == object) slot = nullptr;
}

kvn_filesaveable* kvn_show_parts::get(kvn_show_part part) const { return slots_.at(static_cast<std::size_t>(part)); }

std::vector<kvn_filesaveable*> kvn_show_parts::all() const { return {slots_.begin(), slots_.end()}; }

const char* kvn_show_part_name(kvn_show_part part) {
    // In the order of the enum, whose values are the indexes.
    static constexpr const char* names[kvn_show_part_count] = {
        "Set",           "Preload bank",      "Playlist",     "Keystone",       "Audio analyzer", "DMX mappings",
        "MIDI mappings", "Keyboard mappings", "Wii mappings", "Timer mappings", "TUIO mappings",
    };
    const int index = static_cast<int>(part);
    return index >= 0 && index < kvn_show_part_count ? names[index] : "Show part";
}
