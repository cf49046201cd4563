// Soft edges and black levels drawn under Xvfb, pixels read back against
// the closed forms of their shaders: the soft edge's ramp multiplied over
// the output (Gamma, the colour gains, vertical), black staying black; the
// black level lifting black by its level inside only, greys by the upper
// range and gamma, its soft border; the programs loaded again after the
// last instance went.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <wx/glcanvas.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/elements/kvn_keystone2element_blacklevel.h"
#include "keystone/elements/kvn_keystone2element_softedge.h"
#include "keystone/elements/kvn_keystone_kind_program.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

// Side of the window and of the result texture in pixels. Being equal, they let one window pixel
// stand for one texel.
constexpr int kinds_size = 64;

// One parameter set for the ramp: the exponent, a gain for each colour channel and the direction
// the ramp runs in.
struct kinds_softedge_case {
    const char* name;
    float gamma;
    float red, green, blue;
    bool vertical;
};

// The ramp of one channel at t.
double kinds_softedge_ramp(double t, double gamma, double gain) {
    // The gain term m * (1 - m) vanishes at both ends and peaks at m = 0.5, so gains tint the
    // middle and keep full and zero coverage. At t 0.5, gamma 1 and gain 0.2 the result is 0.5 +
    // 0.2 * 0.25 = 0.55.
    const double m = std::pow(1.0 - t, gamma);
    return std::clamp(m + gain * m * (1.0 - m), 0.0, 1.0);
}

