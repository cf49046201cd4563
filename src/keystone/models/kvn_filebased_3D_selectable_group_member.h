// kvn_filebased_3D_selectable_group_member: a file-based 3D model that is
// also a selectable part of a group: the common base of the pickable OBJ
// and SVG models. It adds the model's vertex points to the vertex pick and
// its vertex markers to the selected drawing, and skips selected vertices
// that lie beyond the model's vertex list (a model file that changed or no
// longer loads).
//
// GUI thread only, with the program's GL context current.
#pragma once
#include "keystone/3d/kvn_3D_selectable_group_member.h"
#include "keystone/models/kvn_filebased_3D_object.h"

class kvn_filebased_3D_selectable_group_member : public virtual kvn_3D_selectable_group_member,
                                                 public virtual kvn_filebased_3D_object {
public:
    kvn_filebased_3D_selectable_group_member(kvn_3D_selectable_group* owner, const kvn_3D_model_paths* paths)
        : kvn_3D_selectable_group_member(owner), kvn_filebased_3D_object(paths) {}

protected:
    // The base selection outline, then the vertex markers over the unique
    // vertices.
    void draw_model_selected();
    // The unique vertices as points of size 24 (built first when missing).
    void draw_model_vertex_points();

private:
    // Binds unique_vertex_buffer as the vertex array (three floats), built
    // first when the list is empty.
    void bind_unique_vertices();
};
