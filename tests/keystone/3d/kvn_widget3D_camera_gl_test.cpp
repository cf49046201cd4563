// The projector camera of a 3D element under Xvfb: its matrices against
// their closed form, the order in which it asks for changes, calibration
// from vertices that a known projector shows (planar and uneven rigs, too
// few vertices with and without the box), "Reset Camera" after a
// calibration, its XML, the mouse on the frustum and the red frustum drawn
// in front of the projector.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_report.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/3d/kvn_widget3D_translation_handle.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

// The side length in pixels. The positions (40, 32) and (56, 32) read and picked in the drawing
// tests are worked out for 64, so a change here moves them too.
constexpr int camera_window = 64;

float camera_distance(const vec3f& a, const vec3f& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Returns the full text of each matching record in recorded order, so that a test can check how
// often a message came and not just that it came.
std::vector<std::string> camera_log_lines(const kvn_test::log_recorder& log, const std::string& part) {
    std::vector<std::string> found;
    for (const kvn_test::log_record& r : log.records())
        if (r.text.find(part) != std::string::npos) found.push_back(r.text);
    return found;
}

// A projector of known pose: where it shows a scene point, in fractions of
// its image with y up.
struct camera_known_projector {
    vec3f eye;
    vec3f target;
    float fov;
    float aspect;

    // Builds the vertex as it stands once the user has put it in its place: flagged as positioned,
    // with the image place that this projector gives the point. The point has to lie in front of
    // the projector, where the view z is negative and -seen.z positive.
    t_selected_vertex shows(std::int32_t index, const vec3f& point) const {
        vec3f seen = point;
        seen.transform(mat4_look_at(eye, target, {0.0f, 1.0f, 0.0f}).data());
        // Half of the vertical field of view, turned from degrees into radians; x is divided by
        // the aspect in addition.
        const float t = std::tan(fov * 0.017453292f * 0.5f);
        t_selected_vertex vertex;
        vertex.id = index;
        vertex.is_positioned = 1;
        vertex.p2D_x = ((seen.x / (t * aspect)) / -seen.z + 1.0f) * 0.5f;
        vertex.p2D_y = ((seen.y / t) / -seen.z + 1.0f) * 0.5f;
        vertex.position = point;
        return vertex;
    }

    kvn_widget3D_camera::t_selection selection(const std::vector<vec3f>& points) const {
        // The keys run 0, 10, 20 and so on, so a vertex index differs from the point's place in
        // the list, and code that mixes the two up does not find its vertex.
        kvn_widget3D_camera::t_selection result;
        for (std::size_t i = 0; i < points.size(); ++i)
            result[static_cast<std::int32_t>(i) * 10] = shows(static_cast<std::int32_t>(i) * 10, points[i]);
        return result;
    }
};

// A grid of 5 x 4 points on the plane z = 0.
std::vector<vec3f> camera_plane_points() {
    // x runs from -1 to 1 and y from -0.75 to 0.75, both in steps of 0.5: 20 points around the
    // origin, far more than the four a calibration needs.
    std::vector<vec3f> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) points.push_back({-1.0f + 0.5f * i, -0.75f + 0.5f * j, 0.0f});
    return points;
}

// Two unit squares at z = 0 and z = 1 and points between them.
std::vector<vec3f> camera_box_points() {
    // The depths run from 0 to 1, which makes the rig uneven and leads the calibration past its
    // planar case.
    return {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0},    {-1, 1, 0},          {-1, -1, 1},        {1, -1, 1},
            {1, 1, 1},   {-1, 1, 1}, {0, 0, 0.5f}, {0.5f, -0.3f, 0.2f}, {-0.4f, 0.6f, 0.8f}};
}

// 16:9, the same aspect as the projectors whose points are calibrated against it; a rectangle of
// another shape would contradict the image fractions.
const kvn_widget3D_camera::t_output_rect camera_full_hd = {0, 0, 1920, 1080};

