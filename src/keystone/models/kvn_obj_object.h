// kvn_obj_object: a 3D model read from an OBJ file. All positions of all
// shapes, then their normals, then their texture coordinates lie in one
// vertex buffer, all indices in one index buffer; each shape is drawn with
// one indexed call whose base vertex is the number of vertices before it.
//
// Loading never fails: a missing or unreadable file gives an empty model
// and an info line (ME005), a file of several shapes the info line ME006.
// The list of distinct vertices is built when the vertex points are first
// drawn. GUI thread only, with the program's GL context current.
#pragma once
#include <string>
#include <vector>

#include "keystone/models/kvn_filebased_3D_object.h"
#include "keystone/models/kvn_obj_file_reader.h"

class TiXmlElement;
class TiXmlNode;

class kvn_obj_object : public virtual kvn_filebased_3D_object {
public:
    kvn_obj_object() = default;

    virtual void draw();
    // Appends "OBJObject3D" with the attribute "filename" as the last child
    // of parent.
    virtual void save(TiXmlNode& parent) const;
    // Reads "OBJObject3D": loads its "filename" resolved against the
    // project; a missing attribute leaves the model as it is. Problems are
    // reported, never thrown.
    virtual void load_xml(const TiXmlElement& element);

    void build_unique_vertices() override;
    // Always true; see the class comment.
    bool load(const std::string& path) override;

    const std::vector<kvn_obj_shape>& get_shapes() const { return shapes; }

protected:
    std::vector<kvn_obj_shape> shapes;
    std::vector<kvn_obj_material> materials;

private:
    void upload();
    void widen_bounding_box();
};
