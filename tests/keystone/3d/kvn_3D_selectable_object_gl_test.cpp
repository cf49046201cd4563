// Selectable 3D objects and their GPU picking under Xvfb: objects, vertices
// and facets drawn in their pick colours read back as their ids through the
// one-pixel reader; the object pick tells objects (and through them their
// group) when the cursor comes and goes; the vertex selection toggles,
// saves and loads; the shared programs live exactly as long as an object.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_3D_selectable_group.h"
#include "keystone/3d/kvn_3D_selectable_group_member.h"
#include "keystone/3d/kvn_3D_selectable_object.h"
#include "keystone/3d/kvn_3D_vao_object.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

// Draws small flat models into a 64-pixel-square window and checks what a one-pixel read makes of
// their colours. Each GL test follows the same path: clear, render a picking pass, then pick at a
// pixel, which stores the id read in a channel that the picked_ getters query. Because a pick
// reads whatever the framebuffer holds, the drawing has to come first. Channels, the event list
// and the id count outlive a single test, so SetUp resets the first two and id checks compare with
// ids taken at run time. With identity matrices, x maps to pixel (x + 1) * 32, so -0.5 lands on 16
// and 0.5 on 48.
constexpr int pick_window = 64;

// A flat model in normalised device coordinates: triangles of (x, y, 0)
// points, drawn from a client array, its distinct corners as unique
// vertices in a buffer.
class pick_test_model : public kvn_3D_vao_object, public kvn_3D_selectable_object {
public:
    // Needs a current GL context, because building the unique vertices creates a buffer. The
    // virtual call made here runs this class's own version, even if a class derived from it
    // overrides it.
    explicit pick_test_model(std::vector<vec3f> triangle_points) : triangles(std::move(triangle_points)) {
        build_unique_vertices();
    }

    // Copies the triangle points, sorts them and drops duplicates, so the six points of a square
    // become four. A point's place in the sorted list is the vertex index that picks report plus
    // one, so changing the order changes the ids the tests expect.
    void build_unique_vertices() override {
        unique_vertices = triangles;
        // std::unique removes equal neighbours and nothing else, so the sort has to bring equal
        // corners together first.
        std::sort(unique_vertices.begin(), unique_vertices.end(),
                  [](const vec3f& a, const vec3f& b) { return a.less(b); });
        unique_vertices.erase(std::unique(unique_vertices.begin(), unique_vertices.end(),
                                          [](const vec3f& a, const vec3f& b) { return a.equals(b); }),
                              unique_vertices.end());
        // The buffer name is created once and kept, so building again refills the same buffer
        // instead of leaking a new one.
        if (unique_vertex_buffer == 0) glGenBuffers(1, &unique_vertex_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, unique_vertex_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique_vertices.size() * sizeof(vec3f)),
                     unique_vertices.data(), GL_STATIC_DRAW);
        // With a buffer left bound, the client pointer that draw() passes to glVertexPointer would
        // be taken as an offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Reads the points straight from client memory, so no array buffer may be bound on entry.
    // Points 3i to 3i + 2 form triangle i, which makes the order of the list the facet numbering.
    void draw() override {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(vec3f), triangles.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    // Leaves the buffer bound and the vertex array enabled for the caller to draw with and then
    // undo, as draw_vertex_points does. The null pointer means offset 0 in the bound buffer.
    void bind_unique_vertices() {
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, unique_vertex_buffer);
        glVertexPointer(3, GL_FLOAT, sizeof(vec3f), nullptr);
    }

    // Points five pixels wide let a pick at a corner's nominal pixel hit despite rounding, while
    // corners 32 pixels apart stay well separated. The size goes back to 1 so that later drawing
    // is not affected.
    void draw_vertex_points() override {
        glPointSize(5.0f);
        bind_unique_vertices();
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(unique_vertices.size()));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPointSize(1.0f);
    }

    // The id goes into the text because all models write to one list; a test can then tell whose
    // event came, and in which order.
    void on_pick_enter() override { events.push_back("enter " + std::to_string(get_object_id())); }
    void on_pick_leave() override { events.push_back("leave " + std::to_string(get_object_id())); }

    std::vector<vec3f> triangles;
    // A reference to the common list, not a list per model, so the recorded events survive the
    // model that caused them. SetUp empties it before each test.
    std::vector<std::string>& events = shared_events();

    static std::vector<std::string>& shared_events() {
        static std::vector<std::string> list;
        return list;
    }
};