// Gives each test a fresh window, scratch settings, recorded dialogs and a newly built camera.
// SetUp puts the state shared between tests back to its start before the camera is built, and
// TearDown destroys the camera while the GL context still exists, then looks for GL errors.
class ProjectorCameraGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The shadow outlives a test, but the window does not: what it holds about the previous
        // context would not be true of this new one.
        gl_shadow() = kvn_gl_shadow{};
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // The picked ids are shared state too; an id left by an earlier test could make a new
        // camera believe the cursor is on it.
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        reset_error_session();
        // Built last, once the context, the working folder and the error session are in place.
        camera.emplace();
    }
    void TearDown() override {
        // Destroyed before the error check, so that a GL error raised while the camera goes away
        // fails the test as well.
        camera.reset();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
    }
    // The projector stands at z = 1 and looks at the origin with a wide
    // lens; the view looks at the scene from the side, so the scene's z runs
    // along the window's x: z = -2 at the left edge (pixel 0), 2 at the
    // right (pixel 64). Cleared to black.
    void side_view() {
        camera->set_eye({0, 0, 1});
        camera->set_target({0, 0, 0});
        // At 90 degrees the half angle's tangent is 1, so the frustum is as high above and below
        // its axis as it is far from the projector: 0.5 away it spans 0.5 each way, and the middle
        // row of the window lies well within it.
        camera->set_fov(90.0f);
        set_viewport_int(0, 0, camera_window, camera_window);
        matrix_mode_projection();
        load_identity_matrix();
        // Four units across 64 pixels are 16 pixels per unit.
        set_ortho(-2, 2, -2, 2, -10, 10);
        matrix_mode_modelview();
        load_identity_matrix();
        // A quarter turn about y takes (0, 0, z) to (z, 0, 0). The projector at z = 1 therefore
        // stands at pixel (1 + 2) * 16 = 48.
        rotate_matrix(90.0f, 0, 1, 0);
        // Without depth test and blending, what is drawn reaches the pixel as it is, not hidden or
        // mixed with the black.
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void expect_near(const vec3f& a, const vec3f& b, float tolerance) {
        // Compares the straight distance between the points, so the tolerance is a radius and not
        // a limit per axis.
        EXPECT_LT(camera_distance(a, b), tolerance)
            << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
    }
    // Camera, target and up before and after must match exactly.
    struct pose {
        vec3f eye, target, up;
        float fov, aspect;
    };
    pose pose_now() {
        return {camera->get_eye(), camera->get_target(), camera->get_up(), camera->get_fov(), camera->get_aspect()};
    }
    // Meant for calls that must leave the camera alone. The lens is compared without a tolerance,
    // so even a value computed anew with a rounding difference counts as a change.
    void expect_same_pose(const pose& before) {
        const pose after = pose_now();
        EXPECT_TRUE(after.eye.equals(before.eye));
        EXPECT_TRUE(after.target.equals(before.target));
        EXPECT_TRUE(after.up.equals(before.up));
        EXPECT_EQ(after.fov, before.fov);
        EXPECT_EQ(after.aspect, before.aspect);
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the window and the settings and goes after them.
    kvn_test::temp_home home;
    kvn_test::gl_window window{camera_window, camera_window};
    std::optional<kvn_test::scoped_cwd> program_folder;
    // Optional, because the camera must not be built with the fixture but only after SetUp has
    // prepared the shared state, and must go before the window does.
    std::optional<kvn_widget3D_camera> camera;
    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
};

}  // namespace

