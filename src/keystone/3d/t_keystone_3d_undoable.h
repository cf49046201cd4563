// t_keystone_3d_undoable: one undo state of a 3D keystone element: its
// editor view (eye, look, up), its model's selected vertices (model space),
// both facet tables and the base element's own state.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/math/kvn_vec3f.h"
#include "keystone/3d/kvn_facet_lookup.h"
#include "keystone/3d/t_facet_content_slot.h"
#include "keystone/elements/t_selected_vertex.h"

struct t_keystone_3d_undoable {
    vec3f eye;
    vec3f look;
    vec3f up;
    std::map<std::int32_t, t_selected_vertex> selected_vertices;
    kvn_facet_content_table facet_content;
    t_facet_assignments facet_assignments;
    // The base element's snapshot (t_kvn_keystone2element_undoable).
    std::shared_ptr<void> base;
};
