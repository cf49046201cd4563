// Overlay text: text drawn under Xvfb lands where its origin says, the
// vertex-array path draws what the client-array path drew, the text cache
// is bounded and frees the GL names of what it evicts, glyphs that did not
// fit the atlas draw nothing, and the layout helpers.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/glcanvas.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_lru_map.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_atlas.h"
#include "foundation/text/kvn_gltext_cache.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_gltext_extent_cache.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "foundation/text/kvn_ui_font.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

// Pixels whose red channel reaches this count as ink (white text on black).
constexpr int ink_threshold = 128;

// Draws overlay text into a small offscreen window, reads the back buffer and compares the lit
// pixels, cache entries and GL names with expected values. One window and one renderer serve the
// whole fixture, while the frame and the measured extents are reset before each test. The text
// cache keeps its entries from test to test, so tests that count draws use strings of their own.
// The tests outside the fixture need no window: they check font failure, alignment, byte
// conversion, quad building and the two least-recently-used caches through plain return values.
struct ink_box {
    int count = 0;
    // The minimum starts above and the maximum below any pixel position, so the first inked pixel
    // sets all four. With no ink the box stays inverted and count is 0, so count has to be looked
    // at before the edges mean anything.
    int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
};

// Holds the window, working folder and renderer as statics because they are built once for the
// suite. A test that destroys or empties one of them must put it back, as the release test does
// with the renderer.
class OverlayText : public ::testing::Test {
protected:
    static constexpr int width = 160;
    static constexpr int height = 64;

    static void SetUpTestSuite() {
        window = std::make_unique<kvn_test::gl_window>(width, height);
        // Without a context the renderer stays null; the first assertion in SetUp then fails and
        // gtest skips the test body.
        if (!window->ok()) return;
        // The new context starts from GL's default state, so the shadow copy must start from its
        // defaults too; values left from an earlier context would no longer describe it.
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(width, height);
        kvn_shell::set_main_windows(window->canvas()->GetParent(), window->canvas());
        // The working folder has to change before the renderer is built, because the font is
        // looked up there.
        program_folder = std::make_unique<kvn_test::scoped_cwd>(KVN_TEST_PROGRAM_FOLDER);  // it holds the font
        renderer = std::make_unique<gltext_renderer>();
    }

    static void TearDownTestSuite() {
        // The renderer goes first, while the context that owns its textures and vertex arrays
        // still exists; the window goes last.
        renderer.reset();
        program_folder.reset();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(window && window->ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        ASSERT_TRUE(wxFileName::FileExists(get_ui_font_path())) << "UI font missing: " << get_ui_font_path();
        ASSERT_TRUE(gltext_is_ready());
        // Makes extent counts independent of what earlier tests measured. The text cache is not
        // cleared here.
        gltext_extents().clear();
        prepare_frame();
    }

    void TearDown() override {
        // Reading the error also clears it, so an error is charged to the test that caused it and
        // not to a later one.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
    }

    // Whole window, pixel projection, identity model-view, white colour,
    // alpha blending, cleared to black.
    static void prepare_frame() {
        set_viewport_int(0, 0, width, height);
        matrix_mode_projection();
        load_identity_matrix();
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_DEPTH_TEST);
        gl_enable(GL_BLEND);
        set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        set_color(kvn_color(1.0f, 1.0f, 1.0f, 1.0f));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    static std::vector<unsigned char> frame_pixels() { return kvn_test::read_back_buffer(width, height); }

    // Bounding box of the ink, GL coordinates (y up).
    static ink_box ink() {
        const std::vector<unsigned char> pixels = frame_pixels();
        ink_box box;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows follow each other without padding, four bytes per pixel with red first:
                // pixel (3, 2) starts at byte (2 * 160 + 3) * 4 = 1292.
                if (pixels[(static_cast<std::size_t>(y) * width + x) * 4] < ink_threshold) continue;
                ++box.count;
                box.min_x = std::min(box.min_x, x);
                box.max_x = std::max(box.max_x, x);
                box.min_y = std::min(box.min_y, y);
                box.max_y = std::max(box.max_y, y);
            }
        }
        return box;
    }

    static int normal_size() { return static_cast<int>(ui_font_size_normal()); }

    static inline std::unique_ptr<kvn_test::gl_window> window;
    static inline std::unique_ptr<gltext_renderer> renderer;
    static inline std::unique_ptr<kvn_test::scoped_cwd> program_folder;
};

