/*
 * Saves a track's fade mode into a patch, reads it back, and paints the track's output into one
 * vertical strip of the patch's preview.
 */
#include <tinyxml.h>

#include "clips/kvn_track.h"
#include "clips/kvn_track_patch.h"
#include "clips/kvn_track_draw_pass.h"
#include "foundation/gldraw/kvn_textured_quad.h"

void kvn_track::load_patch_xml(const kvn_wptr<kvn_track_patch>&, const TiXmlElement& element, std::int64_t) {
    // Without the attribute the track keeps its present fade mode.
    if (const char* mode = element.Attribute("fade_mode")) set_fade_mode(wxString::FromUTF8(mode));
}

void kvn_track::store_into_patch(const kvn_wptr<kvn_track_patch>& patch) {
    TiXmlElement element("Track");
    element.SetAttribute("fade_mode", get_wipe_name().utf8_string());
    patch->set_xml(element);
}

void kvn_track::copy_preview_into_patch(const kvn_wptr<kvn_track_patch>& patch, int index, int count) {
    if (output_texture == 0 || count <= 0) return;
    const GLuint target = patch->get_patch_preview_texture();
    const int w = patch->get_patch_preview_width();
    const int h = patch->get_patch_preview_height();
    if (target == 0 || w <= 0 || h <= 0) return;

    // Both edges use the same formula, so neighbouring strips meet without gap or overlap: w = 128
    // and count = 3 give 0 to 42, 42 to 85 and 85 to 128.
    const int x1 = w * index / count;
    const int x2 = w * (index + 1) / count;
    const GLuint source = output_texture;
    kvn_track_draw_pass(*framebuffer, target, {x1, 0, x2 - x1, h}, false, [source] {
        draw_textured_rect_default(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), source);
    });
}
