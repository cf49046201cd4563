// The view and inverse matrices: a camera's view takes its eye to the
// origin and its centre onto the -z axis; a matrix times its inverse is the
// identity.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/kvn_mat4.h"

namespace {

vec3f mat4_test_apply(const kvn_mat4& m, const vec3f& p) {
    vec3f out = p;
    out.transform(m.data());
    return out;
}

}  // namespace

TEST(Mat4, LookAtTakesTheEyeToTheOriginAndTheCentreOntoMinusZ) {
    struct look_case {
        vec3f eye, centre, up;
    };
    for (const auto& c : {look_case{{0, 0, 5}, {0, 0, 0}, {0, 1, 0}}, look_case{{3, -2, 7}, {-1, 4, 0.5f}, {0, 1, 0}},
                          look_case{{1, 10, 0}, {0, 0, 0}, {0, 0, -1}}}) {
        const kvn_mat4 view = mat4_look_at(c.eye, c.centre, c.up);
        const vec3f eye = mat4_test_apply(view, c.eye);
        EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
        EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
        EXPECT_NEAR(eye.z, 0.0f, 1e-5f);
        const float dx = c.centre.x - c.eye.x, dy = c.centre.y - c.eye.y, dz = c.centre.z - c.eye.z;
        const vec3f centre = mat4_test_apply(view, c.centre);
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.z, -std::sqrt(dx * dx + dy * dy + dz * dz), 1e-4f);
        // Up stays up: a point above the eye lands at positive y.
        const vec3f above = mat4_test_apply(view, {c.eye.x + c.up.x, c.eye.y + c.up.y, c.eye.z + c.up.z});
        EXPECT_GT(above.y, 0.0f);
    }
    const kvn_mat4 straight = mat4_look_at({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    const kvn_mat4 want = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(straight[i], want[i]) << i;
}

TEST(Mat4, AMatrixTimesItsInverseIsTheIdentity) {
    const kvn_mat4 view = mat4_look_at({3, -2, 7}, {-1, 4, 0.5f}, {0, 1, 0});
    const kvn_mat4 skewed = {2, 0.5f, 0, 0, 0.1f, 3, -1, 0, 0, 0.2f, 1.5f, 0, 4, -3, 2, 1};
    const kvn_mat4 projective = {1.2f, 0, 0, 0, 0, 2.1f, 0, 0, 0, 0, -1.0004f, -1, 0, 0, -0.20004f, 0};
    const kvn_mat4 identity = mat4_identity();
    for (const kvn_mat4& m : {view, skewed, projective, identity}) {
        const kvn_mat4 product = mat4_multiply(m, mat4_inverse(m));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], identity[i], 1e-4f) << i;
    }
    // The inverse of a view holds the eye as its translation.
    const kvn_mat4 world = mat4_inverse(view);
    EXPECT_NEAR(world[12], 3.0f, 1e-4f);
    EXPECT_NEAR(world[13], -2.0f, 1e-4f);
    EXPECT_NEAR(world[14], 7.0f, 1e-4f);
    EXPECT_FALSE(std::isfinite(mat4_inverse(kvn_mat4{})[0])) << "a singular matrix has no inverse";
}
