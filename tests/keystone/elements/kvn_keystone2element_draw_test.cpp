// A mapping element drawn under Xvfb, pixels read back: its content warped
// into the output through the fade program, the lazy mesh rebuild on pivot
// moves, the content sources through the editor, the mapping view (surface,
// grid lines by mode, outline by selection), the UV view, and its mouse
// behaviour in the mapping view.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "clips/kvn_previewable.h"
#include "clips/layers/kvn_layer_preload.h"
#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/items/kvn_imgui_popup_request.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

using kvn_test::rgba;

constexpr rgba element_red{255, 0, 0, 255};
constexpr rgba element_green{0, 255, 0, 255};
constexpr rgba element_blue{0, 0, 255, 255};
// White and the checker's other colours are pure, so a wrong texel or an unwanted blend changes a
// channel by far more than the tolerances used below.
constexpr rgba element_white{255, 255, 255, 255};
constexpr rgba element_black{0, 0, 0, 255};
// The outline of a selected element; an unselected one has the grey below.
constexpr rgba element_orange{255, 161, 0, 255};
constexpr rgba element_grey{140, 140, 140, 255};

// A preload clip as the element sees it: its own layer opacity and a
// preview it renders from a source texture.
class element_draw_preload : public kvn_layer_preload, public kvn_previewable {
public:
    int get_type_id() const override { return 15; }
    bool is_activated() const override { return true; }
    double get_layer_opacity() const override { return opacity; }
    void set_layer_opacity(double value) override { opacity = value; }
    void take_layer_settings(const kvn_layer&) override {}
    void take_clip_settings(kvn_clip&) override {}
    // Nothing in these tests plays the clip, so an empty pointer is enough.
    kvn_wptr<kvn_layer> play_onto(int, int) override { return {}; }
    void update_preview(kvn_preview_size size, bool with_shading) override {
        // The size is noted before rendering, so a test can check both how often a preview was
        // asked for and at what size.
        render_sizes.push_back(size);
        render_preview(source, size, with_shading);
    }

    double opacity = 1.0;
    GLuint source = 0;
    std::vector<kvn_preview_size> render_sizes;
};

// Every test gets its own window, texture pool and editor. Drawing goes into the 64 x 64 window
// and is judged by reading single pixels back through at().
class KeystoneElementDraw : public kvn_test::keystone_element_test {
protected:
    void SetUp() override {
        // Everything below needs a current GL context. A fatal failure here leaves the set-up, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The window is new for each test, so remembered GL state must go back to its initial
        // value before the first wrapped call, or a needed change could be taken for one already
        // made.
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        // The pool has to be registered before it is cleared and filled with the shared textures.
        pool_registration.emplace(store);
        clear_texture_pool();
        create_shared_textures();
        keystone_element_test::SetUp();
        // The editor may be touched only after the base set-up in the line above.
        editor->sources = &sources;
        // The hover times of the mapping view read the pointer over the main canvas.
        kvn_shell::set_main_windows(window.canvas()->GetParent(), window.canvas());
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // With a viewport of 64 x 64 and identity matrices, drawing coordinates from -1 to 1 cover
        // the window directly. The conversion in at() depends on this.
        set_viewport_int(0, 0, 64, 64);
        matrix_mode_projection();
        load_identity_matrix();
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_DEPTH_TEST);
        // Blending is off by default, so colours arrive unmixed; a test that needs it turns it on
        // and off again itself.
        gl_disable(GL_BLEND);
        glEnableClientState(GL_VERTEX_ARRAY);
        // Texels are given from the lower left: red at (0, 0), green to its right, then blue and
        // white in the upper row. Each quarter of the texture area thus has its own colour.
        checker = texture(2, 2, {element_red, element_green, element_blue, element_white});
        sources.master_texture = checker;
    }

    void TearDown() override {
        keystone_element_test::TearDown();  // the elements go while the context is current
        kvn_shell::set_main_windows(nullptr, nullptr);
        program_folder.reset();
        // The names come from texture(), which notes each one it creates, so tests need not delete
        // their own.
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        // A single check at the end catches any GL error the test left behind, whichever call
        // raised it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        clear_texture_pool();
        // Framebuffer and textures go while the pool is still registered, the reverse of the order
        // in SetUp.
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    GLuint texture(int width, int height, const std::vector<rgba>& texels) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Nearest filtering returns exact texel colours. It also makes the texture usable without
        // mipmaps, which GL's default minifying filter would require.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Reads width * height texels, so the vector must hold at least that many.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(name);
        return name;
    }

    static void clear() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The editor's output pass for one element.
    static void output_pass(kvn_keystone2element& element) {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        matrix_mode_texture();
        // Whatever the element does to the texture matrix is undone by the pop below, so one pass
        // cannot influence the next.
        push_matrix();
        element.bind_output_texture();
        element.draw_output();
        // The mode is set again because drawing may have switched to another matrix, and the pop
        // must act on the texture stack.
        matrix_mode_texture();
        pop_matrix();
        matrix_mode_modelview();
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    rgba at(double x, double y) const {
        // Maps -1 to 1 onto pixels 0 to 63: (0, 0) reads pixel (32, 32), and -0.609375 gives 12.5,
        // which is cut to 12. Arguments must stay below 1.0, which would already be pixel 64.
        return window.read_pixel(static_cast<int>((x + 1.0) * 32.0), static_cast<int>((y + 1.0) * 32.0));
    }

    // Members are destroyed in reverse order, so the window, and the context with it, outlives the
    // others declared here.
    kvn_test::gl_window window{64, 64};
    kvn_texture_pool_store store;
    // Declared after the store it refers to, so that it is also destroyed before it.
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    kvn_fake_keystone_content_sources sources;
    std::vector<GLuint> textures;
    GLuint checker = 0;
};

