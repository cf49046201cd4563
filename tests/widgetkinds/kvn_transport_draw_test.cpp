// Transport and arrow buttons drawn in OpenGL under Xvfb and read back: the
// symbol of each kind and state lies where it belongs over the frame, in
// the symbol colour or, for a pause symbol whose button is not toggled, in
// dark red; it stays in front of the frame with the depth test on; and the
// depth test and the matrix are as before afterwards.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "kvn_transport_test_support.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/kvn_screen_rects.h"

namespace {

using kvn_test::make_transport;

// With 17 layout units across, one unit is 170 / 17 = 10 pixels; with 1.7 units, as in the arrow
// test, it is 100. The box constants below hold only for these two scales.
constexpr int transport_canvas_width = 170;
constexpr int transport_canvas_height = 80;
// The buttons' box in pixels: 10..110 (or 160 for arrows) x 10..70.
constexpr int box_left = 10;
constexpr int box_bottom = 10;
constexpr int box_height = 60;

using rgb = std::array<int, 3>;
// This is the drawing colour prepare_frame sets, so a blue probe means that the frame shows there
// uncovered. It also differs from the black the canvas is cleared to, so a frame that is not drawn
// fails the probe.
constexpr rgb frame_blue{0, 0, 255};
// 0.05 x 255 = 12.75, which rounds to 13; the red below is 0.6 x 255 = 153.
constexpr rgb symbol_grey{13, 13, 13};   // 0.05
constexpr rgb gl_paused_red{153, 0, 0};  // 0.6

// Where to look, as (a, b) of the box, and what to find there.
struct probe {
    float a;
    float b;
    rgb wanted;
};

class TransportDrawing : public kvn_test::registry_test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, with
        // no window or with one that is not ok.
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window = std::make_unique<kvn_test::gl_window>(transport_canvas_width, transport_canvas_height);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        registry_test::SetUp();
        // The shadow outlives a single test while each test opens its own window, so it starts
        // from its defaults again instead of describing an earlier context.
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(transport_canvas_width, transport_canvas_height);
        reset_screen_rects();
    }
    void TearDown() override {
        // In this case SetUp stopped before registry_test::SetUp, so the base TearDown has nothing
        // to undo and is left out too.
        if (!window || !window->ok()) return;
        // Any GL error raised during the test is still flagged here. The reading needs the
        // context, so it comes before the window is released.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        registry_test::TearDown();
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }

    // units_across layout units over the window width, y up; blue drawing
    // colour; the depth test on, as in front of a 3D view.
    static void prepare_frame(float units_across) {
        set_viewport_int(0, 0, transport_canvas_width, transport_canvas_height);
        matrix_mode_projection();
        load_identity_matrix();
        // The height follows the canvas ratio, so a unit is equally long both ways: 17 units
        // across give 17 x 80 / 170 = 8 units up, 10 pixels each.
        set_ortho(0.0f, units_across, 0.0f, units_across * transport_canvas_height / transport_canvas_width, -1.0f,
                  1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        gl_enable(GL_DEPTH_TEST);
        // Under GL_LESS a symbol at the same depth as the frame already drawn would be rejected,
        // so a symbol that shows has been kept in front of it by the button's draw.
        glDepthFunc(GL_LESS);
        gl_disable(GL_BLEND);
        glEnableClientState(GL_VERTEX_ARRAY);
        set_color(kvn_color(0.0f, 0.0f, 1.0f, 1.0f));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Checks every probe; a is a fraction of box_width pixels.
    void expect_probes(const std::vector<probe>& probes, float box_width) const {
        const auto pixels = kvn_test::read_back_buffer(transport_canvas_width, transport_canvas_height);
        for (const probe& p : probes) {
            // The fraction of a pixel is dropped. For a box 100 pixels wide, probe (0.5, 0.75)
            // reads x = 10 + 50 = 60 and y = 10 + 45 = 55.
            const int x = box_left + static_cast<int>(p.a * box_width);
            const int y = box_bottom + static_cast<int>(p.b * box_height);
            // Four bytes a pixel, row after row: pixel (60, 40) starts at byte (40 x 170 + 60) x 4
            // = 27440. Only the first three are compared, so alpha is free.
            const unsigned char* seen = &pixels[(static_cast<std::size_t>(y) * transport_canvas_width + x) * 4];
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(seen[i], p.wanted[i], 2) << "channel " << i << " at (" << p.a << ", " << p.b << ") = pixel "
                                                     << x << "," << y << " (tolerance 2 LSB)";
            }
        }
    }

    std::unique_ptr<kvn_test::gl_window> window;
};

