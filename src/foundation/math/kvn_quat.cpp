/*
 * Multiplies, normalises and converts rotation quaternions. For unit quaternions quat_from_mat4
 * undoes mat4_from_quat up to sign, since q and -q describe the same rotation.
 */
#include "foundation/math/kvn_quat.h"

#include <cmath>

kvn_quat quat_multiply(const kvn_quat& a, const kvn_quat& b) {
    const float ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    return {
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by - ax * bz + ay * bw + az * bx,
        aw * bz + ax * by - ay * bx + az * bw,
        aw * bw - ax * bx - ay * by - az * bz,
    };
}

kvn_quat quat_from_mat4(const kvn_mat4& m) {
    // m[column * 4 + row]
    const float m00 = m[0], m11 = m[5], m22 = m[10];
    const float m01 = m[4], m02 = m[8], m10 = m[1], m12 = m[9], m20 = m[2], m21 = m[6];
    // For a rotation matrix these are 4w^2-1, 4x^2-1, 4y^2-1 and 4z^2-1. The squares add up to 1,
    // so the largest component is at least 0.5 and the division by it below stays well
    // conditioned.
    const float candidates[4] = {m00 + m11 + m22, m00 - m11 - m22, m11 - m00 - m22, m22 - m00 - m11};
    int largest = 0;
    for (int i = 1; i < 4; ++i) {
        if (candidates[i] > candidates[largest]) largest = i;
    }
    const float big = std::sqrt(candidates[largest] + 1.0f) * 0.5f;
    // Each sum or difference below equals 4 * big * another component, so this factor leaves that
    // component. The identity matrix gives candidate 3, big 1 and mult 0.25.
    const float mult = 0.25f / big;
    switch (largest) {
        case 0: return {(m21 - m12) * mult, (m02 - m20) * mult, (m10 - m01) * mult, big};
        case 1: return {big, (m10 + m01) * mult, (m02 + m20) * mult, (m21 - m12) * mult};
        case 2: return {(m10 + m01) * mult, big, (m21 + m12) * mult, (m02 - m20) * mult};
        default: return {(m02 + m20) * mult, (m21 + m12) * mult, big, (m10 - m01) * mult};
    }
}

kvn_mat4 mat4_from_quat(const kvn_quat& q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return {
        1 - 2 * (y * y + z * z),
        2 * (x * y + w * z),
        2 * (x * z - w * y),
        0,
        2 * (x * y - w * z),
        1 - 2 * (x * x + z * z),
        2 * (y * z + w * x),
        0,
        2 * (x * z + w * y),
        2 * (y * z - w * x),
        1 - 2 * (x * x + y * y),
        0,
        0,
        0,
        0,
        1,
    };
}

kvn_quat quat_normalised(const kvn_quat& q) {
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negation so that a NaN length also gives the identity.
    if (!(length > 0.0f)) return {0, 0, 0, 1};
    return {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}
