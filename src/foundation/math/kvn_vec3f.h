// vec3f: the program's point of three floats, x, y and z in this order and
// contiguous, so that a point or an array of points can be handed to GL as
// floats (stride 12 bytes). Stored in XML as the element "Vertex3D".
#pragma once
#include <type_traits>

class TiXmlElement;
class TiXmlNode;

struct vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Appends <Vertex3D x=".." y=".." z=".."/> as the last child of parent.
    void save_xml(TiXmlNode& parent) const;

    // Reads "x", "y" and "z" of a "Vertex3D" element. A missing or unreadable
    // attribute sets its component to 0; returns false when that happened.
    bool load_xml(const TiXmlElement& element);

    // Replaces the point by its affine image under a column-major 4x4
    // matrix. The fourth row is ignored; there is no division by w.
    void transform(const float m[16]);

    // All three components equal within float_equals.
    bool equals(const vec3f& o) const;

    // Lexicographic order by z, then y, then x; z and y count as equal within
    // float_equals, x is compared exactly.
    bool less(const vec3f& o) const;
};

static_assert(sizeof(vec3f) == 3 * sizeof(float));
static_assert(std::is_standard_layout_v<vec3f>);

// The first float of a point (x), for passing points to GL.
inline float* vec3f_data(vec3f& p) { return &p.x; }
inline const float* vec3f_data(const vec3f& p) { return &p.x; }

// Vector arithmetic on points taken as vectors.
vec3f vec3f_add(const vec3f& a, const vec3f& b);
vec3f vec3f_sub(const vec3f& a, const vec3f& b);
vec3f vec3f_scaled(const vec3f& v, float factor);
float vec3f_dot(const vec3f& a, const vec3f& b);
vec3f vec3f_cross(const vec3f& a, const vec3f& b);
float vec3f_length(const vec3f& v);
// v divided by its length; a zero vector gives non-finite values.
vec3f vec3f_normalised(const vec3f& v);