TEST_F(ProjectorCameraGl, ANewCameraGivesTheClosedFormMatrices) {
    kvn_mat4 projection{};
    kvn_mat4 view{};
    camera->compute_view_matrix(projection, view);
    // 15 degrees is half of a new camera's field of view of 30.
    const float t = std::tan(15.0f * 3.14159265f / 180.0f);
    for (int i = 0; i < 16; ++i) {
        float expected = 0.0f;
        if (i == 0) expected = 1.0f / (t * 16.0f / 9.0f);
        if (i == 5) expected = 1.0f / t;
        // This and the -0.20004 of element 14 follow from near 0.1 and far 500: -(500.1 / 499.9)
        // and -(100 / 499.9), rounded within the tolerance.
        if (i == 10) expected = -1.0004f;
        if (i == 11) expected = -1.0f;
        if (i == 14) expected = -0.20004f;
        EXPECT_NEAR(projection[i], expected, 1e-5f) << "element " << i;
    }
    // The view takes the eye (0.5, 1, 10) to the origin and the target
    // (0.5, 0.5, 5) onto the -z axis at their distance; the scene's y axis
    // stays up.
    vec3f eye = {0.5f, 1.0f, 10.0f};
    vec3f target = {0.5f, 0.5f, 5.0f};
    // Measured before the transforms below, which overwrite both points; it is sqrt(0.5 * 0.5 + 5
    // * 5), about 5.02.
    const float d = camera_distance(eye, target);
    eye.transform(view.data());
    target.transform(view.data());
    expect_near(eye, {0, 0, 0}, 1e-5f);
    expect_near(target, {0, 0, -d}, 1e-4f);
    // One unit above the eye. The camera looks slightly down, so in its view the point is a little
    // less than one unit up, about 0.995.
    vec3f above = {0.5f, 2.0f, 10.0f};
    above.transform(view.data());
    EXPECT_GT(above.y, 0.9f);
    EXPECT_NEAR(above.x, 0.0f, 1e-5f);
}

TEST_F(ProjectorCameraGl, ChangesAreAskedInOrderAndOnlyUntilOneAnswers) {
    // A new camera's handles carry the mark of their construction.
    EXPECT_TRUE(camera->take_changed()) << "the eye handle";
    // A call that finds a mark answers at once and leaves the later ones standing. A new camera
    // thus needs two calls before it is quiet, which is why other tests call take_changed() twice
    // before they start.
    EXPECT_TRUE(camera->take_changed()) << "the target handle, not asked before";
    EXPECT_FALSE(camera->take_changed());

    // Three marks are now set together, and it takes three calls to clear them, one for each.
    camera->set_fov(40.0f);
    camera->get_eye_handle().set_position({1, 2, 3, 0});
    camera->get_target_handle().set_position({0, 0, 0, 0});
    EXPECT_TRUE(camera->take_changed()) << "the camera's own mark";
    EXPECT_TRUE(camera->take_changed()) << "the eye handle";
    EXPECT_TRUE(camera->take_changed()) << "the target handle";
    EXPECT_FALSE(camera->take_changed());
}

TEST_F(ProjectorCameraGl, APlanarRigFindsTheProjectorWithoutM005) {
    const camera_known_projector projector = {{1.0f, 1.5f, 5.0f}, {0.0f, 0.0f, 0.0f}, 35.0f, 16.0f / 9.0f};
    kvn_test::log_recorder log;
    // The flag true stands for the calibration that runs by itself when a vertex is positioned;
    // false is the one from the "Calibrate" button. They differ in how a refusal is told, not in
    // the result expected here.
    ASSERT_TRUE(camera->calibrate_2D3D_openCV(projector.selection(camera_plane_points()), camera_full_hd, true, dialogs,
                                              *config));
    EXPECT_TRUE(camera_log_lines(log, "M005").empty());
    // The tolerances are wider than for the uneven rig, 0.05 against 0.01 for the eye and 0.3
    // against 0.05 for the lens, because a single plane holds distance and field of view less
    // firmly.
    expect_near(camera->get_eye(), projector.eye, 0.05f);
    EXPECT_NEAR(camera->get_fov(), projector.fov, 0.3f);
    EXPECT_NEAR(camera->get_aspect(), projector.aspect, 0.01f);
    // The target lies 3 units ahead on the line of sight.
    const float seen = camera_distance(projector.eye, projector.target);
    // The projector's own target is about 5.32 away, so the camera's target is a different point
    // on the same line, near (0.44, 0.65, 2.18).
    const vec3f ahead = {projector.eye.x + 3 * (projector.target.x - projector.eye.x) / seen,
                         projector.eye.y + 3 * (projector.target.y - projector.eye.y) / seen,
                         projector.eye.z + 3 * (projector.target.z - projector.eye.z) / seen};
    expect_near(camera->get_target(), ahead, 0.05f);
    EXPECT_GT(camera->get_up().y, 0.5f);
    // A successful calibration leaves a mark, so that whoever asks learns of the new pose.
    EXPECT_TRUE(camera->take_changed());
}