// Gives each test its own GL window, texture pool and program folder. A test builds an element,
// clears the window, runs one of the two passes and reads pixels back. The passes mirror the
// editor's: soft edges work on the window's contents, black levels sample the result texture.
class KeystoneKindsDraw : public kvn_test::keystone_element_test {
protected:
    void SetUp() override {
        // Everything after this needs a current context, so a missing one ends the setup here.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The window is new for each test, so the remembered GL state must go back to its defaults
        // or it would describe the previous context.
        gl_shadow() = kvn_gl_shadow{};
        // Registered before the first pool call and withdrawn in TearDown after the last one.
        pool_registration.emplace(store);
        clear_texture_pool();
        create_shared_textures();
        keystone_element_test::SetUp();
        // Stays in force during the test body because programs are loaded at the first draw, not
        // here.
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        set_viewport_int(0, 0, kinds_size, kinds_size);
        // With both matrices at identity, element coordinates are clip coordinates: -1..1 spans
        // the 64 pixels and -0.5..0.5 spans pixels 16 to 47.
        matrix_mode_projection();
        load_identity_matrix();
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_DEPTH_TEST);
        // Blending starts off, so the multiplying seen through element_pass has to be set up by
        // the element's own draw.
        gl_disable(GL_BLEND);
        glEnableClientState(GL_VERTEX_ARRAY);
    }

    // Elements go first, while the context, the pool and the folder are still there. The pool
    // registration goes last.
    void TearDown() override {
        keystone_element_test::TearDown();
        program_folder.reset();
        if (result != 0) glDeleteTextures(1, &result);
        // GL keeps an error flag until it is read, so this also catches errors raised earlier in
        // the test.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    static void clear(float level) {
        glClearColor(level, level, level, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    kvn_keystone2element_softedge& make_softedge(bool vertical) {
        // The registry creates the element and the editor's list holds its address. The returned
        // reference is good only until empty_registries. The rectangle fills the window, so t runs
        // from 0 to 1 across it.
        auto& made = editor->registry.create<kvn_keystone2element_softedge>(
            *editor, t_kvn_keystone2element_base::rect4{-1.0f, -1.0f, 1.0f, 1.0f},
            t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 2, vertical);
        editor->elements.push_back(&made);
        return made;
    }

    kvn_keystone2element_blacklevel& make_blacklevel() {
        // Covers the middle half of the window in each direction, leaving a margin of 16 pixels
        // where the tests can see that nothing is drawn.
        auto& made = editor->registry.create<kvn_keystone2element_blacklevel>(
            *editor, t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
            t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 2);
        editor->elements.push_back(&made);
        return made;
    }

    // The element pass for one element, as the editor runs it.
    static void element_pass(kvn_keystone2element& element) {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        element.bind_output_texture();
        element.draw_output();
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The output before the black levels: one grey level everywhere.
    void make_result(unsigned char level) {
        // The texture is created once and refilled by later calls, so a test can change the grey
        // without collecting texture names.
        if (result == 0) glGenTextures(1, &result);
        // The alpha bytes get the grey level too, yet the tests read back an alpha of 255.
        const std::vector<unsigned char> texels(kinds_size * kinds_size * 4, level);
        glBindTexture(GL_TEXTURE_RECTANGLE, result);
        // Nearest sampling hands the shader the stored byte itself, without mixing neighbouring
        // texels.
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, kinds_size, kinds_size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }

    // The black-level pass for one element over the result, as the editor runs it.
    void black_level_pass(kvn_keystone2element& element) const {
        // Unit 0 carries the result and unit 1 the element's own texture. Enabling and binding act
        // on the active unit, so the cleanup has to visit both units, and unit 0 is left active
        // for the next pass.
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, result);
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        element.bind_output_texture();
        glActiveTexture(GL_TEXTURE0);
        element.draw_output();
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
    }

    // Declared ahead of the other members: they are destroyed in reverse order, so the context
    // outlives them.
    kvn_test::gl_window window{kinds_size, kinds_size};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    // 0 until make_result is first called, in which case TearDown has nothing to delete.
    GLuint result = 0;
};

TEST_F(KeystoneKindsDraw, ASoftEdgeMultipliesWhiteByItsRampAndLeavesBlackBlack) {
    for (const auto& c :
         {kinds_softedge_case{"linear", 1.0f, 0, 0, 0, false}, kinds_softedge_case{"gamma 2.2", 2.2f, 0, 0, 0, false},
          kinds_softedge_case{"gains", 1.5f, 0.25f, 0.1f, 0.0f, false},
          kinds_softedge_case{"vertical", 2.2f, 0, 0.2f, 0, true}}) {
        SCOPED_TRACE(c.name);
        // Removes the strip of the previous case, so one strip at a time exists.
        editor->empty_registries();
        kvn_keystone2element_softedge& strip = make_softedge(c.vertical);
        strip.soft_gamma_bw = c.gamma;
        strip.red_shift = c.red;
        strip.green_shift = c.green;
        strip.blue_shift = c.blue;
        clear(1.0f);
        element_pass(strip);
        for (int step = 0; step < kinds_size; step += 7) {
            // Pixels are sampled at their centres. Step 28 gives t = 28.5 / 64 = 0.445, and the
            // linear case then expects 255 * 0.555, about 141.
            const double t = (step + 0.5) / kinds_size;
            const int x = c.vertical ? 20 : step;
            const int y = c.vertical ? step : 20;
            const kvn_test::rgba want{
                static_cast<unsigned char>(std::lround(255.0 * kinds_softedge_ramp(t, c.gamma, c.red))),
                static_cast<unsigned char>(std::lround(255.0 * kinds_softedge_ramp(t, c.gamma, c.green))),
                static_cast<unsigned char>(std::lround(255.0 * kinds_softedge_ramp(t, c.gamma, c.blue))), 255};
            EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(x, y), want, 2)) << "at t " << t;
        }
        // Zero times the ramp is zero, hence the tolerance of 0. A strip painted over the output
        // instead of multiplied into it would fail here.
        clear(0.0f);
        element_pass(strip);
        EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(2, 2), {0, 0, 0, 255}, 0));
        EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(40, 30), {0, 0, 0, 255}, 0));
    }
    // A fragment colour of 0.5 over white gives 0.5 grey: t 0.5 at Gamma 1.
    editor->empty_registries();
    kvn_keystone2element_softedge& strip = make_softedge(false);
    clear(1.0f);
    element_pass(strip);
    // Uses the strip's default values. Column 32 has its centre at t 0.508, which gives about
    // 125.5, within the 2 levels allowed around 127.
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(32, 32), {127, 127, 127, 255}, 2));
}

