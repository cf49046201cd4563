/*
 * Turns the stored "Clip" and "Layer" elements of a patch into live clips and layers, and reads
 * their ids and slots. A clip or layer is first made empty, then loads its element, and is then
 * handed to the patch to be remembered. A number that cannot be read becomes kvn_no_index, which
 * as a slot asks for the first free one.
 */
#include "clips/tracks/kvn_track_patch_elements.h"

#include <tinyxml.h>

#include <algorithm>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_stored_controls.h"
#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_patch.h"
#include "clips/tracks/kvn_track_services.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_no_index.h"

void require_track_patch(const kvn_wptr<kvn_track_patch>& patch) {
    if (!patch) throw std::runtime_error("Null pointer");
}

int patch_stored_int(const TiXmlElement& element, const char* name) {
    const auto number = finite_xml_number(element, name);
    if (!number) return kvn_no_index;
    // Converting a double outside the int range is undefined, so 3000000000 is first held to
    // 2147483647. A fraction is cut off: 2.9 gives 2.
    return static_cast<int>(std::clamp(*number, -2147483648.0, 2147483647.0));
}

int patch_clip_stored_id(const TiXmlElement& clip_element) {
    const TiXmlElement* inner = clip_element.FirstChildElement("InnerWidget");
    return inner ? patch_stored_int(*inner, "id") : kvn_no_index;
}

kvn_wptr<kvn_clip> load_patch_clip(kvn_track_services& services, const kvn_wptr<kvn_track_patch>& patch,
                                   const TiXmlElement& clip_element, std::int32_t load_mode) {
    const kvn_wptr<kvn_clip> clip = services.add_live_clip(nullptr);
    if (!clip) throw std::runtime_error("Null pointer");
    clip->load_xml(&clip_element, load_mode);
    patch->add_clip(clip);
    return clip;
}

kvn_wptr<kvn_layer> load_patch_layer(kvn_track& track, const kvn_wptr<kvn_track_patch>& patch,
                                     const TiXmlElement& layer_element, int slot, std::int32_t load_mode, int fade_ms) {
    kvn_wptr<kvn_layer> layer;
    try {
        layer = track.place_clip({}, slot);
    } catch (const std::out_of_range&) {
        // A patch from a machine with more layers: the rest still loads.
        KVN_ERROR("LS002: Cannot load kvn_layer element. Possibly corrupted file.");
        return {};
    }
    if (!layer) return {};
    layer->load_xml(&layer_element, load_mode);
    // The element's own slot number is missing or -33 where the slot was
    // found free: the layer keeps the slot it was placed in.
    layer->position_in_stack = track.find_layer(layer);
    patch->add_layer(layer);
    layer->send_motorfader_feedback();
    // The slot the layer really got decides here, since the slot argument may be kvn_no_index.
    if (layer->position_in_stack > 0) layer->start_default_fadein(fade_ms);
    return layer;
}

wxString patch_media_stem(const wxString& name) {
    wxString stem = name;
    stem.Replace("\\", "/");
    stem = stem.AfterLast('/');
    const int dot = stem.Find('.', true);
    // The last dot alone counts, so "sets\loop.v2.mov" gives "loop.v2". A dot in first place is
    // kept: ".mov" stays ".mov".
    if (dot > 0) stem.Truncate(static_cast<std::size_t>(dot));
    return stem;
}
