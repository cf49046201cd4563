// Mapping elements drawn under Xvfb, pixels read back: the warped mesh
// through the fade program, both fade modes, the content sources, the
// helper image, the evaluator overlay and the lazy mesh rebuild.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_media_frames.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/elements/kvn_keystone2_element_content.h"
#include "keystone/elements/kvn_keystone2_warp_surface.h"
#include "keystone/outputs/kvn_keystone2_output_draw.h"
#include "media/textures/kvn_texture_pool_fixture.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace {

using kvn_test::rgba;

// The test colours are fully opaque, and every colour channel is 0 or 255, so a wrong source or a
// wrong blend shows clearly in the pixel that is read back.
constexpr rgba draw_red{255, 0, 0, 255};
constexpr rgba draw_green{0, 255, 0, 255};
constexpr rgba draw_blue{0, 0, 255, 255};
constexpr rgba draw_white{255, 255, 255, 255};
constexpr rgba draw_black{0, 0, 0, 255};

// A 2 x 2 grid over (x1, y1)-(x2, y2) in clip space, texture (0, 0)-(1, 1).
kvn_warp_grid draw_test_grid(int p, float x1, float y1, float x2, float y2) {
    kvn_warp_grid grid;
    grid.pivots_per_side = 2;
    grid.precision = p;
    // Columns are the outer loop, so the pivot of column c, row r is points[c * 2 + r]. With x1 <
    // x2 and y1 < y2, points[1] is the upper left corner and points[3] the upper right one; tests
    // that move single corners rely on this order.
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 2; ++r) {
            kvn_warp_control_point point;
            point.x = c == 0 ? x1 : x2;
            point.y = r == 0 ? y1 : y2;
            // Both pairs of texture coordinates start out equal; the overlay test later moves only
            // uv_x and uv_y.
            point.uv_x = point.u = c;
            point.uv_y = point.v = r;
            grid.points.push_back(point);
        }
    }
    return grid;
}

