// The frame's screen rectangles and projection snapshot, against which the
// mouse is hit-tested.
//
// Every widget that draws itself records its bounding box as projected to
// canvas pixels (y up) in the screen-rectangle list, in drawing order; the
// canvas empties the list at the start of every frame. The projection
// snapshot is the viewport and projection matrix with which bounding boxes
// are projected; every default widget draw and the registry's frame update
// refresh it from the GL state layer's shadow copies (no GL query).
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/math/kvn_mat4.h"
#include "foundation/math/kvn_rect.h"

struct t_screen_rect_entry {
    kvn_rect rect;         // canvas pixels, y up
    double depth = 0.0;    // window depth of the first corner; smaller is nearer
    std::uint32_t id = 0;  // the widget's identifier
};

struct kvn_projection_snapshot {
    std::array<int, 4> viewport{};  // x, y, width, height
    kvn_mat4 projection{};
};

void reset_screen_rects();
void add_screen_rect(const t_screen_rect_entry& entry);
const std::vector<t_screen_rect_entry>& screen_rects();
// Keeps room for at least this many entries, so drawing does not allocate.
void reserve_screen_rects(std::size_t count);

void refresh_projection_snapshot();
const kvn_projection_snapshot& projection_snapshot();

// A point of the current model-view space in window coordinates through the
// snapshot: normalised device coordinates x 0.5 + 0.5, scaled by the
// viewport size and moved by its origin (z: the window depth 0..1).
std::array<double, 3> project_to_window(const kvn_mat4& modelview, double x, double y, double z);
