// The placement of a 3D translation handle: drags of its parts, the
// default it returns to, its change mark, the panel's angles and its
// "ObjectHandle3D" element.
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/math/kvn_vec3f.h"
#include "keystone/3d/kvn_handle_transform.h"

namespace {

using t_part = kvn_handle_transform::t_part;
using t_vec4 = kvn_handle_transform::t_vec4;

// The angle is in radians, a quarter of a full turn, and it carries the x axis onto y and the y
// axis onto negative x.
kvn_mat4 quarter_turn_about_z() { return mat4_rotate(mat4_identity(), 1.5707964f, 0, 0, 1); }

void expect_vec4_near(const t_vec4& a, const t_vec4& b) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "component " << i;
}

}  // namespace

TEST(HandleTransform, ArrowsMoveAlongTheObjectsOwnAxes) {
    struct row {
        const char* name;
        kvn_mat4 rotation;
        t_part part;
        int dx, dy;
        t_vec4 expected;
    };
    // A hundred pixels move the handle one unit. A rightward drag of the x arrow gives 1 + 100 /
    // 100 = 2, while the z arrow counts rightward motion down, from 3 to 2. In the turned row the
    // same x drag comes out on y, because the step is taken along the rotated axis.
    const row rows[] = {
        {"x right", mat4_identity(), t_part::x_arrow, 100, 0, {2, 2, 3, 0}},
        {"x right, x turned onto y", quarter_turn_about_z(), t_part::x_arrow, 100, 0, {1, 3, 3, 0}},
        {"y up", mat4_identity(), t_part::y_arrow, 0, 100, {1, 3, 3, 0}},
        {"y sideways does nothing", mat4_identity(), t_part::y_arrow, 100, 0, {1, 2, 3, 0}},
        {"z right", mat4_identity(), t_part::z_arrow, 100, 0, {1, 2, 2, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        kvn_handle_transform handle;
        handle.set_rotation(r.rotation);
        handle.set_position({1, 2, 3, 0});
        handle.begin_drag(200, 300);
        EXPECT_TRUE(handle.drag_to(r.part, 200 + r.dx / 2, 300 + r.dy / 2));
        // With the press as the reference, the half-way motion is replaced by the full one. Steps
        // added up from call to call would end at 1.5 units instead of 1.
        EXPECT_TRUE(handle.drag_to(r.part, 200 + r.dx, 300 + r.dy));  // from the press, not the last motion
        expect_vec4_near(handle.get_position(), r.expected);
    }
}

TEST(HandleTransform, TheKnobAddsToEveryScaleComponentWithoutALimit) {
    kvn_handle_transform handle;
    handle.begin_drag(0, 0);
    handle.drag_to(t_part::scale_knob, 30, 50);
    // The vertical distance alone counts: 50 pixels add 0.5 to each component, and the 30 sideways
    // are ignored. The fourth component starts at 0, so it ends at 0.5 and not 1.5.
    expect_vec4_near(handle.get_scale(), {1.5f, 1.5f, 1.5f, 0.5f});
    handle.drag_to(t_part::scale_knob, 0, -300);
    // Counted from the scale at the press, -300 pixels give 1 - 3 = -2 and 0 - 3 = -3. A negative
    // scale is kept as it is.
    expect_vec4_near(handle.get_scale(), {-2, -2, -2, -3});
}

TEST(HandleTransform, RingsTurnAQuarterDegreeAPixelAboutTheOwnAxes) {
    kvn_handle_transform handle;
    handle.set_rotation(mat4_rotate(mat4_identity(), 0.5f, 1, 0, 0));
    // A copy taken before the drag, because the expected matrix has to build on the rotation at
    // the press.
    const kvn_mat4 start = handle.get_rotation();
    handle.begin_drag(10, 10);
    // The 360 pixels to the right make 90 degrees at a quarter degree each, with a negative sign
    // for this ring. The 30 vertical pixels play no part.
    ASSERT_TRUE(handle.drag_to(t_part::z_ring, 370, 40));
    // -90 degrees about the object's own z: start x turn(-90 about z).
    const kvn_mat4 expected = mat4_rotate(start, -1.5707964f, 0, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(handle.get_rotation()[i], expected[i], 1e-5f) << i;
    // A new press takes the rotation reached so far as its start, so the second turn is multiplied
    // onto the result of the first. The y ring turns positively for the same rightward motion.
    handle.begin_drag(0, 0);
    handle.drag_to(t_part::y_ring, 360, 0);
    const kvn_mat4 about_y = mat4_rotate(expected, 1.5707964f, 0, 1, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(handle.get_rotation()[i], about_y[i], 1e-5f) << i;
}

TEST(HandleTransform, ADragOfNoPartChangesNothing) {
    kvn_handle_transform handle;
    handle.set_position({1, 2, 3, 0});
    // Reading the mark also clears it, so the check after the drag can only see a change made by
    // the drag.
    EXPECT_TRUE(handle.take_changed());
    handle.begin_drag(0, 0);
    EXPECT_FALSE(handle.drag_to(t_part::none, 100, 100));
    EXPECT_FALSE(handle.take_changed());
    expect_vec4_near(handle.get_position(), {1, 2, 3, 0});
}

TEST(HandleTransform, ResetReturnsToTheStoredDefaultAndMarksTheChange) {
    kvn_handle_transform handle;
    EXPECT_TRUE(handle.take_changed());  // construction resets to the default
    EXPECT_FALSE(handle.take_changed());
    handle.set_position({0.5f, 1, 10, 0});
    handle.store_as_default();
    EXPECT_TRUE(handle.take_changed());
    handle.set_position({4, 4, 4, 0});
    handle.set_scale({2, 2, 2, 0});
    (void)handle.take_changed();
    handle.reset_to_default();
    EXPECT_TRUE(handle.take_changed());
    expect_vec4_near(handle.get_position(), {0.5f, 1, 10, 0});
    // No scale was set before the default was stored, so the default still holds the scale from
    // construction.
    expect_vec4_near(handle.get_scale(), {1, 1, 1, 0});
}

TEST(HandleTransform, TheModelMatrixScalesAfterTheTranslation) {
    kvn_handle_transform handle;
    handle.set_position({1, 0, 0, 0});
    handle.set_scale({2, 2, 2, 0});
    vec3f p{1, 0, 0};
    // The translation comes first: (1 + 1) x 2 = 4. The opposite order would give 1 x 2 + 1 = 3.
    p.transform(handle.model_matrix().data());
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST(HandleTransform, ThePlacementTurnsAndScalesAboutThePivot) {
    kvn_handle_transform handle;
    handle.set_pivot({0, 0, 1, 0});
    handle.set_rotation(quarter_turn_about_z());
    handle.set_scale({2, 2, 2, 0});
    handle.set_position({10, 0, 0, 0});
    vec3f at_pivot{0, 0, 1};
    // The pivot itself is unmoved by the turn and the scale, so it is shifted by the position
    // alone, from (0, 0, 1) to (10, 0, 1).
    at_pivot.transform(handle.placement(true).data());
    EXPECT_NEAR(at_pivot.x, 10, 1e-5f);
    EXPECT_NEAR(at_pivot.z, 1, 1e-5f);
    vec3f beside{1, 0, 1};
    // The point lies (1, 0, 0) from the pivot. The turn makes that (0, 1, 0), the scale (0, 2, 0),
    // and the pivot and position bring it to (10, 2, 1).
    beside.transform(handle.placement(true).data());
    EXPECT_NEAR(beside.x, 10, 1e-5f);
    EXPECT_NEAR(beside.y, 2, 1e-5f);
    // The transform changes the point in place, so it is set again before the second matrix.
    // Passing false leaves the scale out, and y stays at 1.
    beside = {1, 0, 1};
    beside.transform(handle.placement(false).data());
    EXPECT_NEAR(beside.y, 1, 1e-5f);
}

TEST(HandleTransform, ThePanelAnglesReadAndRebuildTheRotation) {
    kvn_handle_transform handle;
    handle.set_rotation(mat4_rotate(mat4_identity(), 0.7853982f, 1, 0, 0));
    const auto angles = handle.rotation_angles();
    EXPECT_NEAR(angles[0], 45, 1e-3f);
    EXPECT_NEAR(angles[1], 0, 1e-3f);
    EXPECT_NEAR(angles[2], 0, 1e-3f);
    // The angles are in degrees, unlike the radians given to the matrix functions. Two non-zero
    // angles also show that the order used to build the rotation matches the order used to read
    // it.
    handle.set_rotation_angles({45, 30, 0});
    const auto again = handle.rotation_angles();
    EXPECT_NEAR(again[0], 45, 1e-3f);
    EXPECT_NEAR(again[1], 30, 1e-3f);
    EXPECT_NEAR(again[2], 0, 1e-3f);
}

TEST(HandleTransform, TheElementRoundTripsAndBecomesTheDefault) {
    kvn_handle_transform written;
    written.set_position({0.25f, -1.5f, 7, 0});
    written.set_scale({1, 2, 3, 0});
    written.set_rotation(mat4_rotate(mat4_identity(), 0.3f, 1, 2, 3));
    TiXmlElement parent("Parent");
    written.save_xml(parent);
    const TiXmlElement* element = parent.FirstChildElement("ObjectHandle3D");
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element->Attribute("transform.x"), nullptr);
    EXPECT_NE(element->Attribute("rotation_v4.w"), nullptr);
    EXPECT_NE(element->Attribute("scale.z"), nullptr);

    kvn_handle_transform read;
    (void)read.take_changed();
    // The mark left by construction has been taken already, so the check that follows shows that
    // loading sets none.
    read.load_xml(*element);
    EXPECT_FALSE(read.take_changed());
    expect_vec4_near(read.get_position(), written.get_position());
    expect_vec4_near(read.get_scale(), written.get_scale());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(read.get_rotation()[i], written.get_rotation()[i], 1e-5f);
    read.set_position({9, 9, 9, 0});
    // Moving away and resetting shows that the load replaced the stored default as well as the
    // current placement.
    read.reset_to_default();
    expect_vec4_near(read.get_position(), written.get_position());

    // Missing attributes read as 0.
    kvn_handle_transform empty;
    empty.load_xml(TiXmlElement("ObjectHandle3D"));
    expect_vec4_near(empty.get_scale(), {0, 0, 0, 0});
}