// A texture of width x height texels (rows bottom-up), nearest filtering.
GLuint draw_test_texture(int width, int height, const std::vector<rgba>& texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and a texture with level 0 alone would be
    // incomplete under it. Nearest filtering also keeps texels unmixed, so a sampled pixel has the
    // colour of exactly one of them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With the default repeat mode a coordinate of exactly 1.0 would wrap round to the first
    // texel; clamping keeps the far edge on the last one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL reads width * height texels from the pointer without knowing the vector's length, so
    // texels must hold at least that many, the bottom row first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Gives the colour expected after a fade to black: the three colour channels are scaled and
// rounded, alpha stays as it was. 220 at 0.6 gives 132, and 250 at 0.25 gives 62.5, rounded to 63.
// The factor must stay within 0 to 1, or the result may not fit a byte.
rgba draw_scaled(const rgba& colour, float factor) {
    rgba out = colour;
    for (int i = 0; i < 3; ++i) out[i] = static_cast<unsigned char>(colour[i] * factor + 0.5f);
    return out;
}

// Sets up a 64 x 64 viewport in which vertex coordinates are clip coordinates. A test makes its
// textures through the fixture, clears, draws a grid through the fade program and then reads
// single pixels back with at().
class keystone_draw_test : public kvn_texture_pool_test::pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so it has to be
        // asked for here, before GL calls are made without a working base.
        if (HasFatalFailure()) return;
        create_shared_textures();
        const std::string shaders = std::string(std::getenv("KVN_TEST_RESOURCES")) + "/shaders/";
        // A fatal assertion, because gtest then leaves out the test body; otherwise each pixel
        // check would fail for want of the shaders.
        ASSERT_TRUE(fade.load_stage_files(kvn_keystone2_output_draw::fade_program_name,
                                          shaders + "keystone_element_fade.vert",
                                          shaders + "keystone_element_fade.frag"));
        // With both matrices at identity, a grid corner given as -0.5 lands at -0.5 in clip space,
        // which is what at() counts on.
        set_viewport_int(0, 0, 64, 64);
        matrix_mode_projection();
        load_identity_matrix();
        matrix_mode_modelview();
        load_identity_matrix();
        // Without blending a drawn pixel replaces the background. Tests that need blending turn it
        // on themselves.
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
        glEnableClientState(GL_VERTEX_ARRAY);
    }

    void TearDown() override {
        // The names are deleted before the base tear-down runs. If the set-up stopped early the
        // list is empty and no GL call is made.
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        pool_test::TearDown();
    }

    // Keeps the name for TearDown, so tests can make textures freely and never delete them.
    GLuint texture(int width, int height, const std::vector<rgba>& texels) {
        textures.push_back(draw_test_texture(width, height, texels));
        return textures.back();
    }
    // One texel is enough for a plain colour: with nearest filtering and clamping every texture
    // coordinate reads it.
    GLuint solid(const rgba& colour) { return texture(1, 1, {colour}); }

    void clear(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The element's output pass for one element: texture on unit 0 with
    // GL_TEXTURE_2D on.
    void draw(kvn_keystone2_warp_surface& surface, const kvn_warp_grid& grid, const kvn_keystone2_output_params& params,
              GLuint content) {
        glActiveTexture(GL_TEXTURE0);
        const gl_capability_guard textured(GL_TEXTURE_2D, true);
        glBindTexture(GL_TEXTURE_2D, content);
        kvn_keystone2_output_draw::draw_output(surface, grid, params, &fade);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The pixel under clip-space point (x, y).
    rgba at(double x, double y) const {
        // Clip space from -1 to 1 spans 64 pixels: -0.25 is pixel 24, 0 is pixel 32, and 0.8 is
        // 57.6, cut to 57. Coordinates must stay below 1, which would give 64, one past the last
        // pixel.
        return window.read_pixel(static_cast<int>((x + 1.0) * 32.0), static_cast<int>((y + 1.0) * 32.0));
    }

    kvn_glslproxy fade;
    // Texture names owned by the fixture; objects that are handed one of them must not delete it.
    std::vector<GLuint> textures;
};

TEST_F(keystone_draw_test, checker_lands_where_the_corner_pivots_plus_the_offset_say) {
    // Bottom row red, green; top row blue, white: texture (0, 0) is red.
    const GLuint checker = texture(2, 2, {draw_red, draw_green, draw_blue, draw_white});
    // Precision 10 gives 11 x 11 mesh vertices, the 11 that the vertex lookup below multiplies by.
    kvn_warp_grid grid = draw_test_grid(10, -0.8f, -0.7f, 0.4f, 0.6f);
    grid.points[1].x = -0.75;  // column 0, row 1: a skewed quad
    grid.points[3].y = 0.5;    // column 1, row 1
    kvn_keystone2_output_params params;
    params.offset_x = 0.3;
    params.offset_y = 0.2;
    kvn_keystone2_warp_surface surface;
    clear(0, 0, 0);
    draw(surface, grid, params, checker);

    // The places to sample come from the mesh builder and lack the offset, which is added at each
    // lookup. The loop therefore checks the texture's orientation and the shift, and the fixed
    // point after it ties the result to absolute coordinates.
    const std::vector<float> mesh = kvn_keystone2_warp_surface::build_mesh_vertices(grid);
    struct sample {
        int m, k;  // vertex: m along the columns' pivots (up), k across the columns (right)
        rgba want;
    };
    // Vertices 2 and 8 of 10 lie at 0.2 and 0.8 of the texture, well away from the texel border at
    // 0.5, so rounding to a pixel cannot pick the neighbouring colour.
    for (const auto& s :
         {sample{2, 2, draw_red}, sample{2, 8, draw_green}, sample{8, 2, draw_blue}, sample{8, 8, draw_white}}) {
        SCOPED_TRACE(testing::Message() << "vertex " << s.m << "," << s.k);
        // A vertex takes 8 floats, x and y first. Vertex 2,8 starts at float (2 * 11 + 8) * 8 =
        // 240.
        const float* v = mesh.data() + (s.m * 11 + s.k) * 8;
        EXPECT_TRUE(kvn_test::near_rgba(at(v[0] + params.offset_x, v[1] + params.offset_y), s.want, 2));
    }
    // Inside the quad without the offset, outside it with: background.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.72, -0.62), draw_black, 0));
}

TEST_F(keystone_draw_test, opacity_fades_to_black_or_to_transparent_by_the_fade_mode) {
    const GLuint white_content = solid(draw_white);
    struct fade_case {
        const char* what;
        int type;
        int mode;
        float opacity;
        rgba pivot;
        rgba want;  // over a blue background, alpha blended
    };
    // At opacity 0.5, mode 0 halves the colour and stays opaque, so white becomes 128, 128, 128
    // and hides the blue. Mode 1 halves the alpha instead: red and green become 128, while blue
    // gets half from the content and half from the background, 255 in all. Types 1 and 3 are given
    // opacity 0 and must still show at full strength, which proves that the fade was left out.
    const fade_case cases[] = {
        {"to black", 0, 0, 0.5f, draw_white, {128, 128, 128, 255}},
        {"to transparent", 0, 1, 0.5f, draw_white, {128, 128, 255, 255}},
        {"to black, red pivots", 0, 0, 0.5f, draw_red, {128, 0, 0, 255}},
        {"to transparent, red pivots", 0, 1, 0.5f, draw_red, {128, 0, 128, 255}},
        {"full opacity", 0, 1, 1.0f, draw_green, draw_green},
        {"bitmask: no fade program", 1, 1, 0.0f, draw_white, draw_white},
        {"black level: no fade program", 3, 0, 0.0f, draw_red, draw_red},
    };
    gl_enable(GL_BLEND);
    // Alpha has its own source factor of one, so blending over an opaque background keeps it
    // opaque: 0.5 + 1 * 0.5 = 1. With the source alpha as factor it would be 0.5 * 0.5 + 0.5 =
    // 0.75, and the expected 255 would not be met.
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_warp_grid grid = draw_test_grid(4, -0.5f, -0.5f, 0.5f, 0.5f);
        for (auto& point : grid.points) {
            point.r = c.pivot[0] / 255.0f;
            point.g = c.pivot[1] / 255.0f;
            point.b = c.pivot[2] / 255.0f;
            point.a = 0.0f;  // never used: the mesh's alpha is 1
        }
        kvn_keystone2_output_params params;
        params.type = c.type;
        params.element_fade_mode = c.mode;
        params.opacity = c.opacity;
        // A new surface starts dirty, so each case uploads a mesh with its own pivot colours. A
        // surface kept from the case before would draw that case's colours again.
        kvn_keystone2_warp_surface surface;
        clear(0, 0, 1);
        draw(surface, grid, params, white_content);
        EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), c.want, 2));
        // A point outside the quad: neither the fade nor the blending may touch the background
        // there.
        EXPECT_TRUE(kvn_test::near_rgba(at(0.8, 0.8), draw_blue, 0));
    }
    gl_disable(GL_BLEND);
}

