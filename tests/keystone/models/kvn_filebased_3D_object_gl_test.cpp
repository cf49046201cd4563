// The file-based 3D models under Xvfb: OBJ and SVG files written by the
// tests load into models whose vertex counts, bounding boxes, unique vertex
// lists and drawn pixels are checked; the info lines of missing, corrupt
// and multi-shape files; the SVG mapping into scene units; the members'
// XML with the model built before its vertex selection.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_3D_selectable_group_member_obj.h"
#include "keystone/3d/kvn_3D_selectable_group_member_svg3D.h"
#include "keystone/models/kvn_3D_model_paths.h"
#include "keystone/models/kvn_cubic_flattening.h"
#include "keystone/models/kvn_unique_vertex_list.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

// Nearly all tests here follow one path: write a small model text into a temporary folder, build a
// group member from that path, which loads it at once, then compare the parsed data and finally
// the pixels read back. The fixture gives each test its own window, clean pick channels and a
// folder of its own, and at the end looks for a pending GL error, so draw calls are checked even
// where no pixel is. Tests that draw call view() before each drawing, because it both sets the
// scene range and clears the window. Log recorders are created before the model, since the
// messages are written while it is constructed.
constexpr int model_window = 64;

// Eight corners and six quads, with face numbers counting from 1. There are no vt or vn lines,
// which is why the cube test expects neither texture coordinates nor normals.
const char* const model_cube =
    "o cube\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The root text is pasted inside the opening tag, so it has to consist of finished attributes;