TEST_F(ProjectorCameraGl, AnUnevenRigIsLoggedAsM005AndStillCalibrates) {
    const camera_known_projector projector = {{3.0f, 2.0f, 6.0f}, {0.0f, 0.0f, 0.5f}, 40.0f, 16.0f / 9.0f};
    kvn_test::log_recorder log;
    ASSERT_TRUE(camera->calibrate_2D3D_openCV(projector.selection(camera_box_points()), camera_full_hd, false, dialogs,
                                              *config));
    // Exactly one line: the note must not come again within a single calibration.
    EXPECT_EQ(camera_log_lines(log, "M005: Positioned vertices are not planar.").size(), 1u);
    expect_near(camera->get_eye(), projector.eye, 0.01f);
    EXPECT_NEAR(camera->get_fov(), projector.fov, 0.05f);
    // Even from the button an uneven rig opens no box; the log note is all there is, and the
    // calibration goes on.
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(ProjectorCameraGl, ResetReturnsToTheCalibratedPlaceWithTheFirstLens) {
    // The field of view of 40 and the aspect of 4:3 both differ from the first lens, so the test
    // can tell whether reset() brings back 30 and 16:9.
    const camera_known_projector projector = {{3.0f, 2.0f, 6.0f}, {0.0f, 0.0f, 0.5f}, 40.0f, 4.0f / 3.0f};
    ASSERT_TRUE(camera->calibrate_2D3D_openCV(projector.selection(camera_box_points()), {0, 0, 1024, 768}, true,
                                              dialogs, *config));
    // Taken from the camera and not from the projector: the solver's result is only close to the
    // truth, while reset() has to restore that result itself.
    const vec3f eye = camera->get_eye();
    const vec3f target = camera->get_target();
    camera->get_eye_handle().set_position({9, 9, 9, 0});
    camera->get_target_handle().set_position({-9, -9, -9, 0});
    // The two parts come from different places: eye and target from the last calibration, field of
    // view and aspect from a new camera.
    camera->reset();
    EXPECT_TRUE(camera->get_eye().equals(eye));
    EXPECT_TRUE(camera->get_target().equals(target));
    EXPECT_EQ(camera->get_fov(), 30.0f);
    EXPECT_EQ(camera->get_aspect(), 16.0f / 9.0f);
}

TEST_F(ProjectorCameraGl, TooFewPositionedVerticesChangeNothing) {
    const camera_known_projector projector = {{1.0f, 1.5f, 5.0f}, {0.0f, 0.0f, 0.0f}, 35.0f, 16.0f / 9.0f};
    kvn_widget3D_camera::t_selection selection = projector.selection(camera_plane_points());
    // Five selected, three of them positioned.
    while (selection.size() > 5) selection.erase(std::prev(selection.end()));
    // The keys left are 0, 10, 20, 30 and 40; taking the mark from the first two leaves 20, 30 and
    // 40, one short of four.
    selection.begin()->second.is_positioned = 0;
    std::next(selection.begin())->second.is_positioned = 0;
    ASSERT_EQ(kvn_widget3D_camera::count_positioned(selection), 3);
    EXPECT_FALSE(kvn_widget3D_camera::has_enough_positioned(selection));
    // Clears the marks of the two handles from their construction, so that a mark found after the
    // refusals could only come from the calibration.
    static_cast<void>(camera->take_changed());
    static_cast<void>(camera->take_changed());
    const pose before = pose_now();

    // The "Calibrate" button shows why.
    kvn_test::log_recorder log;
    EXPECT_FALSE(camera->calibrate_2D3D_openCV(selection, camera_full_hd, false, dialogs, *config));
    // Asserted before the first box is read, as an empty list has no element 0.
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Not enough vertices selected");
    EXPECT_EQ(dialogs.boxes()[0].message,
              "For calibration you need to select and position at least four vertices\n\n"
              "Selected: 5\nPositioned (green): 3\n");
    EXPECT_EQ(dialogs.boxes()[0].style, wxOK);
    expect_same_pose(before);
    EXPECT_FALSE(camera->take_changed());

    // Positioning a vertex calibrates on its own: the solver's refusal is a
    // coded note, and no box.
    EXPECT_FALSE(camera->calibrate_2D3D_openCV(selection, camera_full_hd, true, dialogs, *config));
    // The list still holds the box of the first call; a second entry would mean that the automatic
    // calibration interrupted the user.
    EXPECT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(camera_log_lines(log, "M018: Cannot calibrate the projector").size(), 1u);
    expect_same_pose(before);
    EXPECT_FALSE(camera->take_changed());
}

TEST_F(ProjectorCameraGl, DegeneratePointsAreRefusedLoudlyFromTheButton) {
    // Four positioned vertices on one spot: the solver finds no projector.
    kvn_widget3D_camera::t_selection selection;
    // Four entries satisfy the count, so there is no box about missing vertices and the refusal
    // has to come from the solver.
    for (std::int32_t i = 0; i < 4; ++i) {
        selection[i].id = i;
        selection[i].is_positioned = 1;
        selection[i].p2D_x = 0.5f;
        selection[i].p2D_y = 0.5f;
    }
    const pose before = pose_now();
    kvn_test::log_recorder log;
    EXPECT_FALSE(camera->calibrate_2D3D_openCV(selection, camera_full_hd, false, dialogs, *config));
    // Only records of error level are taken: after a press of the button the refusal must be an
    // error and not a mere note.
    const auto errors = log.texts(wxLOG_Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("M018: Cannot calibrate the projector"), std::string::npos) << errors[0];
    expect_same_pose(before);
}

TEST_F(ProjectorCameraGl, XmlRoundTripsAndReadsWhatIsThere) {
    camera->get_eye_handle().set_position({1, 2, 3, 0});
    camera->get_target_handle().set_position({-1, 0.5f, -2, 0});
    // 0.64 + 0.36 = 1: the vector already has length 1, so scaling it to unit length would not
    // change it.
    camera->set_up({0.0f, 0.8f, 0.6f});
    // 42.5 and 1.25 are exact in binary, so the texts compared below have no rounding digits.
    camera->set_fov(42.5f);
    camera->set_aspect(1.25f);
    TiXmlElement parent("Keystone2Element3D");
    camera->save(parent);
    const TiXmlElement* saved = parent.FirstChildElement("Filebased3DCamera");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->Attribute("FOV"), "42.5");
    EXPECT_STREQ(saved->Attribute("aspect"), "1.25");

    // A second camera with its initial values, so that what it shows after load() was read from
    // the element and not left from saving.
    kvn_widget3D_camera read;
    read.load(*saved);
    expect_near(read.get_eye(), {1, 2, 3}, 1e-5f);
    expect_near(read.get_target(), {-1, 0.5f, -2}, 1e-5f);
    expect_near(read.get_up(), {0.0f, 0.8f, 0.6f}, 1e-5f);
    EXPECT_FLOAT_EQ(read.get_fov(), 42.5f);
    EXPECT_FLOAT_EQ(read.get_aspect(), 1.25f);

    // Only what the element holds is read: no handles, no aspect.
    kvn_widget3D_camera partial;
    // The attribute that is present is taken over, and what is missing keeps the values of a new
    // camera instead of becoming zero.
    TiXmlElement only_fov("Filebased3DCamera");
    only_fov.SetAttribute("FOV", "50");
    partial.load(only_fov);
    EXPECT_FLOAT_EQ(partial.get_fov(), 50.0f);
    EXPECT_EQ(partial.get_aspect(), 16.0f / 9.0f);
    expect_near(partial.get_eye(), {0.5f, 1, 10}, 1e-6f);

    // A single handle is the eye's.
    TiXmlElement one_handle("Filebased3DCamera");
    // InsertEndChild adds a copy, so the saved element stays whole. The handles share one element
    // name and are told apart by their order, the eye first.
    one_handle.InsertEndChild(*saved->FirstChildElement("ObjectHandle3D"));
    kvn_widget3D_camera eye_only;
    eye_only.load(one_handle);
    expect_near(eye_only.get_eye(), {1, 2, 3}, 1e-5f);
    expect_near(eye_only.get_target(), {0.5f, 0.5f, 5}, 1e-6f);
}