TEST_F(keystone_draw_test, the_mesh_is_rebuilt_only_when_dirty) {
    const GLuint content = solid(draw_white);
    kvn_warp_grid grid = draw_test_grid(4, -0.5f, -0.5f, 0.0f, 0.0f);
    kvn_keystone2_warp_surface surface;
    EXPECT_TRUE(surface.is_dirty());
    clear(0, 0, 0);
    draw(surface, grid, {}, content);
    EXPECT_EQ(surface.rebuild_count(), 1u);
    EXPECT_FALSE(surface.is_dirty());
    // 4 x 4 cells of two triangles, six indices each, make 96.
    EXPECT_EQ(surface.uploaded_index_count(), 4u * 4u * 6u);

    // A moved grid that nobody marked: the uploaded mesh is drawn again.
    kvn_warp_grid moved = draw_test_grid(4, 0.2f, 0.2f, 0.7f, 0.7f);
    clear(0, 0, 0);
    draw(surface, moved, {}, content);
    EXPECT_EQ(surface.rebuild_count(), 1u);
    // The two points sampled in this test are the centres of the old and the new quad, so exactly
    // one of them is lit, depending on which mesh was drawn.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.25, -0.25), draw_white, 0));
    EXPECT_TRUE(kvn_test::near_rgba(at(0.45, 0.45), draw_black, 0));

    surface.mark_dirty();
    clear(0, 0, 0);
    draw(surface, moved, {}, content);
    EXPECT_EQ(surface.rebuild_count(), 2u);
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.25, -0.25), draw_black, 0));
    EXPECT_TRUE(kvn_test::near_rgba(at(0.45, 0.45), draw_white, 0));

    // A grid out of limits leaves nothing to draw, and nothing breaks.
    moved.pivots_per_side = 9;
    surface.mark_dirty();
    clear(0, 0, 0);
    draw(surface, moved, {}, content);
    // The 96 indices of the last good mesh must be gone too; with the old count left in place that
    // mesh would light the point checked next.
    EXPECT_EQ(surface.uploaded_index_count(), 0u);
    EXPECT_TRUE(kvn_test::near_rgba(at(0.45, 0.45), draw_black, 0));
}