TEST_F(KeystoneElementDraw, WarpedContentLandsWhereTheCornerPivotsPlusTheOffsetSay) {
    kvn_keystone2element& element = editor->make_element({-0.8f, -0.7f, 0.4f, 0.6f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 10,
                                                         kvn_keystone2element::type_plain);
    // The element's own position shifts the whole quad: the lower left pivot at (-0.8, -0.7) is
    // drawn at (-0.5, -0.5).
    element.set_position_xy(0.3f, 0.2f);
    pivot_at(element, 3).set_position_xy(0.5f, 0.7f);  // column 1, row 1: the quad is skewed
    // Setting a position does not mark the mesh by itself, so the change has to be announced.
    element.mark_mesh_dirty();
    clear();
    output_pass(element);

    // Vertices of the surface, offset by the element pivot; texture (0, 0)
    // (red) at the bottom-left pivot.
    const std::vector<float> mesh = kvn_keystone2_warp_surface::build_mesh_vertices(element.get_warp_grid());
    struct sample {
        int m, k;
        rgba want;
    };
    // The samples lie two steps in from the corners, at 0.2 and 0.8 of the surface, well inside
    // one texel each. A larger k moves right in the texture, to green, and a larger m moves up, to
    // blue.
    for (const auto& s : {sample{2, 2, element_red}, sample{2, 8, element_green}, sample{8, 2, element_blue},
                          sample{8, 8, element_white}}) {
        SCOPED_TRACE(testing::Message() << "vertex " << s.m << "," << s.k);
        // Precision 10 gives 11 vertices per row, each of 8 floats.
        const float* v = mesh.data() + (s.m * 11 + s.k) * 8;
        // The mesh holds positions without the element's offset, so it is added here by hand.
        EXPECT_TRUE(kvn_test::near_rgba(at(v[0] + 0.3, v[1] + 0.2), s.want, 2));
    }
    // This point is inside the quad as the pivots alone describe it, but outside once the offset
    // has moved its corner to (-0.5, -0.5).
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.72, -0.62), element_black, 0)) << "the offset moved the element";

    // A pivot that moves without a word keeps the uploaded mesh; its change
    // notification marks the mesh for the next draw.
    pivot_at(element, 0).set_position_xy(-0.3f, -0.2f);
    clear();
    output_pass(element);
    // With the offset the pivot now lies at (0, 0), so a rebuilt mesh would leave this point
    // black. Red shows that the old one was drawn.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.45, -0.45), element_red, 2));
    // The notification only sets the mark; the rebuild happens in the next draw, which clears it.
    pivot_at(element, 0).notify_moving();
    EXPECT_TRUE(element.is_mesh_dirty());
    clear();
    output_pass(element);
    EXPECT_FALSE(element.is_mesh_dirty());
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.45, -0.45), element_black, 0));
}