// The left and right halves of the view (x -1..0 and 0..1), two triangles each.
std::vector<vec3f> pick_half(float x1, float x2) {
    // The halves meet at x = 0, pixel column 32, without overlapping: (10, 30) lies in the left
    // one and (50, 30) in the right one.
    return {{x1, -1, 0}, {x2, -1, 0}, {x2, 1, 0}, {x2, 1, 0}, {x1, 1, 0}, {x1, -1, 0}};
}

// The square of corners (-0.5, -0.5) to (0.5, 0.5), two triangles: its
// unique vertices, sorted by z, then y, then x, are 0 (-0.5, -0.5) at pixel
// (16, 16), 1 (0.5, -0.5) at (48, 16), 2 (-0.5, 0.5) at (16, 48) and
// 3 (0.5, 0.5) at (48, 48).
std::vector<vec3f> pick_square() {
    // Both triangles share the diagonal from (-0.5, -0.5) to (0.5, 0.5). Facet 0 is the one below
    // it, where x is greater than y, and facet 1 the one above.
    return {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}};
}

// Gives the abstract parts of a group the least they need. Its picking pass draws nothing because
// the test renders the member itself.
class pick_test_group : public kvn_3D_selectable_group {
public:
    void render_picking() override {}
    wxString get_label() const override { return "test group"; }
};

// Records no events; its enter and leave show through the owner's exclusive state instead. The
// owner has to outlive the member, which the test ensures by declaring the group first.
class pick_test_member : public kvn_3D_selectable_group_member {
public:
    pick_test_member(kvn_3D_selectable_group* owner, std::vector<vec3f> points)
        : kvn_3D_selectable_group_member(owner), triangles(std::move(points)) {}
    void draw() override {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(vec3f), triangles.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    std::vector<vec3f> triangles;
};

// The window is a member, so it opens before SetUp and closes after TearDown. Models local to a
// test body are destroyed in between, while the context their GL objects belong to still exists.
class Selectable3DGl : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test draws without a context.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // Every test gets a new window with default GL state, so values recorded for the previous
        // window would no longer match.
        gl_shadow() = kvn_gl_shadow{};
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        pick_test_model::shared_events().clear();
        // The pick channels outlive a test: start each with nothing picked.
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        clear();
    }
    void TearDown() override {
        // Runs after the test's local models are gone, so an error raised while they were being
        // destroyed fails the test as well.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
    }
    // Identity matrices over the whole window, cleared to black.
    void clear(float red = 0.0f, float green = 0.0f, float blue = 0.0f) {
        // Called again between passes so that leftover colours of one pass are not read as ids of
        // the next.
        set_viewport_int(0, 0, pick_window, pick_window);
        matrix_mode_projection();
        load_identity_matrix();
        matrix_mode_modelview();
        load_identity_matrix();
        // Without depth testing, a later draw simply covers an earlier one. Blending has to be off
        // because a mixed colour would read back as a different id.
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    kvn_test::gl_window window{pick_window, pick_window};
    std::optional<kvn_test::scoped_cwd> program_folder;
};

}  // namespace

// Runs first: the channels of a process that has not picked yet.
TEST_F(Selectable3DGl, WithNothingPickedNothingIsPicked) {
    // Channels hold 0 for nothing and index + 1 for a hit. The facet and vertex getters subtract
    // one, so an empty channel gives -1 and cannot be mistaken for index 0.
    EXPECT_EQ(picked_facet(), -1);
    EXPECT_EQ(picked_vertex(), -1);
    EXPECT_FALSE(is_anything_picked());
    EXPECT_EQ(picked_object(), nullptr);
}

TEST_F(Selectable3DGl, PixelBytesReadAsRedPlus256GreenPlus65536Blue) {
    const pick_test_model model(pick_half(-1, 0));  // the reader lives with the objects
    ASSERT_NE(kvn_3D_selectable_object::pick_reader(), nullptr);
    struct byte_case {
        float r, g, b;
        int id;
    };
    for (const auto& c : {byte_case{0, 0, 0, 0}, byte_case{1, 1, 0, 257}, byte_case{0, 0, 1, 65536},
                          byte_case{255, 255, 255, 16777215}}) {
        // Dividing by 255 makes the 8-bit framebuffer store exactly the byte wanted. Bytes 1, 1, 0
        // give 1 + 256 = 257, and three bytes of 255 give 255 + 65280 + 16711680 = 16777215.
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
        EXPECT_EQ(gl_pick_id_at_cursor({10, 10}, pick_channel_facet), c.id) << c.r << " " << c.g << " " << c.b;
    }
    // The last case left 16777215 in the facet channel, and the getter takes one off.
    EXPECT_EQ(picked_facet(), 16777214) << "the channel keeps the last id read";
}