TEST_F(KeystoneKindsDraw, NoiseMovesTheRampByAtMostHalfItsAmountPixelByPixel) {
    kvn_keystone2element_softedge& strip = make_softedge(false);
    // An amount of 0.1 may shift a pixel by 0.05 either way, or 12.75 levels. The check adds 2
    // levels for rounding.
    strip.soft_intensity_noise = 0.1f;
    clear(1.0f);
    element_pass(strip);
    int moved = 0;
    for (int x = 0; x < kinds_size; x += 3) {
        const double ramp = 255.0 * (1.0 - (x + 0.5) / kinds_size);
        const int got = window.read_pixel(x, 30)[0];
        EXPECT_LE(std::fabs(got - ramp), 0.05 * 255.0 + 2.0) << "column " << x;
        // Counts shifts larger than rounding can explain. Without this, a strip that ignored the
        // noise would pass the upper bound; at least 4 of the 22 columns must move.
        moved += std::fabs(got - ramp) > 2.0 ? 1 : 0;
    }
    EXPECT_GT(moved, 3) << "the noise shows";
}

TEST_F(KeystoneKindsDraw, ABlackLevelLiftsBlackByItsLevelInsideOnly) {
    kvn_keystone2element_blacklevel& black = make_blacklevel();
    make_result(0);
    clear(0.0f);
    black_level_pass(black);
    // The level is the element's default, 0.15, as opacity is not set yet: 38.25 rounds to 38.
    const auto lifted = static_cast<unsigned char>(std::lround(0.15 * 255.0));
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(32, 32), {lifted, lifted, lifted, 255}, 1)) << "L * 255 inside";
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(20, 40), {lifted, lifted, lifted, 255}, 1));
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(8, 8), {0, 0, 0, 255}, 0)) << "0 outside";
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(56, 32), {0, 0, 0, 255}, 0));

    // Greys: c + L * max(0, 1 - c / U)^Gamma.
    struct grey_case {
        unsigned char c;
        float level, upper, gamma;
    };
    for (const auto& g :
         {grey_case{20, 0.15f, 0.2f, 1.5f}, grey_case{128, 0.15f, 0.2f, 1.5f}, grey_case{30, 0.5f, 0.6f, 2.0f},
          grey_case{30, 0.5f, 0.0f, 2.0f}, grey_case{0, 0.5f, 0.0f, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << "c " << int(g.c) << " U " << g.upper);
        // The formula's L, U and Gamma are held in opacity, saturation and power.
        black.opacity = g.level;
        black.saturation = g.upper;
        black.power = g.gamma;
        make_result(g.c);
        clear(0.0f);
        black_level_pass(black);
        const double c = g.c / 255.0;
        // U = 0 would divide by zero, so it is a case of its own: pure black gets the full lift
        // and other greys stay as they are. With L 0.5, black becomes 128 and 30 stays 30.
        const double headroom = g.upper > 0.0f ? std::max(0.0, 1.0 - c / g.upper) : (g.c == 0 ? 1.0 : 0.0);
        // For c 20, L 0.15, U 0.2 and Gamma 1.5 the headroom is 0.608 and the lift 0.071, so 20
        // rises to 38. For c 128 the headroom is 0 and the grey is unchanged.
        const auto want = static_cast<unsigned char>(std::lround(255.0 * (c + g.level * std::pow(headroom, g.gamma))));
        EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(32, 32), {want, want, want, 255}, 2));
    }

    // The soft border: e = smoothstep(0, Softborder / 10, d).
    black.opacity = 1.0f;
    // Over black, with level, upper range and gamma at 1, the lift is 1 and the pixel shows the
    // border factor e directly.
    black.saturation = 1.0f;
    black.power = 1.0f;
    black.edge_smooth = 5.0f;
    make_result(0);
    clear(0.0f);
    black_level_pass(black);
    for (int x : {17, 20, 24, 31}) {
        // Distance from the left edge at pixel 16, as a share of the 32-pixel width. Column 24
        // gives 0.266, so s is 0.531 and the expected value 139. Row 32 is near the middle, where
        // the upper and lower borders hardly count.
        const double u = (x + 0.5 - 16.0) / 32.0;
        const double s = std::clamp(u / 0.5, 0.0, 1.0);
        const auto want = static_cast<unsigned char>(std::lround(255.0 * s * s * (3.0 - 2.0 * s)));
        EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(x, 32), {want, want, want, 255}, 2)) << "column " << x;
    }
}

