// The 3D element's passes under Xvfb at 64 x 64: a flat quad seen straight
// on by the video projector shows the content of each facet's slot (the
// master output, a track's preview, black for a missing track), the UV
// projector's coordinates in place of the model's, the requests of a frame
// served and cleared, the facet lookup rebuilt in "3D Facets" with M007 for
// a facet beyond the texture, a zero-sized element that draws nothing, and
// the calibration crosses.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

using element3d = kvn_keystone2element_3D;
using slot = t_facet_content_slot;
using rgba8 = std::array<std::uint8_t, 4>;

// A 2 x 2 quad in the z = 0 plane with texture coordinates, as two
// triangles: facet 0 below the diagonal, facet 1 above it.
const char* const passes_quad =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";

// Window and render targets share this size, so a pixel's index in a read-back image is y * 64 +
// x.
constexpr int passes_size = 64;
constexpr rgba8 passes_red{255, 0, 0, 255};
constexpr rgba8 passes_green{0, 255, 0, 255};
constexpr rgba8 passes_blue{0, 0, 255, 255};
// Opaque black is what a slot with a missing track shows. The cleared background has alpha 0, so
// the two can be told apart.
constexpr rgba8 passes_black{0, 0, 0, 255};

// A texture of width x 1 texels, nearest filtering, no mipmaps.
GLuint passes_texture(const std::vector<rgba8>& texels) {
    // The caller owns the returned name and has to delete it.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Limiting the texture to level 0 makes it complete without mipmaps; nearest filtering then
    // returns the exact texel colours the tests compare.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The width is the number of texels and the height is 1, so one texel gives a solid colour and
    // two give a left and a right half.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(texels.size()), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Width and height must match the texture's level 0, because GL writes the whole level into the
// buffer. Row 0 is the bottom row.
std::vector<rgba8> passes_read(GLuint texture, int width, int height) {
    std::vector<rgba8> pixels(static_cast<std::size_t>(width * height));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// Counts the passes' contents instead of drawing them.
class counting_element3d : public element3d {
public:
    using element3d::element3d;
    // These overrides leave out the base class's drawing, so the counts show which passes a frame
    // decided to run, without their results.
    void render_lookup_pass() override { ++calls[0]; }
    void pick_channel_0() override { ++calls[1]; }
    void render_lit_preview() override { ++calls[2]; }
    void render_shadow_map() override { ++calls[3]; }
    // Channel 2, the vertex pick, is counted before channel 1, the facet pick, so index and
    // channel number do not run in step.
    void pick_channel_2() override { ++calls[4]; }
    void pick_channel_1() override { ++calls[5]; }
    // output, object pick, preview, shadow, vertex pick, facet pick
    std::array<int, 6> calls{};
};

// Each test builds its own scene from the quad file and feeds it through fake content sources.
// Rendered results are read back from the element's textures, so nothing has to appear in the
// window.
class Element3DPasses : public kvn_test::keystone_element_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        pool_registration.emplace(store);
        // The pool is emptied before the shared textures are created, since clearing it afterwards
        // would undo that.
        clear_texture_pool();
        create_shared_textures();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        keystone_element_test::SetUp();
        // The element gets its content from this fake, whose master texture and tracks a test sets
        // and whose list of renders it can check.
        editor->sources = &sources;
        folder = std::filesystem::temp_directory_path() / ("kvn_element3d_passes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        quad_path = (folder / "quad.obj").string();
        kvn_test::write_file(quad_path, passes_quad);
        // One solid texel each, so the colour that arrives tells which source was used, whatever
        // texture coordinates were sampled.
        master = passes_texture({passes_red});
        track = passes_texture({passes_green});
    }
    void TearDown() override {
        // The editor is torn down while the textures it may refer to still exist.
        keystone_element_test::TearDown();
        glDeleteTextures(1, &master);
        glDeleteTextures(1, &track);
        std::filesystem::remove_all(folder);
        program_folder.reset();
        // Checked while the context is still there, so a GL error that a test left unread fails
        // that test instead of passing unnoticed.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    // The quad straight in front of the projector, facets in no slot.
    template <class T = element3d>
    T& make_quad_scene() {
        // The type is a parameter so that the pass counter can stand in for the real element in
        // the same scene.
        T& element = editor->registry.create<T>(*editor);
        // A fatal assertion needs a function returning void, so this one reports the failure and
        // carries on.
        EXPECT_TRUE(element.get_model().load(quad_path));
        element.resize_render_targets({0, 0, passes_size, passes_size});
        element.current_projector_mode = element3d::uv_from_model;
        // Slot 0 gets default content, which is the master output. Facets in no slot fall back to
        // it, so a fresh scene shows the master texture on both facets.
        element.facet_content[0] = {};
        // Slot 1 shows track 0, but this becomes visible only once a test assigns a facet to the
        // slot.
        element.facet_content[1] = {slot::shows_track, 0, 0};
        // Seven units out on the z axis, looking at the origin, so the quad's middle lands in the
        // middle of the output.
        element.get_projector().set_eye({0.0f, 0.0f, 7.0f});
        element.get_projector().set_target({0.0f, 0.0f, 0.0f});
        return element;
    }
    // Runs one complete frame and reads the result. The element must have 64 by 64 render targets,
    // as make_quad_scene sets them.
    std::vector<rgba8> output_of(element3d& element) {
        element.before_draw_and_render();
        return passes_read(element.get_result_texture(), passes_size, passes_size);
    }

    // Declared first and so destroyed last: the context outlives the store and the registration.
    kvn_test::gl_window window{passes_size, passes_size};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    kvn_fake_keystone_content_sources sources;
    std::filesystem::path folder;
    std::string quad_path;
    GLuint master = 0;
    GLuint track = 0;
};

// Pixels of the 64 x 64 output: one in facet 1 (above the quad's
// diagonal), one in facet 0, one beside the quad.
constexpr std::size_t passes_facet1 = 40 * passes_size + 27;
// Pixel (37, 23) has x greater than y and so lies below the diagonal; (27, 40), used for facet 1,
// lies above it.
constexpr std::size_t passes_facet0 = 23 * passes_size + 37;
constexpr std::size_t passes_outside = 5 * passes_size + 5;

TEST_F(Element3DPasses, TheOutputShowsEachFacetsSlotAndBlackForAMissingTrack) {
    sources.master_texture = master;
    struct slot_case {
        const char* what;
        bool track_exists;
        rgba8 facet1;
    };
    for (const slot_case& c : {slot_case{"track 0 exists: its preview", true, passes_green},
                               slot_case{"no track: black", false, passes_black}}) {
        SCOPED_TRACE(c.what);
        // Both cases share one fixture, so the track and the recorded renders of the first must
        // not reach the second.
        sources.tracks.clear();
        sources.renders.clear();
        if (c.track_exists) sources.tracks.push_back({track, {}});
        element3d& element = make_quad_scene();
        // Only facet 1 is assigned. Facet 0 stays without a slot and so shows slot 0.
        element.facet_assignments = {{1, {1}}};
        // The assignments were written directly into the field, so the lookup texture has to be
        // brought up to date before the frame that reads it.
        element.update_facet_selection();
        const std::vector<rgba8> pixels = output_of(element);
        EXPECT_EQ(pixels[passes_facet0], passes_red) << "slot 0: the master output";
        EXPECT_EQ(pixels[passes_facet1], c.facet1);
        EXPECT_EQ(pixels[passes_outside], (rgba8{0, 0, 0, 0})) << "beside the model: the clear";
        // Slots 1 and 2 show tracks 0 and 1: only an existing one renders.
        const std::vector<std::pair<int, int>> rendered =
            c.track_exists ? std::vector<std::pair<int, int>>{{1, 0}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(sources.renders, rendered);
        // The frame clears its requests at the end, including those that the set-up raised.
        EXPECT_EQ(element.render_flags, 0u);
    }
}

TEST_F(Element3DPasses, TheUvProjectorModeTakesTheContentFromTheProjectorInPlaceOfTheModel) {
    // Left half red, right half blue at the model's own coordinates.
    const GLuint halves = passes_texture({passes_red, passes_blue});
    sources.master_texture = halves;
    element3d& element = make_quad_scene();
    const std::vector<rgba8> from_model = output_of(element);
    // Row 32 crosses the middle of the quad, where x = 32 divides the halves: 25 is on the red
    // side and 38 on the blue side.
    EXPECT_EQ(from_model[32 * passes_size + 25], passes_red);
    EXPECT_EQ(from_model[32 * passes_size + 38], passes_blue);

    // The same element is rendered again with only the source of the coordinates changed, so any
    // difference in the pixels comes from that.
    element.current_projector_mode = element3d::uv_from_projector;
    // The UV projector at the origin, unscaled: the content's texture
    // coordinates are the scene's x and y, so the red half ends at x = 0.5
    // of the scene (the quad is placed four units wide around 0).
    element.get_uv_projector().set_position({0.0f, 0.0f, 0.0f, 0.0f});
    element.get_uv_projector().set_scale({1.0f, 1.0f, 1.0f, 1.0f});
    const std::vector<rgba8> from_projector = output_of(element);
    // Just right of the quad's middle: the model's right half, but the
    // projector's first half.
    EXPECT_EQ(from_model[32 * passes_size + 34], passes_blue);
    // Pixel 34 is just right of the middle, where the scene's x is still below 0.5; pixel 40 is
    // already beyond it. The colour border has moved to the right by half a scene unit.
    EXPECT_EQ(from_projector[32 * passes_size + 34], passes_red);
    EXPECT_EQ(from_projector[32 * passes_size + 40], passes_blue);
    glDeleteTextures(1, &halves);
}

// The output is rendered in every frame. The other passes run on a request flag or on a change the
// element notices by itself, and the requests are gone afterwards.
TEST_F(Element3DPasses, AFrameServesTheRequestsAndChangesAndClearsThem) {
    using counts = std::array<int, 6>;  // output, object pick, preview, shadow, vertex pick, facet pick
    struct flag_case {
        const char* what;
        std::uint32_t flags;
        std::function<void(counting_element3d&)> change;
        counts expected;
    };
    const auto none = [](counting_element3d&) {};
    // In these rows the shadow map is rendered exactly when the preview is. A vertex or facet pick
    // brings both along, while an object pick does not.
    for (const flag_case& c : {
             flag_case{"nothing asked: the output only", 0, none, {1, 0, 0, 0, 0, 0}},
             flag_case{"object pick", element3d::render_object_pick, none, {1, 1, 0, 0, 0, 0}},
             flag_case{"preview", element3d::render_preview, none, {1, 0, 1, 1, 0, 0}},
             flag_case{"vertex pick redraws", element3d::render_vertex_pick, none, {1, 0, 1, 1, 1, 0}},
             flag_case{"facet pick redraws", element3d::render_facet_pick, none, {1, 0, 1, 1, 0, 1}},
             flag_case{"all at once", 1 | 2 | 16 | 32, none, {1, 1, 1, 1, 1, 1}},
             flag_case{"the model moved",
                       0,
                       [](counting_element3d& e) {
                           // No flag is set in this row: the frame has to notice the new position
                           // and redraw the preview and its shadow.
                           e.get_model().set_position({1.0f, 0.0f, 0.0f, 0.0f});
                       },
                       {1, 0, 1, 1, 0, 0}},
             flag_case{"the projector moved",
                       0,
                       [](counting_element3d& e) {
                           // Moving the projector is noticed in the same way, without a request.
                           e.get_projector().set_eye({0.0f, 1.0f, 7.0f});
                       },
                       {1, 0, 1, 1, 0, 0}},
             flag_case{
                 "the preview shows the master output",
                 0,
                 [](counting_element3d& e) { e.keystone3D_element_preview_texture = element3d::preview_render_output; },
                 {1, 0, 1, 1, 0, 0}},
             flag_case{"the Keystone tab is shown",
                       0,
                       [this](counting_element3d&) { editor->keystone_tab_active = true; },
                       {1, 0, 1, 1, 0, 0}},
         }) {
        SCOPED_TRACE(c.what);
        // The editor is shared by the rows, and the last one needs the tab to go from hidden to
        // shown.
        editor->keystone_tab_active = false;
        counting_element3d& element = make_quad_scene<counting_element3d>();
        // Frames until nothing is left over from the set-up.
        for (int frame = 0; frame < 4; ++frame) element.before_draw_and_render();
        // The counts of the settling frames are dropped, so only the single frame below is
        // measured.
        element.calls = {};
        // Assigned rather than added, so the row's flags are the only requests when the frame
        // starts.
        element.render_flags = c.flags;
        c.change(element);
        element.before_draw_and_render();
        EXPECT_EQ(element.calls, c.expected);
        EXPECT_EQ(element.render_flags, 0u);
    }
}

// The lookup holds one facet per colour channel: 512 * 512 texels * 4 channels = 1048576 facets,
// numbered 0 to 1048575.
TEST_F(Element3DPasses, TheFacetViewRebuildsTheLookupAndLogsEachFacetBeyondIt) {
    sources.master_texture = master;
    element3d& element = make_quad_scene();
    element.interaction_mode = element3d::mode_facets;
    // 1048576 is the first facet that does not fit and 1048575 the last that does. Each slot also
    // holds a small id, so a valid facet listed after the bad one must still be stored.
    element.facet_assignments = {{1, {1048576, 2}}, {3, {0, 1048575}}};
    // The recorder has to exist before the frame, as the message is logged while the lookup is
    // rebuilt.
    const kvn_test::log_recorder log;
    element.render_flags = element3d::render_preview;
    // No call to update_facet_selection is made here: in this mode the frame itself rebuilds the
    // lookup.
    element.before_draw_and_render();
    int m007 = 0;
    for (const kvn_test::log_record& record : log.records())
        m007 += record.text.find("M007: Object has too many polygons for facet selection") != std::string::npos;
    EXPECT_EQ(m007, 1);

    // Facet f is found in texel f / 4, channel f % 4, so facet 2 is the third channel of the first
    // texel and holds its slot, 1.
    const std::vector<rgba8> lookup = passes_read(element.get_facet_lookup_texture(), 512, 512);
    EXPECT_EQ(lookup[0], (rgba8{3, 0, 1, 0})) << "facets 0 to 3: slots 3, none, 1, none";
    EXPECT_EQ(lookup.back()[3], 3) << "the last facet that fits";
    // The preview shows the facet view over the grey clear.
    const std::vector<rgba8> preview = passes_read(element.get_preview_texture(), passes_size, passes_size);
    // The clear is a grey of 0.2, and 0.2 * 255 = 51.
    EXPECT_EQ(preview[passes_outside], (rgba8{51, 51, 51, 255}));
}

TEST_F(Element3DPasses, AnElementWithoutRenderTargetsDrawsNothingAndLeavesNoGlError) {
    counting_element3d& element = editor->registry.create<counting_element3d>(*editor);
    // One zero side is enough to leave the element without render targets, even though the height
    // is 64.
    element.resize_render_targets({0, 0, 0, passes_size});
    editor->keystone_tab_active = true;
    // Passes are requested on purpose, and the tab is active too, so a pass that ignored the
    // missing targets would be counted.
    element.render_flags = 1 | 2 | 16 | 32;
    element.facet_assignments = {{1, {0}}};
    element.before_draw_and_render();
    // Called directly as well, because it writes to a texture of its own and must cope with the
    // missing targets outside a frame too.
    element.update_facet_selection();
    EXPECT_EQ(element.calls, (std::array<int, 6>{}));
    // The requests are dropped, not kept until the element gets a size.
    EXPECT_EQ(element.render_flags, 0u);
    // Starts at a value GL would not report, so a query that wrote nothing cannot pass for
    // framebuffer 0, the window's own.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Element3DPasses, TheYellowCrossesAreDrawnInCalibrationOnly) {
    element3d& element = make_quad_scene();
    // Vertex 0 is a valid current vertex; the absence of one is expressed by no_vertex, not by
    // zero.
    element.current_vertex = 0;
    // The middle of pixel (32, 32).
    element.pointer_position = {32.5f / passes_size, 32.5f / passes_size};
    // The markers are drawn straight into the window here, outside any pass, so the test provides
    // the viewport and the matrices itself.
    glViewport(0, 0, passes_size, passes_size);
    matrix_mode_projection();
    load_identity_matrix();
    // Maps 0 to 1 onto the window, the same unit as the pointer position, so 32.5 / 64 falls on
    // the centre of pixel 32.
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
    struct marker_case {
        std::int32_t mode;
        std::int32_t vertex;
        bool crossed;
    };
    for (const marker_case& c :
         {marker_case{element3d::mode_calibrate, 0, true},
          marker_case{element3d::mode_calibrate, element3d::no_vertex, false},
          marker_case{element3d::mode_setup, 0, false}, marker_case{element3d::mode_facets, 0, false}}) {
        SCOPED_TRACE(c.mode);
        element.interaction_mode = c.mode;
        element.current_vertex = c.vertex;
        // Each case starts from opaque black, so a cross drawn by the case before cannot be
        // mistaken for a new one.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        element.draw_vertex_markers();
        glFinish();
        const kvn_test::rgba yellow{255, 255, 0, 255};
        const kvn_test::rgba black{0, 0, 0, 255};
        // One point to the right of the pointer on the horizontal line and one below it on the
        // vertical line, both away from the centre, so both arms must have been drawn.
        for (const auto& [x, y] : {std::pair{48, 32}, std::pair{32, 10}}) {
            EXPECT_EQ(window.read_pixel(x, y), c.crossed ? yellow : black) << x << ", " << y;
        }
    }
}

}  // namespace
