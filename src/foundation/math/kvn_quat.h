// Quaternions stored (x, y, z, w), and their conversions from and to the
// rotation part of a column-major 4x4 matrix (kvn_mat4.h).
#pragma once
#include <array>

#include "foundation/math/kvn_mat4.h"

using kvn_quat = std::array<float, 4>;

// The Hamilton product a x b: b's rotation applied first, in a's frame.
kvn_quat quat_multiply(const kvn_quat& a, const kvn_quat& b);

// The quaternion of m's rotation (its upper-left 3x3), from the largest of
// 4w^2-1, 4x^2-1, 4y^2-1, 4z^2-1 (ties go to the earlier one).
kvn_quat quat_from_mat4(const kvn_mat4& m);

// The rotation matrix of a unit quaternion; last row and column (0, 0, 0, 1).
kvn_mat4 mat4_from_quat(const kvn_quat& q);

// q scaled to length 1; the identity (0, 0, 0, 1) when its length is not
// positive.
kvn_quat quat_normalised(const kvn_quat& q);