TEST_F(KeystoneKindsDraw, TheProgramsAreLoadedAgainAfterTheLastInstanceWent) {
    kvn_keystone_kind_program& program = kvn_keystone2element_blacklevel::blacklevel_program();
    // The program is shared by all black levels and outlives a single test, so only differences in
    // its load count mean anything.
    const int before = program.load_count();
    kvn_keystone2element_blacklevel& first = make_blacklevel();
    make_result(0);
    black_level_pass(first);
    // The first element is still alive here, so the second must find the program already loaded.
    black_level_pass(make_blacklevel());
    EXPECT_EQ(program.load_count(), before + 1) << "one program for both";
    EXPECT_NE(program.ready(), nullptr);
    editor->empty_registries();
    // Emptying the registries destroys both elements, and the program must go with the last of
    // them.
    EXPECT_EQ(program.ready(), nullptr);
    clear(0.0f);
    // The next element has to trigger a second load, and the pixel below proves that the reloaded
    // program really draws.
    black_level_pass(make_blacklevel());
    EXPECT_EQ(program.load_count(), before + 2);
    const auto lifted = static_cast<unsigned char>(std::lround(0.15 * 255.0));
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(32, 32), {lifted, lifted, lifted, 255}, 1));

    // The soft edge keeps its own program and counter. The count rises by one only because no
    // other soft edge is alive to hold the program loaded.
    const int soft_before = kvn_keystone2element_softedge::softedge_program().load_count();
    clear(1.0f);
    element_pass(make_softedge(false));
    EXPECT_EQ(kvn_keystone2element_softedge::softedge_program().load_count(), soft_before + 1);
    EXPECT_NE(kvn_keystone2element_softedge::softedge_program().ready(), nullptr);
}

TEST_F(KeystoneKindsDraw, InTheMappingViewASoftEdgeMultipliesWhatLiesBelowWithoutGridLines) {
    // This state is global and points into this test's window, so it is cleared again at the end,
    // before the window is destroyed.
    kvn_shell::set_main_windows(window.canvas()->GetParent(), window.canvas());
    kvn_keystone2element_softedge& strip = make_softedge(false);
    strip.set_edit_mode(1);  // Element Mode: a plain element shows its grid lines here
    strip.iprecision = 2;
    gl_enable(GL_BLEND);
    clear(1.0f);
    // Goes through draw(), the mapping view's path, instead of bind_output_texture and
    // draw_output.
    strip.draw();
    gl_disable(GL_BLEND);
    // The samples are spread over the strip and must match the plain ramp, about 221 at column 8
    // and 30 at column 56. A grid line through one of them would break the match.
    for (int x : {8, 20, 32, 44, 56}) {
        const double t = (x + 0.5) / kinds_size;
        const auto want = static_cast<unsigned char>(std::lround(255.0 * (1.0 - t)));
        EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(x, 20), {want, want, want, 255}, 3)) << "column " << x;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
}

}  // namespace