TEST_F(ProjectorCameraGl, AGarbledLensIsReportedAndChangesNoValue) {
    // Each row pairs one bad value with a good one: not a number, NaN, negative and zero. The good
    // one must not be taken over either: "abc" with "1.5" leaves the aspect at 16:9, and "60" with
    // "nan" leaves the field of view at 30.
    const char* const rows[][2] = {{"abc", "1.5"}, {"60", "nan"}, {"-30", "1.5"}, {"60", "0"}};
    for (const auto& row : rows) {
        // Starts each row with a new error session, so that the report of one row cannot influence
        // the count in the next.
        reset_error_session();
        kvn_test::log_recorder log;
        TiXmlElement element("Filebased3DCamera");
        element.SetAttribute("FOV", row[0]);
        element.SetAttribute("aspect", row[1]);
        kvn_widget3D_camera read;
        read.load(element);
        const auto errors = log.texts(wxLOG_Error);
        ASSERT_EQ(errors.size(), 1u) << row[0] << " " << row[1];
        EXPECT_NE(errors[0].find("LS002: Cannot load Filebased3DCamera. Possibly corrupted file."), std::string::npos)
            << errors[0];
        EXPECT_EQ(read.get_fov(), 30.0f) << row[0];
        EXPECT_EQ(read.get_aspect(), 16.0f / 9.0f) << row[1];
    }
}