TEST_F(KeystoneElementDraw, TheUvHandleOffsetsTheTextureAndOpacityFadesByMode) {
    kvn_keystone2element& element = editor->make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.5f, 0.5f}, 2, 4,
                                                         kvn_keystone2element::type_plain);
    clear();
    output_pass(element);
    EXPECT_TRUE(kvn_test::near_rgba(at(0.3, 0.3), element_red, 2)) << "texture area (0, 0)-(0.5, 0.5)";
    element.uv_pivot->set_position_xy(0.5f, 0.5f);
    // Texture coordinates are part of the mesh, so moving the UV handle needs a rebuild just as
    // moving a pivot does.
    element.mark_mesh_dirty();
    clear();
    output_pass(element);
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.3, -0.3), element_white, 2)) << "moved to (0.5, 0.5)-(1, 1)";

    // Track 1 as a whole at the master output's opacity 0.5.
    sources.tracks.resize(1);
    // Track numbers count from 1 and the vector from 0, so this is the texture of track 1.
    sources.tracks[0].texture = texture(1, 1, {element_white});
    sources.master_opacity_value = 0.5f;
    element.video_track_number = 1;
    gl_enable(GL_BLEND);
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    struct fade_case {
        int mode;
        rgba want;  // over a blue background
    };
    // White at opacity 0.5 gives 128. Fading to black dims the colour but stays opaque, hiding the
    // blue. Fading to transparent lets half the background through, so blue is 128 + 127 = 255.
    for (const auto& c : {fade_case{kvn_keystone2element::fade_to_black, {128, 128, 128, 255}},
                          fade_case{kvn_keystone2element::fade_to_transparent, {128, 128, 255, 255}}}) {
        SCOPED_TRACE(c.mode);
        element.element_fade_mode = c.mode;
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Runs before each output pass, as this is the step that asks the sources to render the
        // track.
        element.before_draw_and_render();
        output_pass(element);
        EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), c.want, 2));
    }
    gl_disable(GL_BLEND);
    // One render request for each of the two passes; drawing the output adds none.
    EXPECT_EQ(sources.renders, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));

    // Track 3 of one: black at full opacity; nothing is asked to render.
    element.video_track_number = 3;
    // The two requests from the fades are dropped, so that any entry left must come from the
    // missing track.
    sources.renders.clear();
    element.before_draw_and_render();
    EXPECT_TRUE(sources.renders.empty());
    EXPECT_EQ(element.get_content_texture(), blacktex());
    EXPECT_FLOAT_EQ(element.get_content_opacity(), 1.0f);
}

TEST_F(KeystoneElementDraw, AnAssignedPreloadRendersAndIsDrawnAtItsOpacity) {
    kvn_keystone2element& element = make_element(2, 4);
    // A track number of -1 makes the element take its content from the assigned preload.
    element.video_track_number = -1;
    element.element_fade_mode = kvn_keystone2element::fade_to_black;
    EXPECT_EQ(element.get_content_texture(), blacktex()) << "no preload assigned";
    // Without a preload the black texture has opacity 0, unlike a track number past the last
    // track, which gives black at full opacity.
    EXPECT_FLOAT_EQ(element.get_content_opacity(), 0.0f);

    element_draw_preload preload;
    preload.source = texture(1, 1, {{200, 100, 40, 255}});
    preload.opacity = 0.5;
    element.set_content_preload(kvn_wptr<kvn_layer_preload>(&preload));
    // The preview must be rendered at the size the content sources report, which the recorded 16 x
    // 8 confirms.
    sources.size = {16, 8};
    element.before_draw_and_render();
    ASSERT_EQ(preload.render_sizes.size(), 1u);
    EXPECT_EQ(preload.render_sizes[0].width, 16);
    EXPECT_EQ(preload.render_sizes[0].height, 8);
    EXPECT_FLOAT_EQ(element.get_content_opacity(), 0.5f);
    clear();
    output_pass(element);
    // Half of (200, 100, 40) is (100, 50, 20), and alpha stays at 255 because the element fades to
    // black.
    EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), {100, 50, 20, 255}, 2));
    // The preload is a local object and is destroyed at the end of the test, before the elements
    // go in TearDown, so the element must let go of it here.
    element.set_content_preload({});
}

TEST_F(KeystoneElementDraw, MappingViewDrawsTheSurfaceGridAndOutlineByModeAndSelection) {
    // Edges on pixel centres, so that the one-pixel border covers whole pixels.
    const float edge = 0.609375f;
    struct view_case {
        const char* what;
        int type, mode;
        bool selected;
        bool grid_lines;
        rgba outline;
    };
    const view_case cases[] = {
        {"Lock: no grid lines", kvn_keystone2element::type_plain, 0, false, false, element_grey},
        {"Element Mode, selected", kvn_keystone2element::type_plain, 1, true, true, element_orange},
        {"Pivot Mode", kvn_keystone2element::type_plain, 2, false, true, element_grey},
        {"bitmask: no grid lines", kvn_keystone2element::type_bitmask, 2, false, false, element_grey},
    };
    // With black content the surface adds no light, so bright pixels in the second pass can only
    // come from lines.
    const GLuint black_content = texture(1, 1, {element_black});
    gl_enable(GL_BLEND);
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_keystone2element& element =
            editor->make_element({-edge, -edge, edge, edge}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 8, c.type);
        element.fopacity = 1.0f;
        element.set_edit_mode(c.mode);
        // The selection is shared by all pivots and not kept by the element, so the choice made in
        // an earlier case has to be cleared.
        kvn_pivot::clear_selection();
        if (c.selected) kvn_pivot::set_selected(&element, true);

        clear();
        // The mapping view draws with the texture bound by its caller; unlike the output pass, no
        // bind function of the element is called.
        glBindTexture(GL_TEXTURE_2D, checker);
        element.draw();
        EXPECT_TRUE(kvn_test::near_rgba(at(-0.38, -0.38), element_red, 2));
        EXPECT_TRUE(kvn_test::near_rgba(at(0.38, -0.38), element_green, 2));
        // The left edge falls at (-0.609375 + 1) * 32 = 12.5, the centre of pixel column 12, so
        // this reads the border itself and not a mix with the surface.
        EXPECT_TRUE(kvn_test::near_rgba(at(-edge, 0.38), c.outline, 3));

        clear();
        glBindTexture(GL_TEXTURE_2D, black_content);
        element.draw();
        int lit = 0;
        // Pixels 22 to 41 lie well inside the border at 12 and 51, so the outline is not counted
        // as a grid line.
        for (int y = 22; y < 42; ++y) {
            for (int x = 22; x < 42; ++x) lit += window.read_pixel(x, y)[0] > 30 ? 1 : 0;
        }
        EXPECT_EQ(lit > 0, c.grid_lines);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    gl_disable(GL_BLEND);
}

