// kvn_skin_atlas: the skin picture as one texture, and its rectangular
// pieces (skin elements) drawn into rectangles of a widget's coordinates.
// Element coordinates are whole pixels x1, x2, y1, y2 of the picture, y = 0
// being the picture file's bottom row; both axes are divided by the
// picture's width (the skin picture is square).
//
// There is one atlas in the process, made by the main canvas's GL start-up,
// which puts it into the application context (kvn_app_context::skin()),
// and deleted by its shut-down. GUI thread only, with the
// shared GL context current.
#pragma once
#include <GL/glew.h>

#include <cstdint>

#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"

class kvn_skin_atlas {
public:
    kvn_skin_atlas();  // loads the picture
    ~kvn_skin_atlas();
    kvn_skin_atlas(const kvn_skin_atlas&) = delete;
    kvn_skin_atlas& operator=(const kvn_skin_atlas&) = delete;

    // Loads ./skin/default_skin.png; failure is reported ("cannot load skin
    // texture") and leaves texture 0 and loaded false.
    void load();

    // (x1 / scale, y1 / scale, x2 / scale, y2 / scale); all zeros while no
    // picture is loaded.
    kvn_rect element_texcoords(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) const;

    // One textured quad of the element onto target, filled with color.
    void draw_element(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2, const kvn_color& color,
                      const kvn_rect& target) const;

    // The fixed elements, in opaque white into the unit square; the caller
    // places the square with the current matrix.
    void draw_scroll_left() const;
    void draw_scroll_right() const;
    void draw_scroll_bottom() const;
    void draw_scroll_top() const;
    void draw_pivot_handle() const;
    void draw_zoompan_face() const;

    GLuint texture = 0;
    float scale = 0.0f;  // the picture's width: divisor of both coordinates
    bool loaded = false;
    int32_t width = 0;
    int32_t height = 0;

private:
    void draw_in_unit_square(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) const;
};
