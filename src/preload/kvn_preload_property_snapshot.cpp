/*
 * Turns the ticked properties of a preload into XML and applies such XML to a preload again.
 * collect builds the lists of names that store consults, and store gives each part its own group
 * element below the parent. load visits the parts in the same order and skips a part whose element
 * is absent. Clip properties are stored under a cleaned form of their names, so storing and
 * loading both depend on the same naming function.
 */
#include "preload/kvn_preload_property_snapshot.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "clips/layers/kvn_layer.h"
#include "foundation/report/kvn_translation.h"
#include "preload/kvn_preloadclip.h"

namespace {

// Appends a new element named name to parent and answers it.
TiXmlElement& snapshot_append(TiXmlElement& parent, const char* name) {
    // LinkEndChild takes over ownership, so the returned reference is good only while parent keeps
    // the child.
    auto element = std::make_unique<TiXmlElement>(name);
    TiXmlElement* raw = element.get();
    parent.LinkEndChild(element.release());
    return *raw;
}

std::vector<kvn_preload_property_groups::entry> snapshot_entries(const std::vector<wxString>& names) {
    std::vector<kvn_preload_property_groups::entry> entries;
    entries.reserve(names.size());
    for (const wxString& name : names) entries.push_back({name, true});
    return entries;
}

// The layer that last received the preload, else its own layer settings.
kvn_layer& snapshot_current_layer(kvn_preloadclip& preload) {
    // Used by collect just to list the names of layer properties; their values are stored from and
    // loaded into own_layer_settings.
    const kvn_wptr<kvn_layer> held = preload.get_held_layer();
    if (held) return *held;
    return preload.own_layer_settings();
}

// A child name as an XML element name: characters other than letters,
// digits, "_", "-" and "." become "_", and a name that does not start with a
// letter or "_" gets a leading "_" (names such as "Place this Preload on
// Layer .." would make the document unreadable as text).
std::string snapshot_element_name(const wxString& name) {
    // Works on UTF-8 bytes, so a character of two bytes becomes two underscores. "a b" gives
    // "a_b", "3D" gives "_3D" and an empty name gives "_".
    std::string element = name.utf8_string();
    for (char& c : element) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!plain) c = '_';
    }
    if (element.empty() ||
        !((element[0] >= 'a' && element[0] <= 'z') || (element[0] >= 'A' && element[0] <= 'Z') || element[0] == '_'))
        element.insert(element.begin(), '_');
    return element;
}

// The child whose element name is element (its own name first).
kvn_wptr<kvn_widget> snapshot_child_named(kvn_preloadclip& preload, const std::string& element) {
    // Cleaning a name cannot be undone, so when no child has exactly this name, each child's name
    // is cleaned in turn and the first that matches is taken.
    if (const kvn_wptr<kvn_widget> child = preload.get_child(wxString::FromUTF8(element))) return child;
    for (const wxString& name : preload.get_child_names())
        if (snapshot_element_name(name) == element) return preload.get_child(name);
    return {};
}

void snapshot_store_clip(kvn_preloadclip& preload, TiXmlElement& group, const kvn_preload_property_groups& list) {
    // The size is tested because the list is indexed directly below; a list not filled that far
    // stores nothing.
    if (list.groups.size() <= kvn_preload_property_groups::playback) return;
    for (const auto& entry : list.groups[kvn_preload_property_groups::playback].entries) {
        if (!entry.selected) continue;
        const kvn_wptr<kvn_widget> child = preload.get_child(entry.name);
        // The list may have been filled from a different preload, so a listed name need not exist
        // here. Elements appended before the throw stay in group.
        if (!child) throw std::runtime_error("Null pointer");
        // The child writes inside a wrapper element that carries its cleaned name.
        // snapshot_load_clip relies on this nesting: it finds the child by the wrapper and passes
        // on the first element within.
        child->store_xml(&snapshot_append(group, snapshot_element_name(entry.name).c_str()));
    }
}

