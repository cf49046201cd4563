// 4x4 float matrices in OpenGL's column-major order (element 12, 13, 14 is
// the translation), with the products the GL state layer mirrors.
#pragma once
#include <array>

using kvn_mat4 = std::array<float, 16>;

kvn_mat4 mat4_identity();

// a x b, as glMultMatrix applies b to a current matrix a.
kvn_mat4 mat4_multiply(const kvn_mat4& a, const kvn_mat4& b);

// m x R, with R the rotation by `radians` about the axis (x, y, z), the
// rotation that glRotate applies. The axis is normalised first; an axis of
// length 0 gives no rotation (m is returned unchanged), as GL does.
kvn_mat4 mat4_rotate(const kvn_mat4& m, float radians, float x, float y, float z);

// a = a x b (the GL state layer's shadow of the current matrix).
void mat4_multiply_assign(kvn_mat4& a, const kvn_mat4& b);

// The view matrix of an eye at `eye` looking at `centre` with `up` as the
// upward direction, as gluLookAt builds it: the eye looks down -z, x to the
// right. Three floats each.
kvn_mat4 mat4_look_at(const float eye[3], const float centre[3], const float up[3]);

// The inverse of m (cofactors over the determinant). A singular matrix
// (determinant 0) gives the identity.
kvn_mat4 mat4_inverse(const kvn_mat4& m);