TEST_F(ProjectorCameraGl, TheMouseOnTheFrustumTogglesHandlesAndPanelAndPassesOn) {
    // Clears the handles' construction marks; otherwise they would answer the checks for a change
    // after the double clicks.
    static_cast<void>(camera->take_changed());
    static_cast<void>(camera->take_changed());
    // The camera acts on the event and still reports it as not consumed, so that other receivers
    // get it too. This holds for each of the mouse events in this test.
    EXPECT_EQ(camera->handle_event(wxMouseEvent(wxEVT_LEFT_DCLICK)), t_eventreceiver_event_result::event_not_consumed);
    EXPECT_TRUE(camera->is_show_handles());
    EXPECT_TRUE(camera->is_panel_open());
    EXPECT_TRUE(camera->take_changed());
    EXPECT_EQ(camera->handle_event(wxMouseEvent(wxEVT_RIGHT_DCLICK)), t_eventreceiver_event_result::event_not_consumed);
    EXPECT_FALSE(camera->is_show_handles());
    EXPECT_FALSE(camera->is_panel_open());
    EXPECT_TRUE(camera->take_changed());

    // A right release opens the panel alone.
    EXPECT_EQ(camera->handle_event(wxMouseEvent(wxEVT_RIGHT_UP)), t_eventreceiver_event_result::event_not_consumed);
    EXPECT_TRUE(camera->is_panel_open());
    EXPECT_FALSE(camera->is_show_handles());

    // A left release turns both handles to the projector's axes. Looking
    // along +x: its z axis points back along -x, its x axis along +z.
    camera->get_target_handle().set_position({5.5f, 1.0f, 10.0f, 0});
    EXPECT_EQ(camera->handle_event(wxMouseEvent(wxEVT_LEFT_UP)), t_eventreceiver_event_result::event_not_consumed);
    for (kvn_widget3D_translation_handle* handle : {&camera->get_eye_handle(), &camera->get_target_handle()}) {
        // The matrix is stored by columns: elements 0 to 2 are the x axis, 4 to 6 the y axis and 8
        // to 10 the z axis. The x axis is y cross z, here (0, 1, 0) x (-1, 0, 0) = (0, 0, 1).
        const kvn_mat4& r = handle->get_rotation();
        expect_near({r[0], r[1], r[2]}, {0, 0, 1}, 1e-5f);
        expect_near({r[4], r[5], r[6]}, {0, 1, 0}, 1e-5f);
        expect_near({r[8], r[9], r[10]}, {-1, 0, 0}, 1e-5f);
        // The elements outside the 3 x 3 part stay those of a pure rotation; the handle's place
        // must not get into it.
        EXPECT_EQ(r[3], 0.0f);
        EXPECT_EQ(r[12], 0.0f);
        EXPECT_EQ(r[15], 1.0f);
    }
}

