// The 4x4 matrix family beyond the product: look-at views, inverses, and
// the quaternion conversions and product of the translation handles.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/kvn_mat4.h"
#include "foundation/math/kvn_quat.h"
#include "foundation/math/kvn_vec3f.h"

namespace {

// Checks the matrix and quaternion functions either by comparing whole matrices element by
// element, within a tolerance each caller picks, or by sending single points through a matrix.
// Matrices hold 16 floats with the translation in elements 12 to 14, and quaternions are stored x,
// y, z, w. The quaternion tests take their rotations from mat4_rotate and compare the results as
// matrices again.
void expect_mat4_near(const kvn_mat4& a, const kvn_mat4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// The point comes in by value because transform works in place and callers use their points again.
vec3f transformed(const kvn_mat4& m, vec3f p) {
    p.transform(m.data());
    return p;
}

}  // namespace

TEST(Mat4LookAt, PutsTheEyeAtTheOriginLookingDownMinusZ) {
    const vec3f eye = {0.5f, 1.0f, 10.0f};
    const vec3f centre = {0.5f, 0.5f, 5.0f};
    const vec3f up = {0.0f, 1.0f, 0.0f};
    const kvn_mat4 view = mat4_look_at(eye, centre, up);
    const vec3f at_eye = transformed(view, eye);
    EXPECT_NEAR(at_eye.x, 0, 1e-5f);
    EXPECT_NEAR(at_eye.y, 0, 1e-5f);
    EXPECT_NEAR(at_eye.z, 0, 1e-5f);
    // The centre minus the eye is (0, -0.5, -5), so its length is sqrt(0.25 + 25), about 5.02.
    const float distance = std::sqrt(0.25f + 25.0f);
    const vec3f at_centre = transformed(view, centre);
    EXPECT_NEAR(at_centre.x, 0, 1e-5f);
    EXPECT_NEAR(at_centre.y, 0, 1e-5f);
    EXPECT_NEAR(at_centre.z, -distance, 1e-4f);
    // A point above the centre appears above it in the view.
    EXPECT_GT(transformed(view, {0.5f, 1.5f, 5.0f}).y, 0.5f);
    // Looking down -z from the origin with y up is the identity.
    const vec3f origin = {0, 0, 0};
    const vec3f ahead = {0, 0, -1};
    expect_mat4_near(mat4_look_at(origin, ahead, up), mat4_identity(), 1e-6f);
}

TEST(Mat4Inverse, UndoesATurnedShiftedScaledMatrix) {
    kvn_mat4 m = mat4_rotate(mat4_identity(), 0.7f, 1, 2, 3);
    m[12] = 4;
    m[13] = -2;
    m[14] = 0.5f;
    // A rotation element equals its own cofactor, so doubling it raises the determinant from 1 to
    // 1 plus its square: the matrix stays invertible, but its transpose no longer serves as
    // inverse.
    m[0] *= 2;
    expect_mat4_near(mat4_multiply(m, mat4_inverse(m)), mat4_identity(), 1e-5f);
    expect_mat4_near(mat4_multiply(mat4_inverse(m), m), mat4_identity(), 1e-5f);
}

TEST(Mat4MultiplyAssign, ReplacesTheLeftFactorByTheProduct) {
    kvn_mat4 a = mat4_rotate(mat4_identity(), 0.3f, 0, 0, 1);
    const kvn_mat4 b = mat4_rotate(mat4_identity(), 0.2f, 1, 0, 0);
    // Taken before the assignment below overwrites a.
    const kvn_mat4 product = mat4_multiply(a, b);
    mat4_multiply_assign(a, b);
    // Tolerance 0 demands the very same floats.
    expect_mat4_near(a, product, 0);
}

TEST(Quaternion, RoundTripsRotationsThroughEveryLargestComponent) {
    // Turns whose quaternion has w, x, y or z as its largest component.
    struct row {
        float radians, x, y, z;
    };
    const row rows[] = {{0.0f, 1, 0, 0},    {0.4f, 1, 1, 0},    {3.0f, 1, 0, 0},
                        {3.0f, 0, 1, 0.1f}, {3.0f, 0.1f, 0, 1}, {2.0f, -1, 2, 0.5f}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.radians);
        const kvn_mat4 rotation = mat4_rotate(mat4_identity(), r.radians, r.x, r.y, r.z);
        const kvn_quat q = quat_from_mat4(rotation);
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
        // Matrices are compared because q and -q describe the same rotation.
        expect_mat4_near(mat4_from_quat(q), rotation, 1e-5f);
    }
    // A quarter turn about z: (0, 0, sin 45, cos 45).
    const kvn_quat quarter = quat_from_mat4(mat4_rotate(mat4_identity(), 1.5707964f, 0, 0, 1));
    // Here the sign counts too: -q would pass the round trip but fail this.
    EXPECT_NEAR(quarter[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(quarter[3], std::sqrt(0.5f), 1e-6f);
}

TEST(Quaternion, TheProductAppliesTheRightFactorFirst) {
    const kvn_mat4 a = mat4_rotate(mat4_identity(), 0.9f, 0, 0, 1);
    const kvn_mat4 b = mat4_rotate(mat4_identity(), 0.5f, 1, 0, 0);
    // Turns about z and x do not commute, so swapped factors would show.
    const kvn_quat product = quat_multiply(quat_from_mat4(a), quat_from_mat4(b));
    expect_mat4_near(mat4_from_quat(product), mat4_multiply(a, b), 1e-5f);
}

TEST(Quaternion, NormalisingANullQuaternionGivesTheIdentity) {
    const kvn_quat identity = {0, 0, 0, 1};
    EXPECT_EQ(quat_normalised({0, 0, 0, 0}), identity);
    const kvn_quat half = quat_normalised({0, 0, 0, 2});
    EXPECT_EQ(half, identity);
    // The length is sqrt(4) = 2, so each component becomes 0.5.
    const kvn_quat n = quat_normalised({1, 1, 1, 1});
    EXPECT_FLOAT_EQ(n[0], 0.5f);
}
