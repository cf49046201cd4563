// The GPU picking of the 3D mapping: reading the id under the cursor from a
// pick render (kvn_3D_selectable_object.h) and keeping the last id of each
// of three pick channels, 0 objects, 1 facets, 2 vertices. A channel holds
// 0 ("nothing") until its first pick and keeps its id until the next pick
// on it. The registry of live selectable objects by object id lives here
// too. Each channel needs its own render: every render overwrites the
// pixel.
//
// The state is one copy for the process; GUI thread only, with the GL
// context current for the reads.
#pragma once
#include <cstdint>
#include <utility>

#include "foundation/math/kvn_rect.h"

class kvn_3D_selectable_object;

enum kvn_3D_pick_channel : int {
    pick_channel_object = 0,
    pick_channel_facet = 1,
    pick_channel_vertex = 2,
};

// Reads the pixel at position (x, y) of the read framebuffer and returns
// red + 256 green + 65536 blue of it (alpha unused), stored as the id of the
// channel.
int gl_pick_id_at_cursor(std::pair<int, int> position, int channel);

// The object pick: reads channel 0 and, when the id changed, calls
// on_pick_leave of the object under the previous id and on_pick_enter of
// the one under the new id (registered objects only).
void pick_object_at(std::pair<int, int> position);
// The same at the mouse mapped into an on-screen rectangle
// (mouse_position_in_rect).
void pick_object_in_rect(const kvn_rect& rect);

// Facet and vertex picks (channels 1 and 2); they return the id read.
int pick_facet_at(std::pair<int, int> position);
int pick_facet_in_rect(const kvn_rect& rect);
// A vertex id other than 0 also becomes the last picked vertex (id - 1).
int pick_vertex_at(std::pair<int, int> position);
int pick_vertex_in_rect(const kvn_rect& rect);

int picked_object_id();
// The triangle / vertex index under the cursor; -1 for none.
int picked_facet();
int picked_vertex();
// The vertex of the last vertex pick that found one; -1 before that.
int get_last_picked_vertex();

bool is_facet_picked();
bool is_vertex_picked();
// Whether a live object is registered under the picked object id.
bool is_object_picked();
// That object, or null.
kvn_3D_selectable_object* picked_object();
// is_facet_picked, else is_object_picked, else is_vertex_picked.
bool is_anything_picked();

// Sets the id of a channel (toggling a vertex clears channel 2).
void set_picked_id(int channel, int id);

// The registry of live selectable objects (not owning); their constructor
// and destructor call these.
void register_selectable_object(std::uint32_t object_id, kvn_3D_selectable_object* object);
void unregister_selectable_object(std::uint32_t object_id);
kvn_3D_selectable_object* find_selectable_object(std::uint32_t object_id);