struct look_case {
    std::string name;
    kvn_test::transport_maker make;
    std::vector<probe> probes;
};

void release_once(kvn_button& button) { kvn_test::mouse_on(button, kvn_mouse_kind::release); }

TEST_F(TransportDrawing, EachLookDrawsItsSymbolOverTheFrame) {
    // Grey probes lie inside the symbol and blue ones close outside it, so a symbol that is too
    // large fails just as a missing or shifted one does. Here the left edge must fall between 0.2
    // and 0.3 of the width.
    const std::vector<probe> stop = {{0.5f, 0.5f, symbol_grey},
                                     {0.3f, 0.25f, symbol_grey},
                                     {0.2f, 0.5f, frame_blue},
                                     {0.5f, 0.85f, frame_blue},
                                     {0.8f, 0.5f, frame_blue}};
    // The blue probe at (0.7, 0.7) tells the triangle from the stop square: it lies above the
    // slanting edge.
    const std::vector<probe> play = {{0.45f, 0.5f, symbol_grey},
                                     {0.32f, 0.75f, symbol_grey},
                                     {0.7f, 0.7f, frame_blue},
                                     {0.25f, 0.5f, frame_blue},
                                     {0.5f, 0.85f, frame_blue}};
    // The blue probe at (0.5, 0.5) is the gap between the bars. Only the bars take the colour
    // passed in; the frame around them stays blue whether the button is paused or not.
    const auto bars = [](rgb colour) {
        return std::vector<probe>{{0.3f, 0.5f, colour},     {0.7f, 0.5f, colour},     {0.3f, 0.25f, colour},
                                  {0.5f, 0.5f, frame_blue}, {0.1f, 0.5f, frame_blue}, {0.3f, 0.85f, frame_blue}};
    };
    const auto set_one = [](kvn_pausebutton& b) { b.setValue(1.0f); };
    // New buttons start toggled. For the play button that shows stop, for the pause button grey
    // bars and for play/pause the play symbol; a flip to not toggled gives play for the first and
    // red bars for the other two.
    const std::vector<look_case> cases = {
        {"a new play button shows stop", make_transport<kvn_playbutton>(), stop},
        {"a released play button shows play",
         make_transport<kvn_playbutton>([](kvn_playbutton& b) { release_once(b); }), play},
        {"a play button told to show play always",
         make_transport<kvn_playbutton>([](kvn_playbutton& b) { b.set_always_play_symbol(true); }), play},
        {"a pause button", make_transport<kvn_pausebutton>(), bars(symbol_grey)},
        {"a paused pause button", make_transport<kvn_pausebutton>(set_one), bars(gl_paused_red)},
        {"a new play/pause button shows play", make_transport<kvn_playpausebutton>(), play},
        {"play/pause set to 1 shows red bars",
         make_transport<kvn_playpausebutton>([](kvn_playpausebutton& b) { b.setValue(1.0f); }), bars(gl_paused_red)},
        {"play/pause released twice shows play", make_transport<kvn_playpausebutton>([](kvn_playpausebutton& b) {
             // The first release flips the state from toggled to not toggled and the second flips
             // it back, so the button ends with the symbol of a new one.
             release_once(b);
             release_once(b);
         }),
         play},
        {"skip to next",
         make_transport<kvn_skiptonextbutton>(),
         {{0.25f, 0.5f, symbol_grey},
          {0.6f, 0.5f, symbol_grey},
          {0.45f, 0.75f, frame_blue},
          {0.9f, 0.5f, frame_blue},
          {0.1f, 0.5f, frame_blue}}},
        {"step forward",
         make_transport<kvn_stepnextbutton>(),
         {{0.38f, 0.5f, symbol_grey},
          {0.8f, 0.5f, symbol_grey},
          {0.8f, 0.25f, symbol_grey},
          {0.7f, 0.75f, frame_blue},
          {0.9f, 0.5f, frame_blue},
          {0.15f, 0.5f, frame_blue}}},
        {"step back",
         make_transport<kvn_stepprevbutton>(),
         {{0.15f, 0.5f, symbol_grey},
          {0.57f, 0.5f, symbol_grey},
          {0.3f, 0.75f, frame_blue},
          {0.05f, 0.5f, frame_blue},
          {0.8f, 0.5f, frame_blue}}},
        {"step to first",
         make_transport<kvn_stepfirstbutton>(),
         {{0.1f, 0.5f, symbol_grey},
          {0.2f, 0.5f, symbol_grey},
          {0.6f, 0.5f, symbol_grey},
          {0.15f, 0.5f, frame_blue},
          {0.02f, 0.5f, frame_blue},
          {0.8f, 0.5f, frame_blue}}},
    };
    for (const look_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = c.make();
        button->set_bbox(kvn_rect(1, 1, 11, 7));  // pixels 10..110 x 10..70
        // This clears colour and depth and reloads both matrices, so it must come before draw:
        // nothing of the previous case can then satisfy a probe.
        prepare_frame(17.0f);
        button->draw();
        expect_probes(c.probes, 100.0f);
        EXPECT_TRUE(get_gl_boolean(GL_DEPTH_TEST)) << "the depth test is on again";
        EXPECT_TRUE(get_gl_capability(GL_DEPTH_TEST));
        std::array<GLfloat, 16> after{};
        glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
        // prepare_frame loaded the identity, so draw must hand it back. Elements 0, 5, 10 and 15
        // are the diagonal, the indices divisible by 5.
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], (i % 5 == 0) ? 1.0f : 0.0f) << "matrix element " << i;
    }
}

