// t_selected_vertex: one vertex of a 3D model that the user selected for the
// projector calibration, with the place in the output that the user gave it.
// Stored in XML as the element "SelectedVertex" (attributes "id",
// "is_positioned", "p2D_x", "p2D_y") with the model position as its child
// "Vertex3D".
#pragma once
#include <cstdint>

#include "foundation/math/kvn_vec3f.h"

class TiXmlElement;
class TiXmlNode;

struct t_selected_vertex {
    virtual ~t_selected_vertex() = default;

    // Appends a "SelectedVertex" element as the last child of parent.
    virtual void save(TiXmlNode& parent) const;
    // Reads a "SelectedVertex" element; a missing attribute or "Vertex3D"
    // child leaves its value at 0.
    virtual void load(const TiXmlElement& element);

    std::int32_t id = 0;             // the vertex index
    std::uint8_t is_positioned = 0;  // the user gave the vertex its output place
    float p2D_x = 0.0f;              // output place, fractions 0..1 of the output's width
    float p2D_y = 0.0f;              // and height
    vec3f position;                  // model-space position of the vertex
};
