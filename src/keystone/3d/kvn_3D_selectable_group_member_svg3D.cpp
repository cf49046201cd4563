/*
 * Joins a group member and an SVG model into one object and stores both as children of a single
 * XML element.
 */
#include "keystone/3d/kvn_3D_selectable_group_member_svg3D.h"

#include <exception>

#include <tinyxml.h>

#include "foundation/report/kvn_report.h"

// The member and file-based bases are virtual and so are initialised here, by the most derived
// class; the owner and paths given to them by the intermediate base are not used.
kvn_3D_selectable_group_member_svg3D::kvn_3D_selectable_group_member_svg3D(kvn_config& config,
                                                                           kvn_3D_selectable_group* owner,
                                                                           const std::string& path,
                                                                           const kvn_3D_model_paths* paths)
    : kvn_3D_selectable_group_member(owner),
      kvn_filebased_3D_object(paths),
      kvn_filebased_3D_selectable_group_member(owner, paths),
      kvn_svg3D_object(config) {
    // A file that does not load leaves an empty model; the owner asks the
    // model (e.g. its triangles) when it needs to know.
    static_cast<void>(kvn_svg3D_object::load(path));
}

void kvn_3D_selectable_group_member_svg3D::save(TiXmlNode& parent) const {
    TiXmlElement element("SelectableGroupMemberSVGObject3D");
    kvn_3D_selectable_object::save(element);
    kvn_svg3D_object::save(element);
    // InsertEndChild stores a copy, so the local element must be complete before this call.
    parent.InsertEndChild(element);
}

void kvn_3D_selectable_group_member_svg3D::load_xml(const TiXmlElement& element) {
    try {
        // Children are found by name, so the model can be read first although save writes it last.
        // A missing child leaves its part unchanged, and a failure in the selection keeps the
        // model already read.
        if (const TiXmlElement* model = element.FirstChildElement("SVGObject3D")) kvn_svg3D_object::load_xml(*model);
        if (const TiXmlElement* selection = element.FirstChildElement("SelectableObject3D"))
            kvn_3D_selectable_object::load(*selection);
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR("LS002: Cannot load kvn_svg_object. Possibly corrupted file.");
    }
}