TEST_F(Selectable3DGl, ObjectIdsCountEveryObjectAndReadBackFromTheirPickColour) {
    std::vector<std::unique_ptr<pick_test_model>> models;
    // With 300 objects the ids are certain to pass 255, where the red byte overflows into green.
    // Ids are compared with the first model's because earlier tests may already have used some.
    for (int i = 0; i < 300; ++i) models.push_back(std::make_unique<pick_test_model>(pick_half(-1, 0)));
    for (std::size_t i = 1; i < models.size(); ++i)
        ASSERT_EQ(models[i]->get_object_id(), models[0]->get_object_id() + i);
    ASSERT_GT(models.back()->get_object_id(), 256u);
    for (const std::size_t i : {std::size_t{0}, std::size_t{255}, models.size() - 1}) {
        clear();
        models[i]->render_picking();
        EXPECT_EQ(gl_pick_id_at_cursor({10, 30}, pick_channel_object), static_cast<int>(models[i]->get_object_id()));
        EXPECT_EQ(gl_pick_id_at_cursor({50, 30}, pick_channel_object), 0) << "black outside the object";
    }
    // Checks just the end of the name, the class name followed by the id, and leaves open what
    // stands before it.
    const std::string name = models[0]->get_name();
    const std::string tail = "pick_test_model" + std::to_string(models[0]->get_object_id());
    ASSERT_GE(name.size(), tail.size());
    EXPECT_EQ(name.substr(name.size() - tail.size()), tail) << name;
}

TEST_F(Selectable3DGl, TheObjectPickTellsObjectsAndTheirGroupWhenTheCursorComesAndGoes) {
    // Held by pointer so that it can be destroyed halfway through the test; the render lambda
    // skips it once it is null.
    auto left = std::make_unique<pick_test_model>(pick_half(-1, 0));
    pick_test_group group;
    pick_test_member right(&group, pick_half(0, 1));
    const std::string left_id = std::to_string(left->get_object_id());
    const auto render = [&] {
        clear();
        if (left) left->render_picking();
        right.render_picking();
    };
    render();
    // Enters the right half, so the member is told and its group becomes exclusive. The next pick,
    // at (10, 30), has to tell the member it was left before the group lets go.
    pick_object_at({50, 30});
    EXPECT_EQ(picked_object(), &right);
    EXPECT_TRUE(group.has_exclusive()) << "the member's group grabs the mouse";
    pick_object_at({10, 30});
    EXPECT_FALSE(group.has_exclusive()) << "leaving the member releases it";
    pick_object_at({10, 30});
    // The list holds a single entry after two picks on the left model: the second read the same
    // id, and no leave has happened yet.
    EXPECT_EQ(left->events, (std::vector<std::string>{"enter " + left_id})) << "the same id again tells nobody";
    EXPECT_TRUE(is_object_picked());
    EXPECT_TRUE(is_anything_picked());

    // The object under the cursor goes away: its id finds nothing any more.
    left.reset();
    // The channel still holds the destroyed model's id here. The query looks for a living object
    // with that id, so it reports none instead of returning a dangling pointer.
    EXPECT_FALSE(is_object_picked());
    EXPECT_EQ(picked_object(), nullptr);
    clear();
    // The cursor now leaves an object that no longer exists, which must work without calling into
    // it.
    pick_object_at({10, 30});
    EXPECT_EQ(picked_object_id(), 0);

    pick_object_at({50, 30});  // nothing drawn there now
    EXPECT_EQ(picked_object_id(), 0);
    render();  // left is gone; right is drawn
    pick_object_at({50, 30});
    EXPECT_TRUE(group.has_exclusive());
    // Releases the group without any new pick. The group stays registered, as the count of 1 below
    // shows.
    kvn_3D_selectable_group::release_all();
    EXPECT_FALSE(group.has_exclusive()) << "a tab switch releases every group";
    EXPECT_EQ(kvn_3D_selectable_group::all_groups().count(&group), 1u);
}

