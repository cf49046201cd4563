// The projector calibration: a projector of known pose and field of view
// throws known scene points onto its image; the calibration from those
// image places finds the projector again. Too few points and degenerate
// points come back unsolved with the solver's text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/math/kvn_mat4.h"
#include "keystone/3d/kvn_projector_calibration.h"
#include "support/kvn_test_env.h"

namespace {

// Matches any part of a record's text and stops at the first hit, so it tells whether a message
// came but not how often.
bool logged(const kvn_test::log_recorder& log, const std::string& part) {
    for (const kvn_test::log_record& record : log.records()) {
        if (record.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// The pose and lens that the tests take as the truth. The field of view is vertical and in
// degrees, the aspect is width over height, and up is fixed to the scene's y axis in project(), so
// the line from eye to target must not be vertical.
struct synthetic_projector {
    vec3f eye;
    vec3f target;
    float fov;
    float aspect;
};

// The image place (fractions, y up) where the projector shows a point.
kvn_projector_calibration::t_point project(const synthetic_projector& projector, const vec3f& point) {
    // In view space the projector sits at the origin and looks along -z, so a point in front of it
    // has a negative z; dividing by -z below gives the perspective and keeps left and right as
    // they are.
    vec3f in_view = point;
    in_view.transform(mat4_look_at(projector.eye, projector.target, {0.0f, 1.0f, 0.0f}).data());
    // The constant is pi / 180, and the half angle is what the tangent needs. Only x is divided by
    // the aspect as well, which makes the field of view the vertical one.
    const float t = std::tan(projector.fov * 0.017453292f * 0.5f);
    const float ndc_x = (in_view.x / (t * projector.aspect)) / -in_view.z;
    const float ndc_y = (in_view.y / t) / -in_view.z;
    // Moves -1..1 to 0..1, so a point on the line of sight lands at (0.5, 0.5). The scene point
    // goes along unchanged as the other half of the pair.
    return {(ndc_x + 1.0f) * 0.5f, (ndc_y + 1.0f) * 0.5f, point};
}

std::vector<kvn_projector_calibration::t_point> project_all(const synthetic_projector& projector,
                                                            const std::vector<vec3f>& scene) {
    std::vector<kvn_projector_calibration::t_point> points;
    // Nothing is clipped: a point outside the image still gets a place, below 0 or above 1, so a
    // scene has to be chosen to fit its projector.
    for (const vec3f& p : scene) points.push_back(project(projector, p));
    return points;
}

// The corners of two unit squares, one at z = 0 and one at z = 1, and a few
// points between: a box the projector sees whole.
std::vector<vec3f> box_points() {
    return {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0},    {-1, 1, 0},          {-1, -1, 1},        {1, -1, 1},
            {1, 1, 1},   {-1, 1, 1}, {0, 0, 0.5f}, {0.5f, -0.3f, 0.2f}, {-0.4f, 0.6f, 0.8f}};
}

float distance(const vec3f& a, const vec3f& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST(ProjectorCalibration, RecoversAProjectorFromAnUnevenRig) {
    const synthetic_projector projectors[] = {
        {{0.5f, 1.0f, 10.0f}, {0.5f, 0.5f, 5.0f}, 30.0f, 16.0f / 9.0f},
        {{3.0f, 2.0f, 6.0f}, {0.0f, 0.0f, 0.5f}, 40.0f, 16.0f / 9.0f},
        {{-4.0f, 1.5f, 5.0f}, {0.2f, 0.1f, 0.0f}, 25.0f, 4.0f / 3.0f},
    };
    // Each size belongs to the projector of the same index and must have its aspect: 1920 / 1080
    // is 16:9 and 1024 / 768 is 4:3.
    const int sizes[][2] = {{1920, 1080}, {1920, 1080}, {1024, 768}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const synthetic_projector& projector = projectors[i];
        kvn_test::log_recorder log;
        const auto result =
            kvn_projector_calibration::solve(project_all(projector, box_points()), sizes[i][0], sizes[i][1]);
        // Stops the test on a failed solve, since the pose fields compared below mean something
        // only after a solution.
        ASSERT_TRUE(result.solved) << result.error;
        EXPECT_FALSE(result.planar);
        EXPECT_TRUE(logged(log, "M005: Positioned vertices are not planar."));
        EXPECT_LT(distance(result.eye, projector.eye), 0.01f);
        EXPECT_NEAR(result.fov, projector.fov, 0.05f);
        EXPECT_NEAR(result.aspect, projector.aspect, 0.005f);
        // The target lies 3 units ahead on the line of sight.
        const vec3f seen = {projector.target.x - projector.eye.x, projector.target.y - projector.eye.y,
                            projector.target.z - projector.eye.z};
        const float seen_length = distance(projector.target, projector.eye);
        // The direction is scaled to length 1 and then to 3. For the first projector the direction
        // is (0, -0.5, -5) with a length of about 5.02, which puts the expected target near (0.5,
        // 0.70, 7.01).
        const vec3f expected_target = {projector.eye.x + 3 * seen.x / seen_length,
                                       projector.eye.y + 3 * seen.y / seen_length,
                                       projector.eye.z + 3 * seen.z / seen_length};
        EXPECT_LT(distance(result.target, expected_target), 0.01f);
        // Up is the projector's y axis: square to the line of sight, and
        // upward for a projector that is not turned about it.
        EXPECT_NEAR(result.up.x * seen.x + result.up.y * seen.y + result.up.z * seen.z, 0.0f, 0.01f);
        // The dot product above is also zero for an up vector that points down, so the sign needs
        // this check of its own.
        EXPECT_GT(result.up.y, 0.5f);
    }
}

TEST(ProjectorCalibration, APlaneAtOneDepthUpToZeroPointOneIsPlanar) {
    // The limit is compared as a double: the float nearest 0.1 lies above it.
    struct row {
        std::vector<float> z;
        bool planar;
    };
    // The last row stays below the limit with every z and is still uneven, because the depths
    // differ among themselves. The row at -1 is planar, so the limit does not apply to the
    // magnitude of z.
    const row rows[] = {
        {{0, 0, 0, 0}, true},
        {{-1, -1, -1, -1}, true},
        {{0.09f, 0.09f, 0.09f, 0.09f}, true},
        {{0.1f, 0.1f, 0.1f, 0.1f}, false},
        {{0.2f, 0.2f, 0.2f, 0.2f}, false},
        {{0, 0, 0, 0.05f}, false},
    };
    for (const row& r : rows) {
        std::vector<kvn_projector_calibration::t_point> points;
        // The image place and x and y are the same for all points, which leaves z alone to decide
        // the answer.
        for (float z : r.z) points.push_back({0.5f, 0.5f, {0, 0, z}});
        EXPECT_EQ(kvn_projector_calibration::is_planar(points), r.planar) << r.z[0] << " " << r.z[3];
    }
}

TEST(ProjectorCalibration, APlanarRigReproducesItsImagePlacesWithoutM005) {
    // One view of a plane leaves the intrinsics loosely bound, so the check is
    // that the found projector shows the points where the user put them.
    const synthetic_projector projector = {{0.5f, 1.0f, 6.0f}, {0.0f, 0.0f, 0.0f}, 30.0f, 16.0f / 9.0f};
    std::vector<vec3f> plane;
    for (int y = -2; y <= 2; ++y) {
        // 25 points, all at z = 0. The term with x * x bends the rows, so that they are not
        // straight lines: x = 2, y = 1 gives (1, 0.6, 0), while x = 0, y = 1 gives (0, 0.4, 0).
        for (int x = -2; x <= 2; ++x) plane.push_back({0.5f * x, 0.4f * y + 0.05f * x * x, 0.0f});
    }
    const auto placed = project_all(projector, plane);
    kvn_test::log_recorder log;
    const auto result = kvn_projector_calibration::solve(placed, 1920, 1080);
    ASSERT_TRUE(result.solved) << result.error;
    EXPECT_TRUE(result.planar);
    EXPECT_FALSE(logged(log, "M005"));
    // project() takes the scene's y axis as up and not result.up, so a solution rolled about its
    // line of sight would miss the places below.
    const synthetic_projector found = {result.eye, result.target, result.fov, result.aspect};
    for (const auto& p : placed) {
        const auto again = project(found, p.position);
        // The tolerance is a fraction of the image: 0.01 is 19.2 pixels of the width of 1920 and,
        // for y, 10.8 of the height of 1080.
        EXPECT_NEAR(again.p2D_x, p.p2D_x, 0.01f);
        EXPECT_NEAR(again.p2D_y, p.p2D_y, 0.01f);
    }
}

TEST(ProjectorCalibration, TooFewOrDegeneratePointsAreRefusedWithTheSolversText) {
    const synthetic_projector projector = {{0.5f, 1.0f, 10.0f}, {0.5f, 0.5f, 5.0f}, 30.0f, 16.0f / 9.0f};
    struct row {
        const char* name;
        std::vector<vec3f> scene;
    };
    // The first three rows fail by their number, the third with uneven depths so that the refusal
    // does not depend on a planar rig. The last two have four and five entries, enough by count,
    // but their points span only a spot or a line, which does not fix a pose.
    const row rows[] = {
        {"none", {}},
        {"three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"three uneven", {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}},
        {"one point four times", {{0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}}},
        {"collinear on the plane", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto result = kvn_projector_calibration::solve(project_all(projector, r.scene), 1920, 1080);
        EXPECT_FALSE(result.solved);
        EXPECT_FALSE(result.error.empty());
    }
    // Index 1 is the row "three", so a row inserted before it would change what this checks. The
    // text has to name the minimum of four.
    const auto three = kvn_projector_calibration::solve(project_all(projector, rows[1].scene), 1920, 1080);
    EXPECT_NE(three.error.find("< 4"), std::string::npos) << three.error;
}

TEST(ProjectorCalibration, TheProjectionOfANewProjector) {
    const kvn_mat4 p = kvn_projector_calibration::projection(30.0f, 16.0f / 9.0f);
    // 15 degrees is half the field of view of 30 passed above.
    const double t = std::tan(15.0 * 3.141592653589793 / 180.0);
    EXPECT_NEAR(p[0], 1.0 / (t * 16.0 / 9.0), 1e-5);
    EXPECT_NEAR(p[5], 1.0 / t, 1e-5);
    // Near is 0.1 and far 500. The quotient is formed in double and narrowed once at the end,
    // about -1.0004.
    EXPECT_FLOAT_EQ(p[10], static_cast<float>(-(500 + 0.1) / (500 - 0.1)));
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[14], static_cast<float>(-(2 * 500 * 0.1) / (500 - 0.1)));
    // These eleven and the five checked above make up all 16 elements. With element 15 zero and
    // element 11 at -1, the clip w is -z, the depth in front of the projector.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(p[i], 0.0f) << i;
}

TEST(ProjectorCalibration, TheRefusalNamesTheSelectedAndPositionedCounts) {
    EXPECT_EQ(kvn_projector_calibration::not_enough_caption(), "Not enough vertices selected");
    // The selected count comes first and the positioned count second; two different numbers show
    // up a swap.
    EXPECT_EQ(kvn_projector_calibration::not_enough_text(7, 3),
              "For calibration you need to select and position at least four vertices\n\nSelected: 7\n"
              "Positioned (green): 3\n");
}

TEST(ProjectorCalibration, OnlyPositionedVerticesTakePartInAscendingIndexOrder) {
    kvn_projector_calibration::t_selection selection;
    // The insertion order is 9, 2, 5, 7, so the expected 2, 7, 9 cannot come from the order of
    // insertion.
    for (int index : {9, 2, 5, 7}) {
        t_selected_vertex& vertex = selection[index];
        vertex.id = index;
        // Vertex 5 is selected but not positioned: it has to be missing from the points and from
        // the count.
        vertex.is_positioned = index == 5 ? 0 : 1;
        vertex.p2D_x = 0.1f * static_cast<float>(index);
        vertex.position = {static_cast<float>(index), 0, 0};
    }
    const auto points = kvn_projector_calibration::positioned_points(selection);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].position.x, 2);
    EXPECT_FLOAT_EQ(points[1].position.x, 7);
    // Index 9 comes last, and its image place 0.1 * 9 shows that the place travels with its own
    // vertex.
    EXPECT_FLOAT_EQ(points[2].p2D_x, 0.9f);
    EXPECT_EQ(kvn_projector_calibration::count_positioned(selection), 3);
}