// Checks the ink's box against a computed origin. For translation (5, 2) and offset (3, 4), x is
// floor(47.06) + 3 = 50 and y is floor(18.82 + 4) = 22. The x offset is added after rounding down
// and the y offset before it.
TEST_F(OverlayText, TextLandsAtTheModelViewPositionMovedByTheOffset) {
    // Origin in GL pixels: x = floor(u * tx) + ox, y (baseline, up) =
    // floor(u * ty + oy), with u = 160 / 17 pixels per layout unit.
    struct placement {
        float tx, ty;
        double ox, oy;
        int x, y;
    };
    const int size = normal_size();
    for (const placement p : {placement{0.0f, 0.0f, 10.0, 10.0, 10, 10}, placement{5.0f, 2.0f, 3.0, 4.0, 50, 22},
                              placement{1.0f, 0.5f, 0.0, 0.0, 9, 4}}) {
        SCOPED_TRACE(testing::Message() << "translation " << p.tx << "," << p.ty << " offset " << p.ox << "," << p.oy);
        // Each placement needs a cleared frame and an identity matrix; otherwise the translations
        // would add up and the box would include the previous text.
        prepare_frame();
        translate_matrix(p.tx, p.ty, 0.0f);
        gltext_draw_at(size, p.ox, p.oy, "HH");
        const ink_box box = ink();
        // "HH" sits on the baseline, no wider than two em and no higher than one.
        EXPECT_GT(box.count, 40);
        EXPECT_GE(box.min_x, p.x);
        // The left edge may lie up to three pixels right of the origin, which leaves room for the
        // blank margin before the first letter.
        EXPECT_LE(box.min_x, p.x + 3);
        EXPECT_LE(box.max_x, p.x + 2 * size);
        EXPECT_NEAR(box.min_y, p.y, 1) << "tolerance 1 pixel at the baseline";
        EXPECT_GE(box.max_y, p.y + size / 2);
        EXPECT_LE(box.max_y, p.y + size);
    }
    // Drawing must hand back the model-view matrix mode and leave texturing off, or the caller's
    // next matrix call or untextured shape would go wrong.
    EXPECT_EQ(gl_shadow().matrix_mode, static_cast<GLenum>(GL_MODELVIEW));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(OverlayText, TheHundredthDrawBuildsAVertexArrayThatDrawsTheSamePicture) {
    const int size = normal_size();
    const std::string text = "Vertex array";
    gltext_draw_at(size, 4.0, 20.0, text.c_str());
    // Taken after a single draw. The draws that follow blend over the same pixels without a clear
    // and would make the soft glyph edges brighter.
    const std::vector<unsigned char> first = frame_pixels();
    ASSERT_GT(ink().count, 0);
    // Draws 2 to 99, so together with the draw above the entry stands one short of the threshold.
    for (int i = 2; i < 100; ++i) gltext_draw_at(size, 4.0, 20.0, text.c_str());
    // The pointer is read again after later draws. That works as long as the entry stays in the
    // cache, and drawing the same text evicts nothing.
    const gltext_cache_entry* entry = gltext_texts().peek(size, text);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->uses, 99u);
    EXPECT_EQ(entry->vertex_array, 0u);

    gltext_draw_at(size, 4.0, 20.0, text.c_str());  // the 100th draw, still through client arrays
    ASSERT_EQ(entry->uses, 100u);
    EXPECT_TRUE(glIsVertexArray(entry->vertex_array));
    EXPECT_TRUE(glIsBuffer(entry->vertex_buffer));
    EXPECT_EQ(entry->chars, static_cast<int>(text.size()));

    prepare_frame();
    gltext_draw_at(size, 4.0, 20.0, text.c_str());  // from the vertex array
    EXPECT_EQ(frame_pixels(), first) << "both paths draw the same pixels (tolerance 0)";
    // The count stops at 100: once the vertex array exists, draws no longer raise it.
    EXPECT_EQ(entry->uses, 100u);
    GLint bound_array = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound_array);
    // The vertex array must be unbound after the draw, or later client-array calls would change
    // its recorded state.
    EXPECT_EQ(bound_array, 0);
    EXPECT_EQ(gltext_texts().peek(static_cast<int>(ui_font_size_small()), text), nullptr)
        << "each size counts its own draws";
}

