// kvn_preload_property_snapshot: writes a preload's properties into an XML
// element and reads them back, all of them or the selected part. The element
// always receives "Clip", "Layer", "Media", "Audio" and "Placement", in that
// order; properties that were not selected are absent, so loading a partial
// snapshot changes only what it holds. The snapshot never carries tags or
// the keystone target; the stored display name becomes the title only when
// the stored media reference is missing.
//
// The preload clip's collect_property_groups, store_properties_xml and
// load_properties_xml are these.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "preload/kvn_preload_property_groups.h"

class TiXmlElement;
class kvn_preloadclip;
class kvn_widget;

class kvn_preload_property_snapshot {
public:
    // The child names of the clip that are never copied.
    static const std::vector<wxString>& excluded_clip_properties();
    // The preload's copyable clip properties: built once, from the first
    // preload asked, for the whole process.
    static const std::vector<wxString>& copyable_clip_properties(const kvn_widget& preload);

    // Appends the five groups, every entry selected.
    static void collect(kvn_preloadclip& preload, kvn_preload_property_groups& list);
    // Appends the five group elements to parent. A selected clip property
    // without a child of that name throws std::runtime_error "Null pointer".
    static void store(kvn_preloadclip& preload, TiXmlElement& parent, const kvn_preload_property_groups& list);
    // Applies what parent holds; time is the engine time in whole
    // milliseconds. A clip property without a child of that name throws
    // std::runtime_error "Null pointer".
    static void load(kvn_preloadclip& preload, const TiXmlElement& parent, std::int32_t time);
};
