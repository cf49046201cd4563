#include "foundation/math/kvn_mat4.h"

#include <cmath>

kvn_mat4 mat4_identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

kvn_mat4 mat4_multiply(const kvn_mat4& a, const kvn_mat4& b) {
    kvn_mat4 product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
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
