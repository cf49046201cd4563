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
