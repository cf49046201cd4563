// kvn_svg3D_object: a flat 3D model made from an SVG drawing. Every closed
// path becomes a filled polygon in the plane z = 0: flattened (0.1 pixel
// tolerance), scaled so that the longer side of the drawing's bounds is
// /keystone/ widget3D_svg_default_max_edge scene units long, turned so
// that y points up with the bottom of the document at y = 0, centred in x
// on half the bounds' width, and cut into triangles. Open paths are left
// out with the info line M006. All triangles lie in one vertex buffer (two
// floats a point) and are drawn with one call.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/kvn_polygon_triangulation.h"
#include "keystone/models/kvn_filebased_3D_object.h"
#include "keystone/models/kvn_svg_file_reader.h"

class TiXmlElement;
class kvn_config;
class TiXmlNode;

class kvn_svg3D_object : public virtual kvn_filebased_3D_object {
public:
    // Outlines of more points than this after flattening are left out (the
    // triangulation time grows with the square of their points).
    static constexpr std::size_t max_outline_points = 20000;

    // The store gives the largest edge of a loaded drawing; it outlives
    // the object.
    explicit kvn_svg3D_object(kvn_config& config) : config_(config) {}

    virtual void draw();
    // Appends "SVGObject3D" with the attribute "filename" as the last child
    // of parent.
    virtual void save(TiXmlNode& parent) const;
    // Reads "SVGObject3D": loads its "filename" resolved against the
    // project; a missing attribute leaves the model as it is. Problems are
    // reported, never thrown.
    virtual void load_xml(const TiXmlElement& element);

    void build_unique_vertices() override;
    // False, with the model as it was, when the file cannot be read as SVG
    // (get_load_refusal tells why); the caller drops such a model.
    bool load(const std::string& path) override;

    const std::vector<std::vector<kvn_point2f>>& get_triangle_lists() const { return triangle_lists; }
    const std::string& get_load_refusal() const { return load_refusal; }

protected:
    std::unique_ptr<kvn_svg_image> svg_image;
    std::vector<std::vector<kvn_point2f>> triangle_lists;

private:
    kvn_config& config_;
    // The path's flattened outline in model units; empty when it is left out.
    std::vector<kvn_point2f> model_outline(const kvn_svg_path& path, float k, float ox, float oy) const;
    void upload();

    std::string load_refusal;
};