TEST_F(TransportDrawing, ArrowsPointByDirectionWithCornersInLayoutUnits) {
    // One layout unit is 100 pixels; the box is 1.5 units wide, so corners
    // taken as fractions of the width would land elsewhere.
    const probe left_low{0.3f, 0.25f, symbol_grey};
    const probe left_high{0.3f, 0.65f, symbol_grey};
    const probe right_low{0.7f, 0.25f, symbol_grey};
    const probe right_high{0.7f, 0.65f, symbol_grey};
    const probe left_middle{0.3f, 0.45f, symbol_grey};
    // Pixel 10 + 100 = 110 is still inside the box, which ends at 160, but past the arrow. A
    // symbol stretched over the whole width would cover it.
    const probe beyond{1.0f, 0.45f, frame_blue};
    // The same place with the opposite expectation: the frame must show through.
    const auto empty = [](probe p) { return probe{p.a, p.b, frame_blue}; };
    struct arrow_case {
        int direction;
        std::vector<probe> probes;
    };
    // The filled side is the arrow's base: 0 fills both low corners and points up, 1 points down,
    // 2 fills the left side and points right, 3 points left. Any symbol for 4 or -1 would be
    // wrong, so all their probes want the frame.
    const std::vector<arrow_case> cases = {
        {0, {left_low, right_low, empty(left_high), empty(right_high), beyond}},
        {1, {left_high, right_high, empty(left_low), empty(right_low), beyond}},
        {2, {left_low, left_high, left_middle, empty(right_low), empty(right_high), beyond}},
        {3, {right_low, right_high, empty(left_middle), beyond}},
        {4, {empty(left_low), empty(left_high), empty(right_low), empty(right_high), empty(left_middle), beyond}},
        {-1, {empty(left_low), empty(left_high), empty(right_low), empty(right_high), empty(left_middle)}},
    };
    for (const arrow_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        kvn_arrowbutton arrow;
        arrow.set_direction(c.direction);
        arrow.set_bbox(kvn_rect(0.1f, 0.1f, 1.6f, 0.7f));  // pixels 10..160 x 10..70
        prepare_frame(1.7f);
        arrow.draw();
        // The box is 150 pixels wide, yet 100 is passed, so that a counts layout units: 0.7 reads
        // pixel 80, where a fraction of the true width would read 115.
        expect_probes(c.probes, 100.0f);
        EXPECT_TRUE(get_gl_capability(GL_DEPTH_TEST));
    }
}

}  // namespace