TEST_F(keystone_draw_test, content_sources_give_their_texture_and_opacity) {
    const rgba master_colour{200, 100, 50, 255};
    const rgba track_colour{40, 220, 120, 255};
    const rgba layer_colour{250, 250, 10, 255};
    const rgba preload_colour{30, 60, 240, 255};
    // Every source has its own colour or opacity, so a choice that ends at the wrong one fails on
    // the pixel, on the opacity or on the recorded renders.
    kvn_fake_keystone_content_sources sources;
    sources.master_texture = solid(master_colour);
    sources.master_opacity_value = 0.6f;
    sources.tracks.resize(2);
    sources.tracks[0].texture = solid(track_colour);
    // Eight equal black layers, of which the first is then replaced. Layer 9 is thus the first
    // number past the end, and a choice of the wrong layer would show 0.5 instead of 0.25.
    sources.tracks[0].layers.resize(8, {solid(draw_black), 0.5f});
    sources.tracks[0].layers[0] = {solid(layer_colour), 0.25f};
    sources.tracks[1].texture = solid(draw_white);
    kvn_fake_keystone_preload preload;
    preload.texture = solid(preload_colour);
    preload.opacity = 0.7f;

    struct content_case {
        const char* what;
        int type, track, layer;
        bool with_preload;
        rgba colour;  // of the content texture
        float opacity;
        // Pairs of track and layer number, both counted from 1; layer 0 stands for the whole
        // track.
        std::vector<std::pair<int, int>> renders;  // asked of the tracks
        int preload_renders;
    };
    // Track 0 is the master output, drawn at 1.0 although the master opacity is 0.6, and track -1
    // is the preload. A track that does not exist gives black at opacity 1, a layer that does not
    // exist black at opacity 0. Both look the same on screen, so only the separate opacity check
    // tells them apart.
    const content_case cases[] = {
        {"master output", 0, 0, 0, false, master_colour, 1.0f, {}, 0},
        {"whole track at the master opacity", 0, 1, 0, false, track_colour, 0.6f, {{1, 0}}, 0},
        {"layer of a track", 0, 1, 1, false, layer_colour, 0.25f, {{1, 1}}, 0},
        {"track 3 of two", 0, 3, 0, false, draw_black, 1.0f, {}, 0},
        {"layer 9 of eight", 0, 1, 9, false, draw_black, 0.0f, {}, 0},
        {"preload", 0, -1, 0, true, preload_colour, 0.7f, {}, 1},
        {"no preload assigned", 0, -1, 0, false, draw_black, 0.0f, {}, 0},
        {"DMX grabber renders its track", 4, 2, 0, false, draw_white, 0.6f, {{2, 0}}, 0},
        {"Art-Net grabber shows without rendering", 5, 2, 0, false, draw_white, 0.6f, {}, 0},
        {"bitmask shows black", 1, 1, 0, false, draw_black, 0.6f, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fakes gather calls across cases, so the records are emptied for the counts below to
        // belong to one case.
        sources.renders.clear();
        preload.render_sizes.clear();
        kvn_keystone2_element_content content;
        kvn_keystone2_content_choice choice;
        choice.sources = &sources;
        choice.type = c.type;
        choice.video_track_number = c.track;
        choice.video_layer_number = c.layer;
        choice.preload = c.with_preload ? &preload : nullptr;

        // Rendering comes first: this call asks the chosen source for its frame, and only then are
        // the opacity and the texture read for drawing.
        content.before_draw_and_render(choice);
        EXPECT_EQ(sources.renders, c.renders);
        // Fatal on a wrong count, because the next check reads the first entry.
        ASSERT_EQ(static_cast<int>(preload.render_sizes.size()), c.preload_renders);
        if (c.preload_renders > 0) {
            EXPECT_EQ(preload.render_sizes[0].width, 320);
        }
        EXPECT_FLOAT_EQ(content.get_content_opacity(choice), c.opacity);

        // Drawn through the fade program, fading to black.
        kvn_keystone2_output_params params;
        params.element_fade_mode = 0;
        // The type of the choice is not copied into the parameters. A bitmask type would bypass
        // the fade program, and the opacity would then not reach the pixel.
        params.opacity = content.get_content_opacity(choice);
        kvn_keystone2_warp_surface surface;
        clear(0, 0, 0);
        draw(surface, draw_test_grid(2, -1.0f, -1.0f, 1.0f, 1.0f), params, content.get_content_texture(choice));
        // For the whole track this expects 40, 220, 120 at 0.6, which is 24, 132, 72.
        EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), draw_scaled(c.colour, c.opacity), 2));
    }
}