TEST_F(Selectable3DGl, VerticesAndFacetsPickAsIndexPlusOne) {
    // Unique vertices sort by z, then y, then x: (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5).
    pick_test_model model(
        {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}});
    ASSERT_EQ(model.unique_vertices.size(), 4u);
    clear();
    model.render_vertex_picking();
    // Pixel (48, 48) is corner (0.5, 0.5), last in the sorted order with index 3, so the pick
    // returns 4. Pixel (16, 48) is (-0.5, 0.5), index 2, and returns 3.
    EXPECT_EQ(pick_vertex_at({48, 48}), 4);
    EXPECT_EQ(picked_vertex(), 3);
    EXPECT_EQ(get_last_picked_vertex(), 3);
    EXPECT_EQ(pick_vertex_at({16, 48}), 3);
    // The centre is 16 pixels away from the corners in x and y, far outside the five-pixel points,
    // so the read finds black.
    EXPECT_EQ(pick_vertex_at({32, 32}), 0);
    EXPECT_EQ(picked_vertex(), -1);
    EXPECT_EQ(get_last_picked_vertex(), 2) << "a miss keeps the last vertex found";

    // Without this clear, the vertex points would remain where the facets leave pixels untouched
    // and be read as facet ids.
    clear();
    model.render_facet_picking();
    EXPECT_EQ(pick_facet_at({44, 20}), 1) << "below the diagonal: triangle 0";
    EXPECT_EQ(picked_facet(), 0);
    EXPECT_EQ(pick_facet_at({20, 44}), 2) << "above it: triangle 1";
    EXPECT_EQ(picked_facet(), 1);
    EXPECT_TRUE(is_facet_picked());
    // The square covers pixels 16 to 48, so (2, 2) is background.
    EXPECT_EQ(pick_facet_at({2, 2}), 0);
    EXPECT_FALSE(is_facet_picked());
}

TEST_F(Selectable3DGl, ToggledAndPositionedVerticesSaveAndLoad) {
    pick_test_model model(pick_square());
    clear();
    model.render_vertex_picking();
    // The toggle takes its vertex from the pick channel, so a pick has to come before it.
    ASSERT_EQ(pick_vertex_at({48, 48}), 4);

    // Start as the opposite of what the toggle should report, so a call that left them unwritten
    // would fail.
    bool before = true, after = false;
    model.toggle_picked_vertex(&before, &after);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    ASSERT_EQ(model.get_selected_vertices().count(3), 1u);
    EXPECT_EQ(model.get_selected_vertices().at(3).id, 3);
    model.toggle_picked_vertex(&before, &after);
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_TRUE(model.get_selected_vertices().empty());
    EXPECT_FALSE(is_vertex_picked()) << "unselecting clears the vertex pick";
    // Before held true from the previous call, so reading false afterwards shows that both results
    // are written even when there is no vertex to toggle.
    model.toggle_picked_vertex(&before, &after);  // nothing under the cursor: no change
    EXPECT_TRUE(model.get_selected_vertices().empty());
    EXPECT_FALSE(before || after);

    // Unselecting emptied the vertex channel, so another pick is needed before the next toggle.
    // This one selects vertex 0 without positioning it.
    ASSERT_EQ(pick_vertex_at({16, 16}), 1);
    model.toggle_picked_vertex(nullptr, nullptr);
    // Adds an entry for vertex 3 although it is neither picked nor selected at this point. The
    // save should therefore hold 0, unpositioned, and 3, positioned, in that order.
    model.position_vertex(3, 0.25f, 0.75f, {1.5f, -2.0f, 3.0f});

    TiXmlElement parent("Model");
    model.save(parent);
    const TiXmlElement* saved = parent.FirstChildElement("SelectableObject3D");
    ASSERT_NE(saved, nullptr);
    const TiXmlElement* first = saved->FirstChildElement("SelectedVertex");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("id"), "0");
    EXPECT_STREQ(first->Attribute("is_positioned"), "0");
    const TiXmlElement* second = first->NextSiblingElement("SelectedVertex");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->Attribute("id"), "3");
    EXPECT_STREQ(second->Attribute("is_positioned"), "1");

    pick_test_model loaded(pick_square());
    loaded.position_vertex(7, 0.5f, 0.5f, {});  // not in the file: stays
    loaded.position_vertex(3, 0.9f, 0.9f, {});  // in the file: overwritten
    // Loading merges by id: 0 is added, 3 is replaced and 7 is kept, which makes three entries.
    loaded.load(*saved);
    const auto& vertices = loaded.get_selected_vertices();
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices.at(0).id, 0);
    EXPECT_FALSE(vertices.at(0).is_positioned);
    EXPECT_TRUE(vertices.at(3).is_positioned);
    EXPECT_FLOAT_EQ(vertices.at(3).p2D_x, 0.25f);
    EXPECT_FLOAT_EQ(vertices.at(3).p2D_y, 0.75f);
    EXPECT_FLOAT_EQ(vertices.at(3).position.x, 1.5f);
    EXPECT_FLOAT_EQ(vertices.at(3).position.y, -2.0f);
    EXPECT_FLOAT_EQ(vertices.at(3).position.z, 3.0f);
    EXPECT_TRUE(vertices.at(7).is_positioned);

    // Missing attributes and child read as 0.
    TiXmlElement sparse("SelectableObject3D");
    TiXmlElement entry("SelectedVertex");
    entry.SetAttribute("id", 5);
    sparse.InsertEndChild(entry);
    // Since loading merges, the old entries must go first for the count of one below to mean
    // anything.
    loaded.clear_selected_vertices();
    loaded.load(sparse);
    ASSERT_EQ(loaded.get_selected_vertices().size(), 1u);
    EXPECT_EQ(loaded.get_selected_vertices().at(5).p2D_x, 0.0f);
    EXPECT_FALSE(loaded.get_selected_vertices().at(5).is_positioned);
}

