// kvn_tracks_grid: how the Tracks panel lays its track cells out. Given the
// number of tracks, the output render size and the panel's free region it
// picks the column count that makes the tiles largest, keeping the output's
// shape (plus a little room for each cell's controls below the picture),
// and centres the grid in the region.
//
// A plain value computed by a pure function; any thread.
#pragma once
#include <imgui.h>

struct kvn_tracks_grid {
    // Tile height = shape x tile width.
    float shape = 0.0f;
    int columns = 0;
    int rows = 0;
    // Tile width; 0 when the region leaves no room (no tiles are drawn).
    float tile = 0.0f;
    // columns x tile by rows x tile x shape.
    ImVec2 size{0.0f, 0.0f};
    // Where the grid starts, from the cursor at the region's start.
    ImVec2 offset{0.0f, 0.0f};

    bool has_room() const { return tile > 0.0f; }

    // count tracks; render_w x render_h the output; available the region
    // (GetContentRegionAvail); padding and spacing the style's WindowPadding
    // and ItemSpacing. A render size or region without area gives no room.
    static kvn_tracks_grid compute(int count, float render_w, float render_h, ImVec2 available, ImVec2 padding,
                                   ImVec2 spacing);
};
