// kvn_preload_property_groups: the five named groups of a preload's
// properties ("Translations", "Playback", "Media", "Audio", "Placement"),
// each entry with a flag saying whether a snapshot takes it. Filled by
// kvn_preload_property_snapshot::collect, read by its store.
//
// GUI thread only.
#pragma once
#include <vector>

#include <wx/string.h>

class kvn_preload_property_groups {
public:
    struct entry {
        wxString name;  // untranslated property name
        bool selected = true;
    };
    struct group {
        wxString name;  // translated group name
        std::vector<entry> entries;
    };

    // Group positions in the list.
    static constexpr std::size_t translations = 0;
    static constexpr std::size_t playback = 1;
    static constexpr std::size_t media = 2;
    static constexpr std::size_t audio = 3;
    static constexpr std::size_t placement = 4;

    bool empty() const { return groups.empty(); }
    void select_all(bool selected = true) {
        for (group& g : groups)
            for (entry& e : g.entries) e.selected = selected;
    }
    // True when the group at position holds the entry and it is selected;
    // false for a missing group or entry.
    bool is_selected(std::size_t position, const wxString& name) const {
        if (position >= groups.size()) return false;
        for (const entry& e : groups[position].entries)
            if (e.name == name) return e.selected;
        return false;
    }

    std::vector<group> groups;
};
