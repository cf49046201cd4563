// kvn_preload_properties_clipboard: the properties clipboard of the preloads
// canvas. "Copy" takes every property of a preload, "Copy Partial" the ones
// ticked in its list of property groups; the two flags say which Paste item
// the last copy allows ("Paste" after a whole copy, "Paste Partial" after a
// copy of some properties). The groups are filled once, from the first
// preload asked, and keep their ticks between copies.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <tinyxml.h>

#include "preload/kvn_preload_property_groups.h"

class kvn_preloadclip;

class kvn_preload_properties_clipboard {
public:
    kvn_preload_properties_clipboard();

    kvn_preload_property_groups& groups() { return property_groups; }
    const TiXmlElement& element() const { return clipboard_element; }
    bool is_all_selected() const { return all_selected; }
    bool is_none_selected() const { return none_selected; }
    // "Paste" and "Paste Partial" are enabled.
    bool can_paste() const { return all_selected; }
    bool can_paste_partial() const { return !all_selected && !none_selected; }

    // Fills the groups from the preload unless they are filled.
    void fill_groups(kvn_preloadclip& preload);
    void select_all(bool selected);
    // all_selected: every entry is ticked; none_selected: none is. Groups
    // without entries do not count; with no entry at all both are true.
    void refresh_selection_flags();
    // "Copy": ticks everything, then copies.
    void copy_all(kvn_preloadclip& preload);
    // Refreshes the flags, empties the element and stores the preload's
    // ticked properties into it.
    void copy_selected(kvn_preloadclip& preload);
    // Loads the preload from the element; time is the engine time in whole
    // milliseconds.
    void paste_into(kvn_preloadclip& preload, std::int32_t time) const;

    // The partial list inside the "Copy Partial" sub-menu: a tick and a
    // sub-menu per group, then the toggle of every group. True when a
    // group's own "Copy Partial" was chosen.
    bool draw_copy_partial_list();
    // The toggle below the groups: a group whose entries were all ticked is
    // cleared, any other group is ticked.
    void toggle_groups();

private:
    TiXmlElement clipboard_element{"temp_xml_for_preload_proprtis_copy_paste"};
    kvn_preload_property_groups property_groups;
    bool all_selected = false;
    bool none_selected = true;
};
