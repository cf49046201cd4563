/*
 * Builds and combines 4x4 matrices held as 16 floats, where the element at a given row and column
 * has index column * 4 + row. Rotation, translation and scaling each build a matrix of their own
 * and multiply it onto the right of m, so the newest transform is the first to act on a vertex.
 * The functions return new matrices and leave their arguments alone, except for the assigning
 * product.
 */
#include "foundation/math/kvn_mat4.h"

#include <cmath>

kvn_mat4 mat4_identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

kvn_mat4 mat4_multiply(const kvn_mat4& a, const kvn_mat4& b) {
    kvn_mat4 product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            // The sum goes into a separate matrix, since a and b are still being read; this is
            // also what lets mat4_multiply_assign pass its target as an operand.
            product[column * 4 + row] = sum;
        }
    }
    return product;
}

kvn_mat4 mat4_rotate(const kvn_mat4& m, float radians, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return m;
    x /= length;
    y /= length;
    z /= length;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0f - c;
    // The initialiser lists columns, so each group of four is the image of one axis. A quarter
    // turn about z has c = 0, s = 1 and t = 1, which makes column 0 (0, 1, 0, 0): the x axis turns
    // onto the y axis.
    const kvn_mat4 rotation = {
        x * x * t + c,
        y * x * t + z * s,
        x * z * t - y * s,
        0,  // column 0
        x * y * t - z * s,
        y * y * t + c,
        y * z * t + x * s,
        0,  // column 1
        x * z * t + y * s,
        y * z * t - x * s,
        z * z * t + c,
        0,  // column 2
        0,
        0,
        0,
        1,  // column 3
    };
    return mat4_multiply(m, rotation);
}

kvn_mat4 mat4_translate(const kvn_mat4& m, float x, float y, float z) {
    kvn_mat4 translation = mat4_identity();
    translation[12] = x;
    translation[13] = y;
    translation[14] = z;
    // The offset passes through m: if m scales by 2, moving by 3 along x puts 6 in element 12.
    return mat4_multiply(m, translation);
}

kvn_mat4 mat4_scale(const kvn_mat4& m, float x, float y, float z) {
    kvn_mat4 scaling = mat4_identity();
    scaling[0] = x;
    scaling[5] = y;
    scaling[10] = z;
    // On the right of m, the scaling multiplies columns 0 to 2 and leaves the translation column
    // as it was.
    return mat4_multiply(m, scaling);
}

kvn_mat4 mat4_look_at(const vec3f& eye, const vec3f& centre, const vec3f& up) {
    const vec3f f = vec3f_normalised({centre.x - eye.x, centre.y - eye.y, centre.z - eye.z});
    // f x up is shorter than 1 unless up is perpendicular to the view, so it is normalised. u
    // needs no such step, being the product of two perpendicular unit vectors.
    const vec3f s = vec3f_normalised(vec3f_cross(f, up));
    const vec3f u = vec3f_cross(s, f);
    // The values are listed by column, so s, u and -f end up as rows. With eye (0, 0, 5), centre
    // at the origin and up along y, f is (0, 0, -1) and the translation (0, 0, -5), which puts the
    // centre 5 units down the negative z axis.
    return {s.x,
            u.x,
            -f.x,
            0,
            s.y,
            u.y,
            -f.y,
            0,
            s.z,
            u.z,
            -f.z,
            0,
            -vec3f_dot(s, eye),
            -vec3f_dot(u, eye),
            vec3f_dot(f, eye),
            1};
}

kvn_mat4 mat4_inverse(const kvn_mat4& m) {
    // Each entry starts as a signed 3x3 cofactor, already in its transposed place. No row is
    // assumed to be 0, 0, 0, 1, so projection matrices can be inverted too.
    kvn_mat4 inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // The first column of m times the first row of cofactors gives the determinant, so it has to
    // be taken before the division changes inv. For a scaling by 2 on x, y and z, inv[0] is 4 and
    // the determinant 8, giving 0.5.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    for (float& element : inv) element /= determinant;
    return inv;
}

void mat4_multiply_assign(kvn_mat4& a, const kvn_mat4& b) { a = mat4_multiply(a, b); }
