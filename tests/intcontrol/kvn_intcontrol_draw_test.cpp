// The integer control drawn under Xvfb: its step buttons sit right of the
// label box in the control's drawing colour, step-up first, and pressing
// them through the mouse dispatch steps the number (twice for a double
// click).
#include <gtest/gtest.h>

#include <wx/glcanvas.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgetkinds/kvn_intcontrol.h"
#include "widgets/kvn_dispatch_test_support.h"
#include "widgets/kvn_label_text_renderer.h"
#include "widgets/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

// The projection spans 17 layout units, and 170 / 17 gives the 10 pixels per unit that the pixel
// positions below rely on.
constexpr int intcontrol_canvas_width = 170;  // 10 pixels per layout unit
constexpr int intcontrol_canvas_height = 40;

class IntControlDrawing : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window = std::make_unique<kvn_test::gl_window>(intcontrol_canvas_width, intcontrol_canvas_height);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        registry_test::SetUp();
        // Each test opens its own window and context, so GL state remembered from an earlier one
        // must not carry over.
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(intcontrol_canvas_width, intcontrol_canvas_height);
        kvn_shell::set_main_windows(window->canvas()->GetParent(), window->canvas());
        // The working folder has to change before the text renderer is made.
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);  // the UI font lives there
        renderer = std::make_unique<gltext_renderer>();
        set_label_text_renderer(renderer.get());
        reset_screen_rects();
        track_hovered_widget({});
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed assertion in SetUp. Without a usable window
        // the registry set-up never ran, so there is nothing to undo here.
        if (!window || !window->ok()) return;
        // GL keeps an error until it is read, so this one check covers the drawing of the whole
        // test. It has to come while the context still exists.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        track_hovered_widget({});
        reset_screen_rects();
        // The global pointer is cleared before the renderer it points to is destroyed, and the
        // renderer goes before the window that owns the context.
        set_label_text_renderer(nullptr);
        renderer.reset();
        program_folder.reset();
        registry_test::TearDown();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }

    // Layout units over the window, y up; the control one unit in from the
    // lower left corner, drawn in blue on black.
    static void draw(kvn_intcontrol& control) {
        // The height works out as 17 * 40 / 170 = 4 units, so a unit is 10 pixels on both axes.
        // Moving the origin by one unit puts the control's corner at pixel 10, 10.
        set_viewport_int(0, 0, intcontrol_canvas_width, intcontrol_canvas_height);
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(0.0f, 17.0f, 0.0f, 17.0f * intcontrol_canvas_height / intcontrol_canvas_width, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        translate_matrix(1.0f, 1.0f, 0.0f);
        gl_disable(GL_DEPTH_TEST);
        gl_enable(GL_BLEND);
        // Alpha has its own factors: with ONE and ONE_MINUS_SRC_ALPHA, drawing over an opaque
        // pixel leaves it opaque, since a + 1 * (1 - a) is 1.
        set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        set_color(kvn_color(0.0f, 0.0f, 1.0f, 1.0f));
        // The rectangles of an earlier draw are dropped first, so lookups and clicks meet only
        // what the latest draw put on screen.
        reset_screen_rects();
        control.draw();
    }

    // The pointer is placed and a hover sent before any button event, as a real mouse arrives
    // before it presses. The hover carries button -1 and the events in the list carry button 0.
    static void click_at(int x, int y, std::initializer_list<int> kinds) {
        kvn_test::point_at(x, y);
        dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        for (const int kind : kinds) dispatch_mouse_event(0, kind);
    }

    std::unique_ptr<kvn_test::gl_window> window;
    std::unique_ptr<gltext_renderer> renderer;
    std::optional<kvn_test::scoped_cwd> program_folder;
};

TEST_F(IntControlDrawing, StepButtonsSitRightOfTheLabelBoxInTheControlsColour) {
    kvn_intcontrol control;
    draw(control);
    const std::vector<unsigned char> p = kvn_test::read_back_buffer(intcontrol_canvas_width, intcontrol_canvas_height);
    const auto blue_at = [&](int x, int y) {
        // Four bytes make a pixel, with rows counted from the bottom, and offset 2 is blue. Pixel
        // 11, 11 is byte (11 * 170 + 11) * 4 + 2 = 7526.
        return p[(static_cast<std::size_t>(y) * intcontrol_canvas_width + x) * 4 + 2];
    };
    // Pixels 10..70 the label box, 70..80 step up, 80..90 step down, rows
    // 10..20; corners away from the labels (tolerance 0: plain fills).
    for (const int x : {11, 68, 71, 79, 81, 89}) EXPECT_EQ(blue_at(x, 11), 255) << "at " << x;
    for (const int x : {5, 95}) EXPECT_EQ(blue_at(x, 11), 0) << "nothing drawn at " << x;
    EXPECT_EQ(blue_at(50, 25), 0) << "nothing above the control";

    // Row 15 is the middle of the control. An empty result becomes null, which is why the buttons
    // are asserted to be non-null before they are compared.
    const auto under = [](int x) {
        const std::vector<kvn_wptr<kvn_widget>> found = find_topmost_widgets_at(x, 15);
        return found.empty() ? nullptr : found.front().target();
    };
    EXPECT_EQ(under(40), &control);
    ASSERT_NE(under(75), nullptr);
    ASSERT_NE(under(85), nullptr);
    // Each button is a widget of its own: it hides the control from the lookup, and the two differ
    // from each other.
    EXPECT_NE(under(75), &control);
    EXPECT_NE(under(75), under(85));

    control.show_step_buttons = false;
    // The new draw clears the canvas, so blue at pixel 75, 11, which was step up before, can only
    // come from this pass.
    draw(control);
    EXPECT_EQ(kvn_test::read_back_buffer(intcontrol_canvas_width, intcontrol_canvas_height)
                  [(static_cast<std::size_t>(11) * intcontrol_canvas_width + 75) * 4 + 2],
              0)
        << "hidden step buttons are not drawn";
}

TEST_F(IntControlDrawing, ClickingTheStepButtonsStepsOnceAndADoubleClickTwice) {
    kvn_intcontrol control;
    control.set_range(0, 100, 5);
    control.set_value(50);
    // Drawing comes before clicking because the mouse dispatch finds its target by where widgets
    // were drawn. This one draw serves all the clicks below.
    draw(control);
    click_at(75, 15, {kvn_mouse_kind::press, kvn_mouse_kind::release});
    EXPECT_EQ(control.get_int_value(), 55);
    click_at(85, 15, {kvn_mouse_kind::press, kvn_mouse_kind::release});
    EXPECT_EQ(control.get_int_value(), 50);
    // The toolkit's double click: press, release, double click.
    click_at(75, 15, {kvn_mouse_kind::press, kvn_mouse_kind::release, kvn_mouse_kind::double_click});
    // From 50, the first press gives 55 and the double click 60. Three events make two steps, so
    // the release adds none.
    EXPECT_EQ(control.get_int_value(), 60);
    // The text has a space before the two digits, so a comparison with the bare number would fail.
    EXPECT_EQ(control.get_text(), " 60");
}

}  // namespace
