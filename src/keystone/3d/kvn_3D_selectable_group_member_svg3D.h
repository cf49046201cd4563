// kvn_3D_selectable_group_member_svg3D: a pickable SVG model in a 3D
// element's scene, a part of its owner group. It loads its file when made
// (an empty path gives an empty model) and is stored as
// "SelectableGroupMemberSVGObject3D": the vertex selection ("SelectableObject3D")
// first, then the model ("SVGObject3D"). Reading builds the model before
// it reads the vertex selection.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <string>

#include "keystone/models/kvn_filebased_3D_selectable_group_member.h"
#include "keystone/models/kvn_svg3D_object.h"

class kvn_3D_selectable_group_member_svg3D : public kvn_filebased_3D_selectable_group_member, public kvn_svg3D_object {
public:
    // owner and paths may be null; config outlives the member.
    kvn_3D_selectable_group_member_svg3D(kvn_config& config, kvn_3D_selectable_group* owner, const std::string& path,
                                         const kvn_3D_model_paths* paths = nullptr);

    void draw() override { kvn_svg3D_object::draw(); }
    void draw_selected() override { draw_model_selected(); }
    void draw_vertex_points() override { draw_model_vertex_points(); }
    void build_unique_vertices() override { kvn_svg3D_object::build_unique_vertices(); }
    bool load(const std::string& path) override { return kvn_svg3D_object::load(path); }

    // Appends "SelectableGroupMemberSVGObject3D" as the last child of parent.
    void save(TiXmlNode& parent) const override;
    // Reads "SelectableGroupMemberSVGObject3D"; problems are reported, never thrown.
    void load_xml(const TiXmlElement& element) override;
    // The selection's load reads the member's whole element.
    void load(const TiXmlElement& element) override { load_xml(element); }
};
