/*
 * Writes a selected vertex to XML and reads it back. Each attribute is read into a local first and
 * stored only on success, so a missing one leaves its field alone.
 */
#include "keystone/elements/t_selected_vertex.h"

#include <tinyxml.h>

void t_selected_vertex::save(TiXmlNode& parent) const {
    TiXmlElement element("SelectedVertex");
    element.SetAttribute("id", id);
    element.SetAttribute("is_positioned", is_positioned ? 1 : 0);
    element.SetDoubleAttribute("p2D_x", p2D_x);
    element.SetDoubleAttribute("p2D_y", p2D_y);
    position.save_xml(element);
    parent.InsertEndChild(element);
}

void t_selected_vertex::load(const TiXmlElement& element) {
    int read_id = 0;
    if (element.QueryIntAttribute("id", &read_id) == TIXML_SUCCESS) id = read_id;
    int positioned = 0;
    // Any positive number counts as set, zero and negatives as not set.
    if (element.QueryIntAttribute("is_positioned", &positioned) == TIXML_SUCCESS) is_positioned = positioned > 0;
    double x = 0.0;
    if (element.QueryDoubleAttribute("p2D_x", &x) == TIXML_SUCCESS) p2D_x = static_cast<float>(x);
    double y = 0.0;
    if (element.QueryDoubleAttribute("p2D_y", &y) == TIXML_SUCCESS) p2D_y = static_cast<float>(y);
    // Takes the first child element without checking its name.
    if (const TiXmlElement* model = element.FirstChildElement()) position.load_xml(*model);
}
