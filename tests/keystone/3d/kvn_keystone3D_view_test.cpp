// The 3D element's editor view: reset, zoom with its distance limits, orbit,
// pan, the drag's choice by modifier, and the projection and light matrices
// against their closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "keystone/3d/kvn_keystone3D_view.h"

namespace {

// Each component is held to the tolerance on its own, so this is a box around the expected point
// and not a distance; a failure names the axis that is off.
void expect_near(const vec3f& actual, const vec3f& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

kvn_keystone3D_view looking_down_z(float distance) {
    kvn_keystone3D_view view;
    view.eye = {0, 0, distance};
    view.look = {0, 0, 0};
    view.up = {0, 1, 0};
    return view;
}

}  // namespace

TEST(Keystone3DView, ResetKeepsTheLookPointsXAndZ) {
    kvn_keystone3D_view view;
    view.look = {3, 7, -2};
    view.up = {1, 0, 0};
    view.reset();
    // The eye and the up vector go to fixed values whatever they were, while of the look point
    // only y is replaced, here 7 by 1.
    expect_near(view.eye, {10, 10, 10});
    expect_near(view.look, {3, 1, -2});
    expect_near(view.up, {0, 1, 0});
}

TEST(Keystone3DView, ZoomHoldsTheDistanceToItsLimitsBeforeTheFactor) {
    struct t_case {
        float distance;
        float factor;
        float expected;
    };
    // 1000 is first cut to 250 and then scaled, 250 * 0.95 = 237.5; 0.1 is first raised to 0.5,
    // and 0.5 * 1.05 = 0.525. Limiting after the factor would give 250 and 0.5 instead.
    for (const t_case& c : {t_case{10, 0.95f, 9.5f}, t_case{1000, 0.95f, 237.5f}, t_case{0.1f, 1.05f, 0.525f}}) {
        kvn_keystone3D_view view = looking_down_z(c.distance);
        view.zoom(c.factor);
        expect_near(view.eye, {0, 0, c.expected});
    }
    // No line between coinciding points: nothing moves (no NaN).
    kvn_keystone3D_view none = looking_down_z(0);
    none.zoom(0.5f);
    expect_near(none.eye, {0, 0, 0});
}

TEST(Keystone3DView, OrbitTurnsAboutTheVerticalAndTheSideAxis) {
    kvn_keystone3D_view yaw = looking_down_z(10);
    yaw.orbit(90, 0);
    expect_near(yaw.eye, {10, 0, 0});
    kvn_keystone3D_view pitch = looking_down_z(10);
    pitch.orbit(0, 90);  // about the side axis (1, 0, 0)
    expect_near(pitch.eye, {0, -10, 0});
    expect_near(pitch.up, {0, 1, 0});
}

TEST(Keystone3DView, DragZoomsWithShiftPansWithCtrlAndOrbitsOtherwise) {
    kvn_keystone3D_view zoom = looking_down_z(10);
    zoom.drag(0, 100, true, false);
    expect_near(zoom.eye, {0, 0, 9});

    kvn_keystone3D_view pan = looking_down_z(10);
    // Eye and look point move by the same offset, so direction and distance stay; at this distance
    // a drag of 100 is a shift of 0.1 against the drag.
    pan.drag(100, 200, false, true);
    expect_near(pan.eye, {-0.1f, -0.2f, 10});
    expect_near(pan.look, {-0.1f, -0.2f, 0});

    kvn_keystone3D_view orbit = looking_down_z(10);
    orbit.drag(-9000, 0, false, false);  // yaw 90 degrees
    expect_near(orbit.eye, {10, 0, 0}, 1e-3f);
}

TEST(Keystone3DView, ProjectionLightAndBiasFollowTheirClosedForms) {
    // Half of a 50 degree vertical field of view, in radians.
    const float t = std::tan(25.0f * 3.14159265f / 180.0f);
    const kvn_mat4 p = kvn_keystone3D_view::projection(2.0f);
    EXPECT_NEAR(p[0], 1.0f / (2.0f * t), 1e-5f);
    EXPECT_NEAR(p[5], 1.0f / t, 1e-5f);
    // Elements 10 and 14 fit -(f + n) / (f - n) and -2fn / (f - n) with near 0.1 and far 500.
    EXPECT_FLOAT_EQ(p[10], -1.0004000664f);
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[14], -0.2000400126f);
    EXPECT_EQ(p[15], 0.0f);

    const kvn_keystone3D_view view = looking_down_z(10);
    const auto light = view.light_position();
    EXPECT_NEAR(light[0], std::sin(25.0f) * 10.0f, 1e-4f);
    EXPECT_NEAR(light[1], 5.0f, 1e-5f);
    EXPECT_NEAR(light[2], std::cos(25.0f) * 10.0f, 1e-4f);
    EXPECT_EQ(light[3], 0.0f);
    // The light's view is the look-at from 5 above the eye, turned about y.
    const kvn_mat4 expected = mat4_rotate(mat4_look_at({0, 5, 10}, {0, 0, 0}, {0, 1, 0}), 25.0f, 0, 1, 0);
    const kvn_mat4 actual = view.light_view_matrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;

    const kvn_mat4 b = kvn_keystone3D_view::shadow_bias();
    // Scale 0.5 and offset 0.5 take clip coordinates from -1..1 to the 0..1 of a shadow map: -1
    // becomes 0, and 1 stays 1.
    EXPECT_EQ(b[0], 0.5f);
    EXPECT_EQ(b[12], 0.5f);
    EXPECT_EQ(b[15], 1.0f);
}