// Vertex array objects are not shared between GL contexts, so a text drawn in another context
// can't use the cached ones. Inside the scope a draw must neither read, count nor create entries,
// yet give identical pixels.
TEST_F(OverlayText, InsideAnOwnContextScopeTextsDrawTheSamePictureAndLeaveTheCacheAlone) {
    const int size = normal_size();
    const std::string text = "Own context";
    gltext_draw_at(size, 4.0, 20.0, text.c_str());
    const std::vector<unsigned char> first = frame_pixels();
    ASSERT_GT(ink().count, 0);
    const gltext_cache_entry* entry = gltext_texts().peek(size, text);
    ASSERT_NE(entry, nullptr);
    {
        const gltext_own_context_scope own_context;
        // A second scope inside the first checks that nesting is allowed and that closing both
        // brings the cache back.
        const gltext_own_context_scope nested;
        // Runs one draw more than the threshold, enough to have built a vertex array if these
        // draws were counted. The frame is cleared each time, so the last picture holds exactly
        // one draw.
        for (std::uint32_t i = 0; i <= gltext_vertex_array_uses; ++i) {
            prepare_frame();
            gltext_draw_at(size, 4.0, 20.0, text.c_str());
        }
        EXPECT_EQ(frame_pixels(), first) << "the same pixels as through the cache (tolerance 0)";
        EXPECT_EQ(entry->uses, 1u) << "draws inside the scope are not counted";
        EXPECT_EQ(entry->vertex_array, 0u);
        EXPECT_EQ(gltext_texts().peek(size, "Only inside"), nullptr);
        gltext_draw_at(size, 4.0, 20.0, "Only inside");
        EXPECT_EQ(gltext_texts().peek(size, "Only inside"), nullptr) << "no entry is made (none can be evicted)";
    }
    gltext_draw_at(size, 4.0, 20.0, text.c_str());
    EXPECT_EQ(entry->uses, 2u) << "counting goes on once the scopes are closed";
}

