/*
 * Implements the point's XML storage, matrix transform, tolerant comparisons and the free vector
 * functions. Loading reads each attribute through one helper, and the vector functions build on
 * each other: the length is the root of a vector's dot product with itself, and normalising scales
 * by the reciprocal of that length.
 */
#include "foundation/math/kvn_vec3f.h"

#include <cmath>

#include <tinyxml.h>

#include "foundation/math/kvn_float_compare.h"

namespace {

const char* const element_name = "Vertex3D";

bool read_component(const TiXmlElement& element, const char* name, float& component) {
    double value = 0.0;
    const bool read = element.QueryDoubleAttribute(name, &value) == TIXML_SUCCESS;
    component = read ? static_cast<float>(value) : 0.0f;
    return read;
}

}  // namespace

void vec3f::save_xml(TiXmlNode& parent) const {
    TiXmlElement element(element_name);
    element.SetDoubleAttribute("x", x);
    element.SetDoubleAttribute("y", y);
    element.SetDoubleAttribute("z", z);
    parent.InsertEndChild(element);
}

bool vec3f::load_xml(const TiXmlElement& element) {
    // Each read runs on its own before the flags are combined; chained with &&, a missing x would
    // leave y and z at their old values.
    const bool has_x = read_component(element, "x", x);
    const bool has_y = read_component(element, "y", y);
    const bool has_z = read_component(element, "z", z);
    return has_x && has_y && has_z;
}

void vec3f::transform(const float m[16]) {
    // All three sums use the old x, y and z, so the members are written only afterwards. The
    // translation sits in m[12] to m[14]: an identity matrix with m[12] = 5 takes (1, 2, 3) to (6,
    // 2, 3).
    const float tx = (x * m[0] + y * m[4]) + (z * m[8] + m[12]);
    const float ty = (x * m[1] + y * m[5]) + (z * m[9] + m[13]);
    const float tz = (x * m[2] + y * m[6]) + (z * m[10] + m[14]);
    x = tx;
    y = ty;
    z = tz;
}

bool vec3f::equals(const vec3f& o) const {
    return float_equals(x, o.x) && float_equals(y, o.y) && float_equals(z, o.z);
}

bool vec3f::less(const vec3f& o) const {
    if (z < o.z) return true;
    if (!float_equals(z, o.z)) return false;
    if (y < o.y) return true;
    if (!float_equals(y, o.y)) return false;
    return x < o.x;
}

vec3f vec3f_add(const vec3f& a, const vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

vec3f vec3f_sub(const vec3f& a, const vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

vec3f vec3f_scaled(const vec3f& v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }

float vec3f_dot(const vec3f& a, const vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vec3f vec3f_cross(const vec3f& a, const vec3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float vec3f_length(const vec3f& v) { return std::sqrt(vec3f_dot(v, v)); }

vec3f vec3f_normalised(const vec3f& v) { return vec3f_scaled(v, 1.0f / vec3f_length(v)); }
