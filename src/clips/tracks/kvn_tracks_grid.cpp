#include "clips/tracks/kvn_tracks_grid.h"

#include <cmath>

namespace {

// The share of the remaining height a tile adds for its controls, and the
// height it adds per pixel of vertical item spacing.
constexpr float tracks_grid_control_share = 0.1f;
constexpr float tracks_grid_spacing_share = 0.006f;

}  // namespace

kvn_tracks_grid kvn_tracks_grid::compute(int count, float render_w, float render_h, ImVec2 available, ImVec2 padding,
                                         ImVec2 spacing) {
    kvn_tracks_grid grid;
    const float width = available.x - 2.0f * padding.x;
    const float height = available.y - 2.0f * padding.y;
    if (count <= 0 || !(render_w > 0.0f) || !(render_h > 0.0f) || !(width > 0.0f) || !(height > 0.0f)) return grid;

    const float aspect = render_h / render_w;
    grid.shape = aspect + (1.0f - aspect) * tracks_grid_control_share + spacing.y * tracks_grid_spacing_share;
    if (!(grid.shape > 0.0f)) return grid;
    // Larger column counts first: a tie keeps the first found.
    for (int k = count; k >= 1; --k) {
        const int rows = (count + k - 1) / k;
        const float q = static_cast<float>(rows) * grid.shape / static_cast<float>(k);
        const float tile = (height / width > q ? width : height / q) / static_cast<float>(k);
        if (tile > grid.tile) {
            grid.tile = tile;
            grid.columns = k;
            grid.rows = rows;
        }
    }
    grid.size =
        ImVec2(static_cast<float>(grid.columns) * grid.tile, static_cast<float>(grid.rows) * grid.tile * grid.shape);
    grid.offset = ImVec2((width - grid.size.x) / 2.0f + padding.x, (height - grid.size.y) / 2.0f + padding.y);
    return grid;
}