TEST_F(OverlayText, TheTextCacheEvictsTheLeastRecentTextAndDeletesItsGlNames) {
    const int size = static_cast<int>(ui_font_size_small());
    const std::string old_text = "drawn long ago";
    for (std::uint32_t i = 0; i < gltext_vertex_array_uses; ++i) gltext_draw_at(size, 0.0, 10.0, old_text.c_str());
    const gltext_cache_entry* entry = gltext_texts().peek(size, old_text);
    ASSERT_NE(entry, nullptr);
    // The names are copied out because the entry, and with it the pointer, is gone after the
    // eviction below.
    const GLuint vertex_array = entry->vertex_array;
    const GLuint buffer = entry->vertex_buffer;
    ASSERT_TRUE(glIsVertexArray(vertex_array));
    ASSERT_TRUE(glIsBuffer(buffer));

    // As many new texts as the cache holds push out everything drawn earlier at this size,
    // whatever other tests left there.
    for (std::size_t i = 0; i < gltext_text_cache_limit; ++i) {
        gltext_draw_at(size, 0.0, 10.0, ("text " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(gltext_texts().count(size), gltext_text_cache_limit);
    EXPECT_EQ(gltext_texts().peek(size, old_text), nullptr);
    // These checks mean something only because both names were seen to be live above; GL also
    // answers false for a name that never was an object.
    EXPECT_FALSE(glIsVertexArray(vertex_array));
    EXPECT_FALSE(glIsBuffer(buffer));

    // An evicted text starts again from its first draw.
    gltext_draw_at(size, 0.0, 10.0, old_text.c_str());
    EXPECT_EQ(gltext_texts().peek(size, old_text)->uses, 1u);
}

TEST_F(OverlayText, EmptyTextAndGlyphsThatDidNotFitTheAtlasDrawNothing) {
    gltext_draw_at(normal_size(), 10.0, 10.0, "");
    // An empty text still gets a cache entry, though it has no quads to draw.
    ASSERT_NE(gltext_texts().peek(normal_size(), ""), nullptr);
    EXPECT_EQ(ink().count, 0);

    // At the huge size the atlas holds only part of the 256 glyphs: the
    // rest keep zero records.
    const int huge = static_cast<int>(ui_font_size_huge());
    const gltext_glyph_table* glyphs = gltext_glyphs(huge);
    ASSERT_NE(glyphs, nullptr);
    const gltext_glyph& last = (*glyphs)[255];
    EXPECT_EQ(last.x1 - last.x0, 0);
    EXPECT_EQ(last.y1 - last.y0, 0);
    EXPECT_EQ(last.xadvance, 0.0f);
    // Byte 255 twice: with a zero-sized box and no advance, the glyphs neither draw nor move the
    // pen.
    gltext_draw_at(huge, 0.0, 10.0, "\xff\xff");
    EXPECT_EQ(ink().count, 0);
    gltext_draw_at(huge, 0.0, 10.0, "I");
    EXPECT_GT(ink().count, 0) << "a glyph that fitted draws";
}

TEST_F(OverlayText, CachedTextIsMeasuredOncePerSizeAndText) {
    const int size = static_cast<int>(ui_font_size_medium());
    const std::size_t before = gltext_extents().count(size);
    renderer->gltext_draw_cached("Cached", size, kvn_rect(0.0f, 0.0f, 150.0f, 40.0f), kvn_text_alignment::centred);
    EXPECT_GT(ink().count, 0);
    renderer->gltext_draw_cached("Cached", size, kvn_rect(0.0f, 0.0f, 150.0f, 40.0f), kvn_text_alignment::right);
    // The second draw differs only in alignment, which is not part of the key, so the two draws
    // add one extent.
    EXPECT_EQ(gltext_extents().count(size), before + 1);
}

// The canvas width always counts as 17 units, so 64 of 160 pixels in height give 17 * 64 / 160 =
// 6.8.
TEST_F(OverlayText, ViewportLayoutSizeIsInLayoutUnits) {
    // As wide as the canvas: 17 units; the height keeps the aspect ratio.
    const auto [full_width, full_height] = gltext_viewport_layout_size();
    EXPECT_DOUBLE_EQ(full_width, 17.0);
    EXPECT_NEAR(full_height, 6.8, 1e-5);
    // Halving the viewport halves the width to 8.5 but leaves the height at 6.8, since the scale
    // comes from the canvas and not from the viewport.
    set_viewport_int(0, 0, width / 2, height);
    const auto [half_width, half_height] = gltext_viewport_layout_size();
    EXPECT_DOUBLE_EQ(half_width, 8.5);
    EXPECT_NEAR(half_height, 6.8, 1e-5);
}

TEST_F(OverlayText, ReleaseDeletesTheAtlasesAndVertexArrays) {
    const int size = normal_size();
    for (std::uint32_t i = 0; i < gltext_vertex_array_uses; ++i) gltext_draw_at(size, 0.0, 10.0, "released");
    // Both names are saved before the release, which empties the cache they are read from.
    const GLuint vertex_array = gltext_texts().peek(size, "released")->vertex_array;
    const GLuint atlas = gltext_atlas_texture(size);
    ASSERT_TRUE(glIsTexture(atlas));

    renderer->release_all();
    EXPECT_FALSE(glIsVertexArray(vertex_array));
    EXPECT_FALSE(glIsTexture(atlas));
    EXPECT_EQ(gltext_texts().count(size), 0u);
    prepare_frame();
    gltext_draw_at(size, 10.0, 10.0, "HH");
    EXPECT_EQ(ink().count, 0) << "nothing draws without an atlas";

    renderer.reset();  // one renderer at a time: the old one's end releases the shared atlases
    renderer = std::make_unique<gltext_renderer>();  // for the tests that follow
    EXPECT_NE(gltext_atlas_texture(size), 0u);
}

// Runs from an empty temporary folder so that the font lookup fails. The failure must give one
// error message and leave no texture, no glyph table and no ready state.
TEST(OverlayTextFont, AMissingFontIsReportedAndBakesNoAtlas) {
    kvn_test::temp_home home;
    const kvn_test::scoped_cwd no_skin_folder(home.root());
    // Atlases baked by earlier tests would otherwise still answer the checks for size 50 and
    // readiness.
    gltext_reset_atlases();  // as at the start of the program
    ASSERT_EQ(working_dir_path(""), wxString::FromUTF8(home.root().string() + "/"));

    // Clears the guard against repeated reports, which could swallow the message if it had been
    // reported before.
    reset_error_session();
    kvn_test::log_recorder log;
    gltext_bake_atlas(50);
    const auto errors = log.texts(wxLOG_Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error:I001: Exe path error, cannot open resources");
    EXPECT_EQ(gltext_atlas_texture(50), 0u);
    EXPECT_EQ(gltext_glyphs(50), nullptr);
    EXPECT_FALSE(gltext_is_ready());
}

// A margin of 2 is kept at the sides: with width 100 and text 40, centred gives 30 + 2 = 32 and
// right gives 100 - 40 - 2 = 58. An unknown alignment acts as left, and a text wider than its
// rectangle starts at 2 whatever the alignment.
TEST(OverlayTextLayout, AlignedOffsetsFollowTheRectangleWidth) {
    struct offset_case {
        float rect_width;
        int text_width;
        int alignment;
        double x;
    };
    const int left = kvn_text_alignment::left;
    const int centred = kvn_text_alignment::centred;
    const int right = kvn_text_alignment::right;
    const int other = 7;
    for (const offset_case c :
         {offset_case{100.0f, 40, centred, 32.0}, offset_case{100.0f, 40, right, 58.0},
          offset_case{100.0f, 40, left, 2.0}, offset_case{100.0f, 40, other, 2.0}, offset_case{30.0f, 40, left, 2.0},
          offset_case{30.0f, 40, centred, 2.0}, offset_case{30.0f, 40, right, 2.0}}) {
        SCOPED_TRACE(testing::Message() << c.rect_width << " wide, text " << c.text_width << ", alignment "
                                        << c.alignment);
        // The rectangle's position does not matter, only its size.
        const auto [x, y] =
            gltext_aligned_offset(kvn_rect(500.0f, 7.0f, 500.0f + c.rect_width, 27.0f), c.text_width, 18, c.alignment);
        // Half the rectangle's height, less half the font size, plus a third of it: 10 - 9 + 6 = 7
        // for height 20 and size 18.
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, 10.0 - 9.0 + 6.0);
    }
    EXPECT_NEAR(gltext_aligned_offset(kvn_rect(0.0f, 0.0f, 10.0f, 20.0f), 0, 14, left).second, 10.0 - 7.0 + 14.0 / 3.0,
                1e-12);
}

TEST(OverlayTextLayout, CharactersBeyondTheCodePageBecomeQuestionMarksExceptTheIcons) {
    // U+00E9 fits in one byte and becomes E9, while the euro sign, U+20AC, does not and turns into
    // a question mark.
    EXPECT_EQ(gltext_code_page_text(wxString::FromUTF8("A\xc3\xa9\xe2\x82\xac")), "A\xe9?");
    // The six icons take the bytes 1 to 6; other icons of the font do not draw.
    wxString icons;
    for (const char32_t code_point : kvn_icon_glyph::all) {
        icons += wxUniChar(static_cast<wxUniChar::value_type>(code_point));
    }
    icons += wxUniChar(0xF0F3);
    EXPECT_EQ(gltext_code_page_text(icons), "\x01\x02\x03\x04\x05\x06?");
}

// Each quad is four corners of s, t, x, y, hence 16 floats. The glyph's box is 6 by 10 texels, so
// corners run from (1, -9) to (7, 1), and texture coordinates are divided by the atlas size, 2048
// by 1024.
TEST(OverlayTextLayout, QuadsFollowThePenAndSnapToWholePixels) {
    gltext_glyph_table glyphs{};
    glyphs['a'] = gltext_glyph{10, 20, 16, 30, 0.6f, -9.4f, 7.25f};
    std::vector<float> quads;
    ASSERT_EQ(fill_gltext_quads(glyphs, "aa", quads), 2);
    // The buffer may be longer than the quads need; the returned count tells how many are valid.
    ASSERT_GE(quads.size(), 32u);
    // First quad: x0 = floor(0 + 0.6 + 0.5) = 1, y0 = floor(-9.4 + 0.5) = -9.
    const std::vector<float> first(quads.begin(), quads.begin() + 16);
    const float s0 = 10.0f / 2048, t0 = 20.0f / 1024, s1 = 16.0f / 2048, t1 = 30.0f / 1024;
    EXPECT_EQ(first, (std::vector<float>{s0, t0, 1, -9, s1, t0, 7, -9, s1, t1, 7, 1, s0, t1, 1, 1}));
    EXPECT_EQ(quads[16 + 2], 8.0f) << "second quad: floor(7.25 + 0.6 + 0.5)";
}

// With room for two, find refreshes an entry and peek does not. Clearing also goes through the
// eviction function, so owned resources are released there too, starting with the most recent
// entry: "c" before "a", although "a" was peeked at last.
TEST(LruMap, EvictsTheLeastRecentlyUsedEntryThroughItsEvictionFunction) {
    std::vector<std::string> evicted;
    kvn_lru_map<std::string, int> map(2, [&](const std::string& key, int&) { evicted.push_back(key); });
    map.get("a") = 1;
    map.get("b") = 2;
    ASSERT_NE(map.find("a"), nullptr);  // "a" is now the most recent
    map.get("c") = 3;
    EXPECT_EQ(evicted, std::vector<std::string>{"b"});
    EXPECT_EQ(map.find("b"), nullptr);
    EXPECT_EQ(*map.peek("a"), 1);
    EXPECT_EQ(map.size(), 2u);
    map.clear();
    EXPECT_EQ(evicted, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(map.size(), 0u);
}

TEST(OverlayTextExtents, TheExtentCacheKeepsAtMostItsLimitPerSize) {
    gltext_extents().clear();
    constexpr int size = 999;
    int measured = 0;
    // Returns a running number as the width, so a returned width tells which measurement produced
    // it: "text 0" got 1 and "text 1" got 2.
    const auto measure = [&] { return gltext_extent_cache::extent{++measured, 1}; };
    // Stores one text more than the limit, so exactly "text 0" drops out.
    for (std::size_t i = 0; i <= gltext_extent_cache_limit; ++i) {
        gltext_extents().get(size, L"text " + std::to_wstring(i), measure);
    }
    EXPECT_EQ(gltext_extents().count(size), gltext_extent_cache_limit);
    EXPECT_EQ(gltext_extents().get(size, L"text 1", measure).first, 2) << "kept: not measured again";
    // The loop measured limit + 1 times and "text 1" came from the cache, so this new measurement
    // is number limit + 2.
    EXPECT_EQ(gltext_extents().get(size, L"text 0", measure).first, static_cast<int>(gltext_extent_cache_limit) + 2)
        << "the least recent text was forgotten and is measured again";
}

}  // namespace