void snapshot_store_layer(kvn_preloadclip& preload, TiXmlElement& group, const kvn_preload_property_groups& list) {
    // Translations is the first group, so a list that is not empty is long enough.
    if (list.groups.empty()) return;
    for (const auto& entry : list.groups[kvn_preload_property_groups::translations].entries)
        if (entry.selected) preload.own_layer_settings().store_child_xml(entry.name, group);
}

void snapshot_store_media(kvn_preloadclip& preload, TiXmlElement& group, const kvn_preload_property_groups& list) {
    if (list.is_selected(kvn_preload_property_groups::media, "Media")) {
        // This element sits inside the group element of the same name; snapshot_load_media looks
        // for it one level down.
        TiXmlElement& media = snapshot_append(group, "Media");
        preload.store_media_xml(&media);
        wxString name;
        preload.get_display_name(name);
        // The display name travels along so that loading has a title to show when the element has
        // no "movie" attribute.
        media.SetAttribute("comment", name.utf8_string().c_str());
    }
    if (list.is_selected(kvn_preload_property_groups::media, "Effects"))
        preload.store_fxbatch_xml(&snapshot_append(group, "Effects"));
}

void snapshot_store_placement(kvn_preloadclip& preload, TiXmlElement& group, const kvn_preload_property_groups& list) {
    // The placement choices are attributes of the group element itself, not child elements; one
    // that is not ticked leaves no attribute.
    if (list.is_selected(kvn_preload_property_groups::placement, "position_layer"))
        group.SetAttribute("layer_placement_index", preload.get_layer_placement());
    if (list.is_selected(kvn_preload_property_groups::placement, "position_track"))
        group.SetAttribute("track_placement_index", preload.get_track_placement());
}

void snapshot_load_clip(kvn_preloadclip& preload, const TiXmlElement& group, std::int32_t time) {
    for (const TiXmlElement* element = group.FirstChildElement(); element; element = element->NextSiblingElement()) {
        const kvn_wptr<kvn_widget> child = snapshot_child_named(preload, element->ValueStr());
        // Children handled before the missing one have already been loaded when this throws.
        if (!child) throw std::runtime_error("Null pointer");
        // A wrapper with nothing inside leaves the child as it is.
        if (const TiXmlElement* stored = element->FirstChildElement()) child->load_xml(stored, time);
    }
}

void snapshot_load_media(kvn_preloadclip& preload, const TiXmlElement& group, std::int32_t time) {
    if (const TiXmlElement* media = group.FirstChildElement("Media")) {
        if (media->Attribute("movie")) {
            preload.load_media_xml(media, time);
        } else {
            // A stored preload without media clears the media here too, and its stored name
            // becomes the title, or an empty title when there is no comment.
            preload.set_media(nullptr);
            const char* comment = media->Attribute("comment");
            preload.set_title(comment ? wxString::FromUTF8(comment) : wxString());
        }
    }
    if (const TiXmlElement* effects = group.FirstChildElement("Effects")) preload.load_fxbatch_xml(effects, time);
}

void snapshot_load_placement(kvn_preloadclip& preload, const TiXmlElement& group) {
    int index = 0;
    // The query succeeds only for an attribute that is present and reads as an integer, so an
    // absent choice leaves the preload's placement alone and index can serve both queries.
    if (group.QueryIntAttribute("layer_placement_index", &index) == TIXML_SUCCESS) preload.set_layer_placement(index);
    if (group.QueryIntAttribute("track_placement_index", &index) == TIXML_SUCCESS) preload.set_track_placement(index);
}

}  // namespace

const std::vector<wxString>& kvn_preload_property_snapshot::excluded_clip_properties() {
    static const std::vector<wxString> names = {
        "xposition", "yposition", "Play", "Red",     "Green",    "Blue",        "Blur",        "Folder",
        "File",      "Add",       "Once", "Trigger", "Flipflop", "Tracknumber", "Layernumber", "Effectbank"};
    return names;
}

