// The preload clip's content of a "clipdescription" element: the choices,
// the title as "comment", the tags, the mapping-element name, then the
// clip's "Clip" and the own layer's "Layer" element.
#include <tinyxml.h>

#include "foundation/xml/kvn_xml_values.h"
#include "media/cache/kvn_cached_media.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_services.h"

namespace {

// A missing attribute gives an empty string, so callers that must tell missing from empty test the
// attribute themselves.
wxString preloadxml_text(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? wxString::FromUTF8(text) : wxString();
}

}  // namespace

// Writes the choices and texts as attributes of the given element and the own layer as its child.
// The title is stored as the display name under "comment", where load_xml looks for it.
void kvn_preloadclip::store_preload_xml(TiXmlElement& element) {
    TiXmlElement* target = &element;
    const int track_index = get_track_placement();
    const int layer_index = get_layer_placement();
    xml_put_int(xml_put_int(target, {"track_placement_index", &track_index}), {"layer_placement_index", &layer_index});
    wxString shown_name;
    get_display_name(shown_name);
    element.SetAttribute("comment", shown_name.utf8_str().data());
    element.SetAttribute("Tags", tags.utf8_str().data());
    element.SetAttribute("keystone_target_name", keystone_target_name.utf8_str().data());
    own_layer->store_xml(&element);
}

// Restores what store_preload_xml wrote. A null element changes nothing, and a missing child
// element skips its part.
void kvn_preloadclip::load_xml(const TiXmlElement* element, std::int32_t time) {
    if (!element) return;
    keystone_target_name.clear();
    int track_index = 0;
    int layer_index = 0;
    TiXmlElement* source = const_cast<TiXmlElement*>(element);
    xml_get_int(xml_get_int(source, {"track_placement_index", &track_index}), {"layer_placement_index", &layer_index});
    const wxString comment = preloadxml_text(*element, "comment");
    // Tags survive when the attribute is absent, whereas the mapping-element name becomes empty.
    if (element->Attribute("Tags")) tags = preloadxml_text(*element, "Tags");
    keystone_target_name = preloadxml_text(*element, "keystone_target_name");
    const TiXmlElement* layer_element = element->FirstChildElement("Layer");
    const TiXmlElement* clip_element = element->FirstChildElement("Clip");
    if (clip_element) kvn_clip::load_xml(clip_element, time);
    if (layer_element) {
        own_layer->load_xml(layer_element, time);
        // The own layer is pointed back at this preload after its settings are loaded.
        own_layer->set_clip(kvn_wptr<kvn_clip>(this));
    }
    set_layer_placement(layer_index);
    set_track_placement(track_index);
    // The title comes last because its fallback needs the media of the loaded clip. With neither a
    // comment nor media, this step leaves the title alone.
    if (!comment.empty())
        set_title(comment);
    else if (get_media())
        set_title(get_media()->get_display_name());
}

// Loads from separate clip and layer elements, with the placement numbers supplied by the caller.
// Unlike load_xml, it does not itself set the title, tags or mapping-element name.
void kvn_preloadclip::load_xml_parts(const TiXmlElement* clip_element, const TiXmlElement* layer_element, int track,
                                     int layer, std::int32_t time) {
    if (clip_element) kvn_clip::load_xml(clip_element, time);
    if (layer_element) {
        own_layer->load_xml(layer_element, time);
        own_layer->set_clip(kvn_wptr<kvn_clip>(this));
    }
    set_layer_placement(layer);
    set_track_placement(track);
}