// A skin picture held in a texture of the test.
class draw_test_skin_media : public kvn_media_frames {
public:
    explicit draw_test_skin_media(GLuint texture) : texture_(texture) {}
    int frame_width() const override { return 16; }
    int frame_height() const override { return 16; }
    // Nothing is uploaded: the caller's frame is simply pointed at the texture the test has made.
    void loadFrameIntoTexture(unsigned& frame, kvn_wptr<kvn_clip>, int) override { frame = texture_; }

private:
    // Only borrowed; the fixture that made the texture deletes it.
    GLuint texture_;
};

// Stands in for the opener of skin pictures: it knows a single picture and notes every request,
// including those it turns down.
class draw_test_media_cache : public kvn_media_opener {
public:
    kvn_media_frames* open_media(const wxString& file_name, bool, bool) override {
        opened.push_back(file_name.utf8_string());
        // Only the end of the path is compared, so the folder in front of it may differ. The
        // picture returned is a member, so the cache has to outlive whoever holds the pointer.
        if (file_name.EndsWith("keystone/1920x1080/grid.png")) return &picture;
        return nullptr;
    }
    draw_test_skin_media picture{0};
    std::vector<std::string> opened;
};

TEST_F(keystone_draw_test, helper_image_replaces_the_content_and_a_refused_name_shows_the_content) {
    const rgba helper_colour{255, 128, 0, 255};
    const rgba track_colour{40, 220, 120, 255};
    draw_test_media_cache cache;
    // Filled in before the cache is installed, so that no load can pick up the initial texture
    // name 0.
    cache.picture = draw_test_skin_media(solid(helper_colour));
    kvn_scoped_install<kvn_media_opener> installed(cache);
    // Done before the first load, so that pictures loaded earlier cannot stand in for those of the
    // fake opener.
    forget_skin_textures();
    kvn_fake_keystone_content_sources sources;
    sources.tracks.resize(1);
    sources.tracks[0].texture = solid(track_colour);
    sources.tracks[0].layers.push_back({solid(draw_white), 0.4f});

    struct helper_case {
        const char* what;
        const char* name;
        const char* size;
        rgba colour;
        float opacity;
        std::size_t renders_per_frame;
        std::size_t errors;  // over three frames
    };
    // A working helper image hides the content, so the layer is not rendered at all. In the other
    // cases the layer shows, white at 0.4 or 102, and is rendered once a frame. A refused name or
    // resolution is logged as an error; a picture that fails to open is not.
    const helper_case cases[] = {
        {"helper image", "grid", "1920x1080", helper_colour, 1.0f, 0, 0},
        {"\"Video\" is the content", "Video", "1920x1080", draw_white, 0.4f, 1, 0},
        {"refused name part", "../grid", "1920x1080", draw_white, 0.4f, 1, 1},
        {"refused resolution", "grid", "", draw_white, 0.4f, 1, 1},
        {"picture that cannot be opened", "nothing", "1920x1080", draw_white, 0.4f, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_test::log_recorder log;
        cache.opened.clear();
        sources.renders.clear();
        // Made once per case, outside the frame loop, because it has to remember from frame to
        // frame what it has already loaded or refused.
        kvn_keystone2_element_content content;
        kvn_keystone2_content_choice choice;
        choice.sources = &sources;
        choice.video_track_number = 1;
        choice.video_layer_number = 1;
        choice.helper_texture = c.name;
        choice.helper_texture_size = c.size;
        // The first frame loads or refuses the picture; the two after it show that this is not
        // repeated.
        for (int frame = 0; frame < 3; ++frame) {
            content.before_draw_and_render(choice);
            kvn_keystone2_output_params params;
            params.element_fade_mode = 0;
            params.opacity = content.get_content_opacity(choice);
            EXPECT_FLOAT_EQ(params.opacity, c.opacity);
            kvn_keystone2_warp_surface surface;
            clear(0, 0, 0);
            draw(surface, draw_test_grid(2, -1.0f, -1.0f, 1.0f, 1.0f), params, content.get_content_texture(choice));
            EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), draw_scaled(c.colour, c.opacity), 2));
        }
        // Three frames with one render each give 3, while a helper image gives 0.
        EXPECT_EQ(sources.renders.size(), 3 * c.renders_per_frame);
        EXPECT_EQ(log.texts(wxLOG_Error).size(), c.errors);
        // At most one attempt in three frames, also for the picture that cannot be opened: a
        // failed load is not tried again each frame.
        EXPECT_LE(cache.opened.size(), 1u);
        EXPECT_EQ(choice.helper_texture, wxString(c.name));  // kept for saving
    }
    // The skin textures loaded here carry names that TearDown is about to delete, so they are
    // dropped while the fake opener is still installed.
    forget_skin_textures();
}

