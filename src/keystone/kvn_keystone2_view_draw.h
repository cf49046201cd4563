// kvn_keystone2_view_draw: a mapping element's surface in the keystone
// editor's two views, drawn with GL's evaluators from the element's grid:
// in the mapping view the surface textured with the bound preview texture,
// its grid lines (not in "Lock" nor for the bitmask) and its border; in the
// UV view its texture area as a translucent red surface and its border.
// The element places the model-view matrix (its pivot's transform) before
// and draws its pivot handles and label after.
//
// Each step is drawn 0.0001 nearer in z than the one before; the
// model-view matrix is as it was afterwards. Capabilities are set for the
// call and put back.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/math/kvn_color.h"

struct kvn_warp_grid;

struct kvn_keystone2_view_params {
    int type = 0;
    int edit_mode = 0;     // 0 "Lock", 1 "Element Mode", 2 "Pivot Mode"
    float opacity = 0.2f;  // fopacity: the surface's alpha in the views
    // The border's colour: the element's draw colour (outline_colour by
    // selection; the bitmask has its own).
    kvn_color outline{0.55f, 0.55f, 0.55f, 1.0f};
};

class kvn_keystone2_view_draw {
public:
    // The outline of the border: orange when the element is selected,
    // else grey.
    static kvn_color outline_colour(bool selected);
    // The evaluator colours' alpha: opacity for types 0 and 1, else each
    // pivot's own alpha (negative: the pivots').
    static float surface_alpha(int type, float opacity);

    // Mapping view: the filled surface (the bound texture over the pivot
    // colours at the surface alpha), grid lines, border.
    static void draw_mapping_surface(const kvn_warp_grid& grid, const kvn_keystone2_view_params& params);
    // UV view: the texture area in translucent red, then the border in
    // texture space.
    static void draw_uv_surface(const kvn_warp_grid& grid, const kvn_keystone2_view_params& params);
};
