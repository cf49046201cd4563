// The track's patch form: a "Track" element inside a patch holding the
// fade mode and, slot by slot, each occupied layer's "Clip" and "Layer".
#include <tinyxml.h>

#include <set>

#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_draw_pass.h"
#include "clips/tracks/kvn_track_patch.h"
#include "clips/tracks/kvn_track_patch_elements.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/system/kvn_no_index.h"

// Loads clips before layers because a "Layer" element names its clip by id. When the patch keeps
// running media, load_keep_running takes over once the fade mode is set, and load_number is not
// used.
void kvn_track::load_patch_xml(const kvn_wptr<kvn_track_patch>& patch, const TiXmlElement& element,
                               std::int64_t load_number) {
    require_track_patch(patch);
    // Without the attribute the track keeps its current mode.
    if (const char* mode = element.Attribute("fade_mode")) select_fade_mode(wxString::FromUTF8(mode));
    if (patch->is_keep_running()) {
        load_keep_running(patch, element);
        return;
    }
    const auto load_mode = static_cast<std::int32_t>(load_number);
    std::set<int> seen_clip_ids;
    for (const TiXmlElement* clip = element.FirstChildElement("Clip"); clip; clip = clip->NextSiblingElement("Clip")) {
        // The first element with an id is loaded and later ones with the same id are skipped.
        // Clips without a readable id share kvn_no_index, so just the first of them loads.
        if (!seen_clip_ids.insert(patch_clip_stored_id(*clip)).second) continue;
        load_patch_clip(services, patch, *clip, load_mode);
    }
    // The old layers go before the new ones are placed, so that the stored slots are free.
    clear_layers();
    for (const TiXmlElement* layer = element.FirstChildElement("Layer"); layer;
         layer = layer->NextSiblingElement("Layer")) {
        load_patch_layer(*this, patch, *layer, patch_stored_int(*layer, "positioninstack"), load_mode, kvn_no_index);
    }
}

void kvn_track::store_into_patch(const kvn_wptr<kvn_track_patch>& patch) {
    require_track_patch(patch);
    TiXmlElement element("Track");
    const wxString mode = Mode.get_text();
    element.SetAttribute("fade_mode", mode.utf8_string().c_str());
    store_layers_xml(element);
    patch->set_fade_in_mode(mode);
    // The patch appends a copy, so the local element may end with this method.
    patch->set_xml(element);
}

void kvn_track::store_layers_xml(TiXmlElement& element) {
    for (const kvn_wptr<kvn_layer>& layer : layer_slots) {
        if (layer) layer->store_xml(&element);
    }
}

void kvn_track::copy_preview_into_patch(const kvn_wptr<kvn_track_patch>& patch, int index, int count) {
    require_track_patch(patch);
    if (count <= 0) return;
    render_preview_default(output_texture, false);
    if (!has_preview_texture()) return;
    const GLuint preview = get_preview_texture();
    const GLuint target = patch->get_patch_preview_texture();
    const int width = patch->get_patch_preview_width();
    const int height = patch->get_patch_preview_height();
    // Whole pixels for each of count stripes: a width of 320 shared by 3 gives 106, index 2 starts
    // at 212, and the last 2 columns are not drawn.
    const int stripe = width / count;
    if (target == 0 || stripe <= 0 || height <= 0) return;

    const gl_capability_guard no_depth(GL_DEPTH_TEST, false);
    // Drawn without a clear, because the same texture holds the stripes of the other indexes.
    kvn_track_draw_pass(*framebuffer, target, {stripe * index, 0, stripe, height}, false, [preview] {
        draw_textured_quad_colored(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0, 1.0, preview, true,
                                   kvn_color{1.0f, 1.0f, 1.0f, 1.0f}, kvn_color{0.25f, 0.25f, 0.25f, 1.0f});
    });
}