// Whether any pixel of the window is brighter than the background.
int draw_test_lit_pixels() {
    const auto bytes = kvn_test::read_back_buffer(64, 64);
    int lit = 0;
    // Adds up red, green and blue of each four-byte pixel. Alpha is left out because the clear
    // sets it to 255 everywhere, which would make the background count as lit.
    for (std::size_t i = 0; i < bytes.size(); i += 4) lit += (bytes[i] + bytes[i + 1] + bytes[i + 2]) > 30 ? 1 : 0;
    return lit;
}

TEST_F(keystone_draw_test, evaluator_overlay_draws_fill_lines_and_border_by_mode) {
    kvn_warp_grid grid = draw_test_grid(6, -0.6f, -0.6f, 0.6f, 0.6f);
    for (auto& point : grid.points) {
        point.uv_x = point.uv_x * 0.5 - 0.9;  // texture area (-0.9, -0.9)-(-0.4, -0.4) as drawn
        point.uv_y = point.uv_y * 0.5 - 0.9;
    }
    // Evaluators produce vertices only while this map is enabled, so the guard covers every fill
    // and line drawn in the test.
    const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);

    // Filled at the opacity alpha: white pivots at 0.2 over black.
    gl_enable(GL_BLEND);
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    clear(0, 0, 0);
    // The maps must be loaded before the fill or the lines are drawn. With true as second argument
    // the opacity becomes the alpha, and white at 0.2 over black gives 51.
    kvn_keystone2_warp_surface::setup_evaluators(grid, true, 0.2f, false);
    kvn_keystone2_warp_surface::draw_grid_fill(grid.precision);
    EXPECT_TRUE(kvn_test::near_rgba(at(0.1, 0.1), {51, 51, 51, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(at(0.8, 0.8), draw_black, 0));
    // In texture space the vertices are the UV handles.
    clear(0, 0, 0);
    // With false as second argument the 0.2 is not applied: the point stays fully white although
    // blending is still on.
    kvn_keystone2_warp_surface::setup_evaluators(grid, false, 0.2f, true);
    kvn_keystone2_warp_surface::draw_grid_fill(grid.precision);
    // -0.65 is the middle of the area from -0.9 to -0.4, and 0.1 lies inside the pivots' quad
    // only.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.65, -0.65), draw_white, 2));
    EXPECT_TRUE(kvn_test::near_rgba(at(0.1, 0.1), draw_black, 0));
    gl_disable(GL_BLEND);

    // Grid lines: none in "Lock" (mode 0) nor for the bitmask (type 1).
    struct lines_case {
        int mode, type;
        bool drawn;
    };
    for (const auto& c :
         {lines_case{0, 0, false}, lines_case{1, 0, true}, lines_case{2, 0, true}, lines_case{2, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
        clear(0, 0, 0);
        kvn_keystone2_warp_surface::setup_evaluators(grid, false, 1.0f, false);
        kvn_keystone2_warp_surface::draw_grid_lines(grid.precision, c.mode, c.type);
        // Any lit pixel counts, because the exact pixels a thin line covers depend on the
        // rasteriser.
        EXPECT_EQ(draw_test_lit_pixels() > 0, c.drawn);
    }

    // The border in the outline colour of a selected element, along the
    // pivots in the mapping view and along the UV handles in texture space.
    const rgba orange{255, 161, 0, 255};
    // The border is drawn in the current colour, so it is set beforehand; 0.6313... * 255 is the
    // 161 expected in green.
    set_color(kvn_color{1.0f, 0.6313725709915161f, 0.0f, 1.0f});
    clear(0, 0, 0);
    kvn_keystone2_warp_surface::draw_border(grid, false);
    // The middle of the left edge, halfway between two pivots, must be coloured, while the centre
    // of the quad stays black because only the outline is drawn.
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.6, 0.0), orange, 2));
    EXPECT_TRUE(kvn_test::near_rgba(at(0.0, 0.0), draw_black, 0));
    clear(0, 0, 0);
    kvn_keystone2_warp_surface::draw_border(grid, true);
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.65, -0.9), orange, 2));
    EXPECT_TRUE(kvn_test::near_rgba(at(-0.6, 0.0), draw_black, 0));
}

// A plain test without the fixture: it needs no window, only the shader files and glslangValidator
// on the search path.
TEST(KeystoneFadeShaders, PassTheReferenceCompiler) {
    const std::string shaders = std::string(std::getenv("KVN_TEST_RESOURCES")) + "/shaders/";
    for (const char* file : {"keystone_element_fade.vert", "keystone_element_fade.frag"}) {
        SCOPED_TRACE(file);
        // The validator takes the shader stage from the file extension. The quotes allow for
        // spaces in the folder, and since its output is dropped, the exit status is all that
        // counts.
        const std::string command = "glslangValidator '" + shaders + file + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

}  // namespace