const std::vector<wxString>& kvn_preload_property_snapshot::copyable_clip_properties(const kvn_widget& preload) {
    // The optional tells a list not yet built from one that came out empty. Once built, the
    // argument of later calls has no effect.
    static std::optional<std::vector<wxString>> names;
    if (!names) {
        std::vector<wxString> all = preload.get_child_names();
        const std::vector<wxString>& excluded = excluded_clip_properties();
        // Names are compared whole and with case, so an excluded name must be spelled exactly as
        // the child is.
        std::erase_if(all, [&excluded](const wxString& name) {
            return std::find(excluded.begin(), excluded.end(), name) != excluded.end();
        });
        names = std::move(all);
    }
    return *names;
}

void kvn_preload_property_snapshot::collect(kvn_preloadclip& preload, kvn_preload_property_groups& list) {
    using groups = kvn_preload_property_groups;
    // The groups must be appended in the order of the position constants, because store finds them
    // by position. list should be empty on entry: groups added behind existing ones would land at
    // positions nobody reads.
    list.groups.push_back(
        {translate("Translations"), snapshot_entries(snapshot_current_layer(preload).stored_child_names())});
    list.groups.push_back({translate("Playback"), snapshot_entries(copyable_clip_properties(preload))});
    list.groups.push_back({translate("Media"), snapshot_entries({"Media", "Effects"})});
    list.groups.push_back({translate("Audio"), snapshot_entries({"Fade", "Channels", "Cascade"})});
    list.groups.push_back({translate("Placement"), snapshot_entries({"position_layer", "position_track"})});
    // Guards the constant of the last group only; the order of the calls above has to be kept by
    // hand.
    static_assert(groups::placement == 4);
}

void kvn_preload_property_snapshot::store(kvn_preloadclip& preload, TiXmlElement& parent,
                                          const kvn_preload_property_groups& list) {
    // Each group element is created before its helper looks at the ticks, so all five exist even
    // when nothing in them is selected.
    snapshot_store_clip(preload, snapshot_append(parent, "Clip"), list);
    snapshot_store_layer(preload, snapshot_append(parent, "Layer"), list);
    snapshot_store_media(preload, snapshot_append(parent, "Media"), list);
    TiXmlElement& audio = snapshot_append(parent, "Audio");
    // The clip writes its audio itself and gets the three ticks as flags, in the order Fade,
    // Channels, Cascade.
    preload.store_audio_xml(&audio, list.is_selected(kvn_preload_property_groups::audio, "Fade"),
                            list.is_selected(kvn_preload_property_groups::audio, "Channels"),
                            list.is_selected(kvn_preload_property_groups::audio, "Cascade"));
    snapshot_store_placement(preload, snapshot_append(parent, "Placement"), list);
}

void kvn_preload_property_snapshot::load(kvn_preloadclip& preload, const TiXmlElement& parent, std::int32_t time) {
    // Only direct children of parent are searched, so the "Media" element nested in the group of
    // that name cannot be mistaken for the group. An exception in one part leaves the parts before
    // it applied.
    if (const TiXmlElement* clip = parent.FirstChildElement("Clip")) snapshot_load_clip(preload, *clip, time);
    if (const TiXmlElement* layer = parent.FirstChildElement("Layer"))
        for (const TiXmlElement* element = layer->FirstChildElement(); element; element = element->NextSiblingElement())
            preload.own_layer_settings().load_child_xml(*element, time);
    if (const TiXmlElement* media = parent.FirstChildElement("Media")) snapshot_load_media(preload, *media, time);
    if (const TiXmlElement* audio = parent.FirstChildElement("Audio")) preload.load_audio_xml(audio);
    if (const TiXmlElement* placement = parent.FirstChildElement("Placement"))
        snapshot_load_placement(preload, *placement);
}