TEST_F(KeystoneElementDraw, UvViewShowsTheTextureAreaInRedOnlyWhenShownInUv) {
    // Texture area (0.109375, 0.109375)-(0.609375, 0.609375) drawn from
    // the UV handle's offset (-1, -1): the UV handles at pixel centres.
    kvn_keystone2element& element =
        editor->make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.109375f, 0.109375f, 0.609375f, 0.609375f}, 2, 8,
                             kvn_keystone2element::type_plain);
    // The handle's offset moves the area to -0.890625 up to -0.390625 on both axes, away from the
    // middle of the window.
    element.uv_pivot->set_position_xy(-1.0f, -1.0f);
    gl_enable(GL_BLEND);
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    clear();
    element.draw_edit_overlay();
    // Inside the moved area: 102 is 0.4 of 255, a translucent red over black.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.65, -0.65), {102, 0, 0, 255}, 2));
    // The left edge of the area, at 0.109375 * 32 = 3.5 the centre of pixel column 3, carries the
    // outline of an unselected element.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.890625, -0.672), element_grey, 3));
    // The middle of the window belongs to the output quad but not to the texture area, so black
    // shows that the UV view leaves the mapped surface out.
    EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), element_black, 0));

    element.bshow_in_uv = false;
    clear();
    element.draw_edit_overlay();
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.65, -0.65), element_black, 0));
    gl_disable(GL_BLEND);
}

TEST_F(KeystoneElementDraw, MouseInTheMappingView) {
    kvn_keystone2element& element = make_element();
    // The exclusive state is read through this base class of the element, the one that handles
    // mouse delivery.
    kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse = element;
    // Sends the event straight to the element at a fixed position, with no dispatcher or hit test
    // in between.
    const auto send = [&element](int kind) { element.handle_mouseevent(t_widget_mouse_event{5, 5, kind, -1}); };

    // Hovering takes exclusive delivery only for an element of the list.
    editor->elements.clear();
    send(kvn_mouse_kind::hover);
    EXPECT_FALSE(mouse.has_exclusive());
    editor->elements.push_back(&element);
    send(kvn_mouse_kind::hover);
    EXPECT_TRUE(mouse.has_exclusive());
    send(kvn_mouse_kind::leave);
    // Leaving gives the exclusive delivery back, so that other receivers get mouse events again.
    EXPECT_FALSE(mouse.has_exclusive());

    send(kvn_mouse_kind::right_release);
    EXPECT_TRUE(imgui_popup_request_pending());
    // The popup is named after the element's id, so that it can be matched to the element it
    // belongs to.
    EXPECT_EQ(imgui_requested_popup_name(), std::to_string(element.get_id()));

    const int mode = element.get_construction_mode();
    send(kvn_mouse_kind::double_click);
    // A double click moves to the next mode and wraps after the last: with count modes, count - 1
    // is followed by 0.
    EXPECT_EQ(element.get_construction_mode(), (mode + 1) % kvn_keystone_edit_mode::count);

    send(kvn_mouse_kind::press);
    EXPECT_TRUE(kvn_pivot::is_selected(&element));

    // Only the editor's current element takes events.
    element.set_edit_mode(kvn_keystone_edit_mode::element);
    editor->current = nullptr;
    // Without a current element in the editor the hit test refuses whatever the position.
    EXPECT_FALSE(element.hit_test(5, 5));
    editor->current = &element;
    // For the current element the hit test must agree with the element's own decision on an event
    // of the kind being dispatched. The two answers are compared, so the test does not depend on
    // which one it is.
    EXPECT_EQ(element.hit_test(5, 5),
              element.accepts_mouse_event(t_widget_mouse_event{5, 5, dispatched_mouse_kind(), -1}));
}

}  // namespace
