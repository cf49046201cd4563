/*
 * Decodes the skin picture into a pooled texture and draws pixel rectangles of it as textured
 * quads. The constructor loads the picture and the destructor returns the texture to the pool. In
 * between, drawing converts pixels to texture coordinates with the scale stored by the load.
 */
#include "widgets/skin/kvn_skin_atlas.h"

#include "foundation/files/kvn_freeimage.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/report/kvn_report.h"
#include "widgets/skin/kvn_skin_path.h"
#include "widgets/skin/kvn_skin_picture.h"

kvn_skin_atlas::kvn_skin_atlas() { load(); }

kvn_skin_atlas::~kvn_skin_atlas() {
    if (texture != 0) release_pooled_texture(texture);
    texture = 0;
}

void kvn_skin_atlas::load() {
    FIBITMAP* bitmap = decode_skin_picture(skin_full_path("./skin/default_skin.png"));
    width = bitmap != nullptr ? static_cast<int32_t>(FreeImage_GetWidth(bitmap)) : 0;
    height = bitmap != nullptr ? static_cast<int32_t>(FreeImage_GetHeight(bitmap)) : 0;
    // Stays 0 when nothing was decoded, which element_texcoords checks before dividing.
    scale = static_cast<float>(width);
    texture = upload_skin_picture(bitmap);
    if (texture == 0) {
        // The upload can fail with a decoded bitmap still in hand, so it is freed on this path
        // too.
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
        KVN_ERROR("cannot load skin texture");
        return;
    }
    FreeImage_Unload(bitmap);
    loaded = true;
}

// The arguments come in pairs per axis, while the rectangle takes both first corners and then both
// second ones. In a picture 200 wide, (50, 83, 0, 17) gives (0.25, 0, 0.415, 0.085).
kvn_rect kvn_skin_atlas::element_texcoords(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) const {
    if (scale <= 0.0f) return {};
    return {static_cast<float>(x1) / scale, static_cast<float>(y1) / scale, static_cast<float>(x2) / scale,
            static_cast<float>(y2) / scale};
}

void kvn_skin_atlas::draw_element(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2, const kvn_color& color,
                                  const kvn_rect& target) const {
    draw_textured_quad(target, element_texcoords(x1, x2, y1, y2), texture, false, color, color);
}

void kvn_skin_atlas::draw_in_unit_square(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) const {
    draw_element(x1, x2, y1, y2, kvn_color{1.0f, 1.0f, 1.0f, 1.0f}, kvn_rect(0.0f, 0.0f, 1.0f, 1.0f));
}

// The numbers are x1, x2, y1, y2: columns 50 to 83 and rows 0 to 17.
void kvn_skin_atlas::draw_scroll_left() const { draw_in_unit_square(50, 83, 0, 17); }
void kvn_skin_atlas::draw_scroll_right() const { draw_in_unit_square(50, 83, 17, 34); }
void kvn_skin_atlas::draw_scroll_bottom() const { draw_in_unit_square(15, 32, 0, 33); }
void kvn_skin_atlas::draw_scroll_top() const { draw_in_unit_square(32, 50, 0, 33); }
void kvn_skin_atlas::draw_pivot_handle() const { draw_in_unit_square(0, 15, 0, 15); }
void kvn_skin_atlas::draw_zoompan_face() const { draw_in_unit_square(84, 114, 0, 15); }