// nothing is escaped.
std::string model_svg(const std::string& root, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

// The logged texts that contain code.
std::vector<std::string> model_lines(const kvn_test::log_recorder& log, const std::string& code) {
    std::vector<std::string> found;
    // Repeated messages stay in the result as separate entries, so the callers can use its size to
    // check how often a message was written.
    for (const kvn_test::log_record& r : log.records())
        if (r.text.find(code) != std::string::npos) found.push_back(r.text);
    return found;
}

class FilebasedModelGl : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test draws without a
        // context.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The shadow is global while each test opens its own window; state noted for the previous
        // window must not be taken for the state of this one.
        gl_shadow() = kvn_gl_shadow{};
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // The pick channels outlive a test: a vertex picked before would draw
        // its orange marker over the ones looked at here.
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        // The process id keeps test programs that run at the same time out of each other's files.
        // Tests of one process reuse the name, which works because TearDown removes the folder
        // each time.
        folder = std::filesystem::temp_directory_path() / ("kvn_model_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The window is a member and is destroyed after TearDown, so its context still exists when
        // the error flag is read here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
        std::filesystem::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& text) {
        kvn_test::write_file(folder / name, text);
        return (folder / name).string();
    }
    // Clears to black and looks at x, y left..right, bottom..top.
    void view(float left, float right, float bottom, float top) {
        // Leaves the modelview matrix selected and set to identity, so model coordinates meet the
        // ortho range unchanged. With 64 pixels, the centre of pixel x lies at left + (x + 0.5) *
        // (right - left) / 64, and y counts from the bottom in the same way.
        set_viewport_int(0, 0, model_window, model_window);
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(left, right, bottom, top, -10.0f, 10.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        // With depth test and blending off, an earlier or half transparent fragment cannot decide
        // what lit() sees.
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Whether the pixel at window x, y was drawn (in any colour).
    bool lit(int x, int y) const {
        const kvn_test::rgba p = window.read_pixel(x, y);
        // The brightest channel has to pass half intensity, so faint edge pixels count as not
        // drawn. Alpha is left out because the clear colour already has it at full.
        return std::max({p[0], p[1], p[2]}) > 128;
    }

    // Members are built in this order and destroyed in reverse: the temporary home is in place
    // before the config is made, and the window is closed before either of them goes.
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::gl_window window{model_window, model_window};
    std::optional<kvn_test::scoped_cwd> program_folder;
    std::filesystem::path folder;
};

}  // namespace

TEST_F(FilebasedModelGl, AnObjCubeLoadsDrawsAndListsItsEightCorners) {
    kvn_3D_selectable_group_member_obj cube(nullptr, write("cube.obj", model_cube));
    ASSERT_EQ(cube.get_shapes().size(), 1u);
    // Each quad is split into two triangles: 6 faces * 2 triangles * 3 corners = 36 indices.
    EXPECT_EQ(cube.get_shapes()[0].mesh.indices.size(), 36u);
    EXPECT_FALSE(cube.has_normals);
    EXPECT_FALSE(cube.has_texcoords);
    // The flag runs opposite to has_texcoords: 1 for this file without vt lines, 0 for the file
    // with one in the next test.
    EXPECT_EQ(cube.uv_flag, 1);
    EXPECT_EQ(cube.get_filename(), (folder / "cube.obj").string());
    // Built on first need, not while loading.
    EXPECT_TRUE(cube.unique_vertices.empty());
    view(-1, 2, -1, 2);
    // Drawing the points is the first need for the unique vertices, so this call fills the list
    // checked below.
    cube.draw_vertex_points();
    ASSERT_EQ(cube.unique_vertices.size(), 8u);
    EXPECT_TRUE(cube.unique_vertices.front().equals({0, 0, 0}));
    EXPECT_TRUE(cube.unique_vertices[1].equals({1, 0, 0}));  // x last: z, then y, then x
    EXPECT_TRUE(cube.unique_vertices.back().equals({1, 1, 1}));
    // Clearing again removes the vertex points, so the pixels checked next come from draw() alone.
    view(-1, 2, -1, 2);
    cube.draw();
    EXPECT_TRUE(lit(32, 32));  // inside the unit square (x, y 0..1)
    EXPECT_FALSE(lit(5, 5));   // at (-0.8, -0.8)
    EXPECT_TRUE(cube.bbox_max.equals({1, 1, 1}));
}

TEST_F(FilebasedModelGl, TwoObjObjectsWriteMe006AndBothDrawWithTheirOwnBaseVertex) {
    kvn_test::log_recorder log;
    // Vertex numbers run on through the whole file, so the second object refers to 5..8. A single
    // vt line, shared by its four corners, is enough to set has_texcoords for the model.
    kvn_3D_selectable_group_member_obj model(
        nullptr, write("two.obj",
                       "o left\nv -1 -1 0\nv -0.5 -1 0\nv -0.5 1 0\nv -1 1 0\nf 1 2 3 4\n"
                       "o right\nv 0.5 -1 0\nv 1 -1 0\nv 1 1 0\nv 0.5 1 0\nvt 0 0\nf 5/1 6/1 7/1 8/1\n"));
    EXPECT_EQ(model_lines(log, "ME006: OBJ has more than one shape.").size(), 1u);
    ASSERT_EQ(model.get_shapes().size(), 2u);
    EXPECT_TRUE(model.has_texcoords);
    EXPECT_EQ(model.uv_flag, 0);
    view(-1, 1, -1, 1);
    model.draw();
    // The quads cover x -1..-0.5 and 0.5..1. Pixel 4 lies at about -0.86 and pixel 60 at about
    // 0.89, one in each quad, while pixel 32 at about 0.02 falls in the gap. Drawing the second
    // quad with the first one's vertices would leave pixel 60 dark.
    EXPECT_TRUE(lit(4, 32));
    EXPECT_TRUE(lit(60, 32));
    EXPECT_FALSE(lit(32, 32));
}

TEST_F(FilebasedModelGl, AMissingObjFileWritesMe005AndGivesAnEmptyModel) {
    kvn_test::log_recorder log;
    const std::string path = (folder / "absent.obj").string();
    kvn_3D_selectable_group_member_obj model(nullptr, path);
    // A missing file counts as a successful load of an empty model. The constructor has already
    // tried the same path, so together the two attempts write the message twice.
    EXPECT_TRUE(model.load(path));
    EXPECT_EQ(model_lines(log, "ME005: OBJ load issue, file " + path + " does not exist").size(), 2u);
    view(-1, 1, -1, 1);
    // Neither draw call may raise a GL error on empty buffers; TearDown would report it.
    model.draw();
    model.draw_vertex_points();
    EXPECT_FALSE(lit(32, 32));
    EXPECT_TRUE(model.unique_vertices.empty());
}

TEST_F(FilebasedModelGl, ACorruptObjFileKeepsItsGoodFacesAndNamesItsBadOnes) {
    kvn_test::log_recorder log;
    kvn_3D_selectable_group_member_obj model(
        nullptr, write("bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 zz 1\nf 1 2 3\nf 1 2 77\nf 1 2"));
    // The file has a coordinate that is no number, a face pointing at vertex 77 of 4 and a face
    // with two corners, yet the problems arrive in one log line. Just the face 1 2 3 survives,
    // giving the 3 indices below.
    const std::vector<std::string> lines = model_lines(log, "ME005: OBJ load issue: ");
    ASSERT_EQ(lines.size(), 1u);
    // The loader's own text names the reference outside the list.
    EXPECT_NE(lines[0].find("out of bounds"), std::string::npos) << lines[0];
    ASSERT_EQ(model.get_shapes().size(), 1u);
    EXPECT_EQ(model.get_shapes()[0].mesh.indices.size(), 3u);
}

TEST_F(FilebasedModelGl, TheBoundingBoxAlwaysHoldsTheOrigin) {
    kvn_3D_selectable_group_member_obj model(nullptr, write("far.obj", "v 5 1 1\nv 6 1 1\nv 6 2 1\nf 1 2 3\n"));
    // The vertices span x 5..6 and all have z = 1, but the box reaches back to 0 on both axes
    // because the origin is included. The upper x limit is still the farthest vertex, 6.
    EXPECT_EQ(model.bbox_min.x, 0.0f);
    EXPECT_EQ(model.bbox_min.z, 0.0f);
    EXPECT_EQ(model.bbox_max.x, 6.0f);
}

TEST(UniqueVertexList, NearlyEqualPositionsAppearOnceOrderedByZThenYThenX) {
    std::vector<vec3f> out;
    // (2, 0, 0) and (2, 0, 1e-9) count as one position, so five inputs leave four. (1, 0, 1) is
    // given first but comes out last for its z, and (2, 0, 0) precedes (0, 1, 0) because y is
    // compared before x.
    kvn_unique_vertex_list::sort_unique({{1, 0, 1}, {0, 1, 0}, {2, 0, 0}, {0, 0, 0}, {2, 0, 1e-9f}}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(out[0].equals({0, 0, 0}));
    EXPECT_TRUE(out[1].equals({2, 0, 0}));
    EXPECT_TRUE(out[2].equals({0, 1, 0}));
    EXPECT_TRUE(out[3].equals({1, 0, 1}));
}

TEST(CubicFlattening, AStraightSegmentGivesItsEndPointAndACurveMore) {
    std::vector<kvn_point2f> line{{0, 0}};
    // The function appends to the list and does not add the start point, so the caller puts that
    // in first. Control points on one line need no pieces between, which leaves the start and the
    // end: 2 points.
    flatten_cubic_bezier(line, {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.1f, 0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1].x, 3.0f);
    std::vector<kvn_point2f> curve{{0, 0}};
    flatten_cubic_bezier(curve, {0, 0}, {0, 100}, {100, 100}, {100, 0}, 0.1f, 0);
    EXPECT_GT(curve.size(), 8u);
    EXPECT_EQ(curve.back().x, 100.0f);
    // A curve the depth limit cuts short never exceeds 2^12 pieces.
    std::vector<kvn_point2f> huge{{0, 0}};
    // Squares of numbers like 1e30 overflow a float, so a flatness test cannot be relied on to
    // stop the splitting. The depth limit has to: 4096 pieces plus the start point make at most
    // 4097 points.
    flatten_cubic_bezier(huge, {0, 0}, {0, 1e30f}, {1e30f, 1e30f}, {1e30f, 0}, 0.1f, 0);
    EXPECT_LE(huge.size(), 4097u);
}

TEST_F(FilebasedModelGl, AnSvgDrawingMapsOntoScaledSceneUnitsWithTheBottomAtZero) {
    struct svg_case {
        const char* name;
        std::string root;
        std::string body;
        double max_edge;
        float min_x, max_x, max_y;
    };
    // The scale is the edge setting divided by the longer side of the shape: 4 / 200 = 0.02. In
    // the second case x runs 50..250 and half the shape's width, 100, is taken off: (50 - 100) *
    // 0.02 = -1 and (250 - 100) * 0.02 = 3. Centring would have given -2..2. The third case has
    // scale 10 / 200 = 0.05, so 200 by 100 becomes 10 by 5.
    const std::vector<svg_case> cases = {
        {"bounds at the origin", "width=\"200\" height=\"100\"", "<rect width=\"200\" height=\"100\"/>", 4.0, -2, 2, 2},
        {"offset by half the width, not the centre", "width=\"300\" height=\"100\"",
         "<rect x=\"50\" width=\"200\" height=\"100\"/>", 4.0, -1, 3, 2},
        {"the longer side as the edge setting", "width=\"200\" height=\"100\"", "<rect width=\"200\" height=\"100\"/>",
         10.0, -5, 5, 5},
    };
    for (const svg_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the model is built, because the constructor loads the file and
        // fixes the scale.
        config->set(kvn_settings::keystone_widget3d_svg_default_max_edge, c.max_edge);
        kvn_3D_selectable_group_member_svg3D model(*config, nullptr, write("d.svg", model_svg(c.root, c.body)));
        ASSERT_EQ(model.get_triangle_lists().size(), 1u);
        EXPECT_EQ(model.get_triangle_lists()[0].size(), 6u);
        EXPECT_NEAR(model.bbox_min.x, c.min_x, 1e-5);
        EXPECT_NEAR(model.bbox_max.x, c.max_x, 1e-5);
        EXPECT_NEAR(model.bbox_min.y, 0.0f, 1e-5);
        EXPECT_NEAR(model.bbox_max.y, c.max_y, 1e-5);
        // Two triangles share a diagonal, so their 6 points hold 4 different corners. Here the
        // list is filled without any draw call, unlike in the OBJ cube test.
        EXPECT_EQ(model.unique_vertices.size(), 4u);
    }
}

TEST_F(FilebasedModelGl, OpenSvgPathsWriteM006OnceEachAndClosedOnesDraw) {
    kvn_test::log_recorder log;
    kvn_3D_selectable_group_member_svg3D model(
        *config, nullptr,
        write("mixed.svg", model_svg("width=\"100\" height=\"100\"",
                                     "<path d=\"M0 0 H100 V100 H0 Z\"/><path d=\"M0 0 L100 100\"/>")));
    EXPECT_EQ(model_lines(log, "M006: SVG Path is not closed. Only closed paths can be used as shapes.").size(), 1u);
    // The open path is reported and dropped without leaving an empty list behind; the 6 points are
    // the two triangles of the closed square.
    ASSERT_EQ(model.get_triangle_lists().size(), 1u);
    EXPECT_EQ(model.get_triangle_lists()[0].size(), 6u);
    view(-3, 3, -1, 5);
    model.draw();
    EXPECT_TRUE(lit(32, 20));  // (0, 0.9)
    EXPECT_FALSE(lit(32, 5));  // (0, -0.5)
}

TEST_F(FilebasedModelGl, AFileThatIsNotSvgLoadsAsFalseWithoutAMessage) {
    kvn_test::log_recorder log;
    // Built with an empty path, so that the load being tested is the explicit one below, whose
    // result can be seen.
    kvn_3D_selectable_group_member_svg3D model(*config, nullptr, "");
    EXPECT_FALSE(model.load(write("not.svg", "this is no drawing")));
    EXPECT_TRUE(model.get_triangle_lists().empty());
    // The reason for the refusal is kept in the model for the caller to ask for, which is how the
    // log can stay free of it.
    EXPECT_FALSE(model.get_load_refusal().empty());
    for (const kvn_test::log_record& r : log.records())
        EXPECT_NE(r.text.find("compileProgram"), std::string::npos) << r.text;  // the pick programs' notes only
    view(-1, 1, -1, 1);
    model.draw();
    EXPECT_FALSE(lit(32, 32));
}

namespace {

// Project paths that store every name relative to one folder.
class model_test_paths : public kvn_3D_model_paths {
public:
    explicit model_test_paths(std::filesystem::path base) : base_(std::move(base)) {}
    wxString make_path_relative(const wxString& path) const override {
        // Works on the path text alone, without looking at the disk: folder/cube.obj becomes
        // cube.obj.
        return wxString::FromUTF8(std::filesystem::path(path.utf8_string()).lexically_relative(base_).string());
    }
    wxString resolve_project_path(const wxString& stored) const override {
        // Joining reverses the step above. A stored path that is absolute replaces the base, as
        // the path operator / defines it.
        return wxString::FromUTF8((base_ / stored.utf8_string()).string());
    }

private:
    std::filesystem::path base_;
};

}  // namespace

TEST_F(FilebasedModelGl, AMemberSavesItsSelectionAndFileAndLoadsTheModelFirst) {
    // The members receive just the address, so this object is declared before them and outlives
    // them.
    const model_test_paths paths(folder);
    kvn_3D_selectable_group_member_obj saved(nullptr, write("cube.obj", model_cube), &paths);
    // Vertex numbers count from 0 in the sorted unique list, so 7 is the cube's last corner, (1,
    // 1, 1).
    saved.position_vertex(7, 0.25f, 0.5f, {1, 1, 1});
    TiXmlElement parent("Scene");
    saved.save(parent);
    const TiXmlElement* member = parent.FirstChildElement("SelectableGroupMemberOBJObject3D");
    ASSERT_NE(member, nullptr);
    // Asking for the first child without a name pins the order in the file: the selection is
    // written ahead of the model, although loading builds the model first.
    ASSERT_NE(member->FirstChildElement(), nullptr);
    EXPECT_STREQ(member->FirstChildElement()->Value(), "SelectableObject3D");
    ASSERT_NE(member->FirstChildElement("OBJObject3D"), nullptr);
    EXPECT_STREQ(member->FirstChildElement("OBJObject3D")->Attribute("filename"), "cube.obj");

    // Starts without a file, so the name, shape and selection checked below can come from nowhere
    // but the XML.
    kvn_3D_selectable_group_member_obj loaded(nullptr, "", &paths);
    loaded.load(*member);
    EXPECT_EQ(loaded.get_filename(), (folder / "cube.obj").string());
    EXPECT_EQ(loaded.get_shapes().size(), 1u);
    ASSERT_EQ(loaded.get_selected_vertices().count(7), 1u);
    EXPECT_TRUE(loaded.get_selected_vertices().at(7).is_positioned);

    // The SVG member stores its own element names.
    kvn_3D_selectable_group_member_svg3D svg(
        *config, nullptr, write("s.svg", model_svg("width=\"4\" height=\"4\"", "<rect width=\"4\" height=\"4\"/>")),
        &paths);
    TiXmlElement svg_parent("Scene");
    svg.save(svg_parent);
    const TiXmlElement* svg_member = svg_parent.FirstChildElement("SelectableGroupMemberSVGObject3D");
    ASSERT_NE(svg_member, nullptr);
    ASSERT_NE(svg_member->FirstChildElement("SVGObject3D"), nullptr);
    EXPECT_STREQ(svg_member->FirstChildElement("SVGObject3D")->Attribute("filename"), "s.svg");
    kvn_3D_selectable_group_member_svg3D svg_loaded(*config, nullptr, "", &paths);
    svg_loaded.load(*svg_member);
    EXPECT_EQ(svg_loaded.get_triangle_lists().size(), 1u);
}

TEST_F(FilebasedModelGl, SelectedVerticesBeyondTheModelAreNotDrawn) {
    kvn_3D_selectable_group_member_obj model(nullptr, write("tri.obj", "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n"));
    model.position_vertex(0, 0, 0, {});
    // The model has three vertices. This entry stays in the selection, as the size of 2 below
    // shows, but drawing has to skip it instead of reading past the vertex list.
    model.position_vertex(500000, 0, 0, {});
    view(-2, 2, -2, 2);
    model.draw_selected();
    EXPECT_EQ(model.get_selected_vertices().size(), 2u);
    // The marker of vertex 0 at (-1, -1), positioned: green over the outline.
    const kvn_test::rgba marker = window.read_pixel(16, 16);
    EXPECT_GT(marker[1], 128);
    EXPECT_LT(marker[0], 128);
}
