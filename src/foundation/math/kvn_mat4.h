// 4x4 float matrices in OpenGL's column-major order (element 12, 13, 14 is
// the translation), with the products the GL state layer mirrors.
#pragma once
#include <array>

#include "foundation/math/kvn_vec3f.h"

using kvn_mat4 = std::array<float, 16>;

kvn_mat4 mat4_identity();

// a x b, as glMultMatrix applies b to a current matrix a.
kvn_mat4 mat4_multiply(const kvn_mat4& a, const kvn_mat4& b);

// m x R, with R the rotation by `radians` about the axis (x, y, z), the
// rotation that glRotate applies. The axis is normalised first; an axis of
// length 0 gives no rotation (m is returned unchanged), as GL does.
kvn_mat4 mat4_rotate(const kvn_mat4& m, float radians, float x, float y, float z);

// m x T and m x S, with T the translation by (x, y, z) and S the scaling
// by (x, y, z): what glTranslate and glScale apply.
kvn_mat4 mat4_translate(const kvn_mat4& m, float x, float y, float z);
kvn_mat4 mat4_scale(const kvn_mat4& m, float x, float y, float z);

// The right-handed view matrix of a camera at eye looking at centre with
// the given up direction: with f = normalise(centre - eye),
// s = normalise(f x up) and u = s x f, rows 0, 1, 2 of the upper 3x3 are
// s, u and -f, and the translation is (-(s . eye), -(u . eye), f . eye).
// eye equal to centre (or up along the view) gives non-finite values.
kvn_mat4 mat4_look_at(const vec3f& eye, const vec3f& centre, const vec3f& up);

// The inverse by cofactors (the adjugate divided by the determinant); a
// singular matrix gives non-finite values.
kvn_mat4 mat4_inverse(const kvn_mat4& m);

// a = a x b (the GL state layer's shadow of the current matrix).
void mat4_multiply_assign(kvn_mat4& a, const kvn_mat4& b);