TEST_F(Selectable3DGl, VertexMarkersShowHighlightedSelectedAndPickedVertices) {
    pick_test_model model(pick_square());
    clear();
    model.render_vertex_picking();
    ASSERT_EQ(pick_vertex_at({16, 48}), 3);  // vertex 2
    model.position_vertex(3, 0.1f, 0.1f, {});
    model.toggle_picked_vertex(nullptr, nullptr);  // vertex 2 selected, not positioned
    // The picking image is still in the framebuffer, so a second read without redrawing puts
    // vertex 2 under the cursor again for the markers.
    ASSERT_EQ(pick_vertex_at({16, 48}), 3);
    model.set_highlighted_vertex(0);

    clear();
    // The markers draw from the vertex array bound here. They leave the buffer unbound, as checked
    // below, but the test itself disables the client array.
    model.bind_unique_vertices();
    model.draw_vertex_markers();
    glDisableClientState(GL_VERTEX_ARRAY);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    const auto near = [](const kvn_test::rgba& got, const kvn_test::rgba& want) {
        return kvn_test::near_rgba(got, want, 12);
    };
    // Vertex 0 at (16, 16), size 42: orange 18 pixels off its centre.
    EXPECT_TRUE(near(window.read_pixel(16 + 18, 16), {255, 161, 0, 255}));
    EXPECT_TRUE(near(window.read_pixel(16, 16), {255, 161, 0, 255}));
    // Vertex 3 (48, 48), positioned: green.
    EXPECT_TRUE(near(window.read_pixel(48, 48), {0, 255, 0, 255}));
    // Vertex 2 (16, 48), selected and under the cursor: orange inside a dark red ring.
    EXPECT_TRUE(near(window.read_pixel(16, 48), {255, 161, 0, 255}));
    // Thirteen pixels off the centre is beyond the orange marker and on the ring around it.
    EXPECT_TRUE(near(window.read_pixel(16 + 13, 48), {153, 0, 0, 255}));
    // Vertex 1 (48, 16): nothing.
    EXPECT_TRUE(near(window.read_pixel(48, 16), {0, 0, 0, 255}));
    EXPECT_TRUE(get_gl_capability(GL_DEPTH_TEST) == false);
}