TEST_F(ProjectorCameraGl, ThePanelShowsTheHandlesAndResetsTheCamera) {
    const kvn_test::main_frame_scope main_frame;  // the panel reads the DPI scale
    kvn_test::keystone_panel_imgui ui;
    ui.body = [&] { camera->draw_camera_panel(); };
    // The header does not push its label: the fields sit under the window.
    ui.set_open(ui.id_of({"Video Projector##0"}), true);
    // Without these two calls the check after the click could pass on a mark from construction.
    static_cast<void>(camera->take_changed());
    static_cast<void>(camera->take_changed());
    // Dear ImGui does not show what follows "##" but counts it in the id, so the label here must
    // match the panel's, number included.
    ASSERT_TRUE(ui.click(ui.id_of({"Show handles##5"})));
    EXPECT_TRUE(camera->is_show_handles());
    EXPECT_FALSE(camera->is_panel_open()) << "the checkbox shows the handles alone";
    EXPECT_TRUE(camera->take_changed());

    camera->get_eye_handle().set_position({3, 3, 3, 0});
    camera->set_fov(60.0f);
    camera->set_aspect(1.0f);
    ASSERT_TRUE(ui.click(ui.id_of({"Reset Camera##6"})));
    // No calibration came before, so the button goes back to the place of a new camera; after one
    // it would be the calibrated place.
    expect_near(camera->get_eye(), {0.5f, 1, 10}, 1e-6f);
    EXPECT_EQ(camera->get_fov(), 30.0f);
    EXPECT_EQ(camera->get_aspect(), 16.0f / 9.0f);
}

TEST_F(ProjectorCameraGl, TheFrustumDrawsRedInFrontOfTheProjector) {
    side_view();
    camera->draw();
    // z = 0.5, halfway through the frustum (0.2 to 0.8 in front of the
    // projector): red; z = 1.5, as far behind the projector: nothing.
    const kvn_test::rgba inside = window.read_pixel(40, 32);
    EXPECT_GT(inside[0], 200) << "red, within 55";
    EXPECT_LT(inside[1], 20) << "no green, within 20";
    EXPECT_LT(inside[2], 20) << "no blue, within 20";
    const kvn_test::rgba behind = window.read_pixel(56, 32);
    EXPECT_LT(behind[0], 20) << "black behind the projector, within 20";
}

TEST_F(ProjectorCameraGl, TheFrustumPicksAsTheCameraWhichThenTakesTheMouse) {
    // Shows the handles first, so that the check after the pick pass can tell whether they were
    // brought back.
    camera->toggle_handles();
    side_view();
    // Has to run before the cursor is asked, because the ids are read from what this pass drew.
    camera->render_picking();
    EXPECT_TRUE(camera->is_show_handles()) << "shown again after the frustum's own pick";
    EXPECT_EQ(gl_pick_id_at_cursor({40, 32}, pick_channel_object), static_cast<int>(camera->get_object_id()));
    // 0 is the answer where nothing was drawn, the same value SetUp stores as the picked id.
    EXPECT_EQ(gl_pick_id_at_cursor({56, 32}, pick_channel_object), 0);

    // Stores the id under the cursor as the picked one. The camera has the mouse as long as that
    // id is its own, so moving to the empty spot takes it away again without a call to the camera.
    pick_object_at({40, 32});
    EXPECT_TRUE(camera->has_exclusive());
    pick_object_at({56, 32});
    EXPECT_FALSE(camera->has_exclusive());
}
