// kvn_widget3D_texture_projector_shape_planar: the planar texture projector
// ("UV Projector"). A model holder whose model is always the flat plane
// skin/objects/mapping_objects/uv_plane.obj; where the user places it gives
// the matrix with which the 3D element projects texture coordinates onto
// models that bring none of their own. Only the z ring turns it. Stored as
// the holder's "FilebasedObjectWithHandle3D"; reading it takes only the
// placement, the plane stays.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <string>

#include "keystone/models/kvn_filebased_3D_object_with_handle.h"

class kvn_widget3D_texture_projector_shape_planar : public kvn_filebased_3D_object_with_handle {
public:
    // Loads the plane, with no file button, the pivot at the plane's centre
    // and only the z ring. The store outlives the projector.
    explicit kvn_widget3D_texture_projector_shape_planar(kvn_config& config);

    // Ignores path and loads the plane again.
    bool load(const std::string& path) override;
    // The pivot at the centre of the model's bounding box.
    void place_pivot() override;
    // Reads only the "ObjectHandle3D" child, then place_pivot.
    void load(const TiXmlElement& element) override;

    // The plane as a translucent square with a yellow outline and one grid
    // line per scene unit of the scaled projector; with_handle and
    // show_handle also the parts.
    void draw_shape(bool with_handle);
    // Scene position to projector space: translation(pivot) x
    // inverse(rotation) x scale(1 / scale) x translation(-pivot) x
    // translation(-position.x, -position.y, position.z).
    kvn_mat4 uv_projection_matrix() const;

    // working_dir_path("skin/objects/mapping_objects/uv_plane.obj").
    static std::string plane_path();
};