TEST_F(Selectable3DGl, TheOutlineDrawRestoresTheGlState) {
    pick_test_model model(pick_square());
    clear();
    model.draw_selected();
    EXPECT_FALSE(get_gl_boolean(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(get_gl_boolean(GL_LINE_SMOOTH));
    // The polygon mode query writes two values, front and back, so a single integer would be
    // overrun.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    // Filled in white away from the edges (the diagonal is an edge too), black on them.
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(40, 24), {255, 255, 255, 255}, 3));
    // The centre lies on the diagonal and (16, 32) on the left edge. The wide tolerance allows for
    // smoothed lines, which need not reach full black at a pixel.
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(32, 32), {0, 0, 0, 255}, 40));
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(16, 32), {0, 0, 0, 255}, 40));
}

TEST_F(Selectable3DGl, TheSharedProgramsLiveExactlyWhileAnObjectLives) {
    // Other tests' objects are gone: this is the first live object.
    ASSERT_EQ(kvn_3D_selectable_object::live_count(), 0);
    EXPECT_EQ(kvn_3D_selectable_object::object_select_program(), nullptr);
    // Declared outside the block so that the id is still known after its model has been destroyed.
    std::uint32_t last_id = 0;
    {
        pick_test_model model(pick_half(-1, 0));
        for (kvn_glslproxy* program :
             {kvn_3D_selectable_object::object_select_program(), kvn_3D_selectable_object::vertex_select_program(),
              kvn_3D_selectable_object::facet_select_program(), kvn_3D_selectable_object::facet_render_program()}) {
            ASSERT_NE(program, nullptr);
            EXPECT_TRUE(program->is_valid());
        }
        last_id = model.get_object_id();
    }
    EXPECT_EQ(kvn_3D_selectable_object::object_select_program(), nullptr);
    EXPECT_EQ(kvn_3D_selectable_object::pick_reader(), nullptr);
    pick_test_model again(pick_half(-1, 0));
    EXPECT_EQ(again.get_object_id(), last_id + 1) << "ids continue the count";
    ASSERT_NE(kvn_3D_selectable_object::object_select_program(), nullptr);
    EXPECT_TRUE(kvn_3D_selectable_object::object_select_program()->is_valid());
    clear();
    // Valid programs alone do not prove that the second set works, so a full round of drawing and
    // reading back follows.
    again.render_picking();
    EXPECT_EQ(gl_pick_id_at_cursor({10, 30}, pick_channel_object), static_cast<int>(again.get_object_id()));
}

// Needs no window: the vertex builder is empty and the measures are plain arithmetic on the box.
TEST(Selectable3DVaoObject, BoundingBoxMeasuresAndUniqueVertexLookups) {
    struct box_model : kvn_3D_vao_object {
        void build_unique_vertices() override {}
    } model;
    // The extents are 4, 2 and 1, so the inverses are 0.25, 0.5 and 1, and the fit scale is the
    // smallest of them, 0.25. The centre is (1, 1, 2.5); the offset negates it in x and z, while y
    // stays 0 here instead of becoming -1.
    model.bbox_min = {-1.0f, 0.0f, 2.0f};
    model.bbox_max = {3.0f, 2.0f, 3.0f};
    const vec3f inverse = model.inverse_extents();
    EXPECT_FLOAT_EQ(inverse.x, 0.25f);
    EXPECT_FLOAT_EQ(inverse.y, 0.5f);
    EXPECT_FLOAT_EQ(inverse.z, 1.0f);
    EXPECT_FLOAT_EQ(model.fit_scale(), 0.25f);
    const vec3f offset = model.centre_offset();
    EXPECT_FLOAT_EQ(offset.x, -1.0f);
    EXPECT_FLOAT_EQ(offset.y, 0.0f);
    EXPECT_FLOAT_EQ(offset.z, -2.5f);

    model.unique_vertices = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_FLOAT_EQ(model.unique_vertex(1).y, 5.0f);
    // Index 2 is the first past the end. The largest unsigned value is what -1, the getters'
    // answer for no vertex, turns into when passed as an index.
    for (unsigned past : {2u, 3u, 0xffffffffu}) {
        const vec3f none = model.unique_vertex(past);
        EXPECT_EQ(none.x + none.y + none.z, 0.0f) << past;
    }
    // Set away from its default so that the reset to 1 can be seen.
    model.uv_flag = 0;
    model.vao = 77;  // a name that reset forgets without deleting
    model.reset();
    EXPECT_EQ(model.vao, 0u);
    EXPECT_EQ(model.uv_flag, 1);
    EXPECT_EQ(model.bbox_max.x, 0.0f);
}
