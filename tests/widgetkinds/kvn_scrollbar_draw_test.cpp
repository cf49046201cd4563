// The scrollbar drawn under Xvfb and read back: a strip 17 pixels thick
// (times the DPI scale), the skin's arrow pictures at both ends of a bar
// longer than 150 pixels, and the thumb at its place, darker while dragged;
// the scrollbar of an open combo, and the extended slider's three parts.
#include <gtest/gtest.h>

#include "foundation/gldraw/kvn_texture_pool.h"
#include "support/kvn_test_gl.h"

#include <wx/glcanvas.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "kvn_scrollbar_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_working_folder.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/kvn_skinbuttons_fixture.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/kvn_label_text_renderer.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

using kvn_test::near_rgb;
using rgb = std::array<int, 3>;

constexpr int bar_canvas = 340;  // 20 pixels a layout unit, both ways

// The track: white at 0.8 over black; the thumb: black at 0.3 (0.5 while
// dragged) over the track.
const rgb track_grey{204, 204, 204};
const rgb thumb_grey{143, 143, 143};
const rgb dragged_thumb_grey{102, 102, 102};
constexpr int blend_tolerance = 3;
// Arrow faces of the default skin picture (resources/skin/make_default_skin.py),
// sampled clear of their frame and symbol; the picture is scaled a little
// and filtered.
const rgb left_face{200, 40, 40};
const rgb right_face{40, 200, 40};
const rgb top_face{200, 200, 40};
const rgb bottom_face{40, 40, 200};
constexpr int face_tolerance = 12;

class ScrollbarDrawing : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window = std::make_unique<kvn_test::gl_window>(bar_canvas, bar_canvas);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        registry_test::SetUp();
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(bar_canvas, bar_canvas);
        kvn_shell::set_main_windows(window->canvas()->GetParent(), window->canvas());
        program_folder = std::make_unique<kvn_test::scoped_cwd>(KVN_TEST_PROGRAM_FOLDER);
        pool_registration.emplace(pool);
        atlas = std::make_unique<kvn_skin_atlas>();
        skin_installed.emplace(*atlas);
        renderer = std::make_unique<gltext_renderer>();
        renderer_installed.emplace(*renderer);
        ASSERT_TRUE(atlas->loaded) << "no skin picture in " << KVN_TEST_PROGRAM_FOLDER;
        reset_screen_rects();
        dpi = get_dpi_scale();
    }
    void TearDown() override {
        if (!window || !window->ok()) return;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        renderer_installed.reset();
        renderer.reset();
        skin_installed.reset();
        atlas.reset();
        pool_registration.reset();
        program_folder.reset();
        reset_screen_rects();
        registry_test::TearDown();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }
    void draw(kvn_widget& bar, float x, float y) {
        kvn_test::begin_layout_frame(bar_canvas, bar_canvas, 0.0f, 0.0f, 0.0f, 1.0f);
        translate_matrix(x, y, 0.0f);
        bar.draw();
        pixels = kvn_test::read_back_buffer(bar_canvas, bar_canvas);
    }
    rgb at(double x, double y) const {
        const auto px = static_cast<std::size_t>(std::floor(x));
        const auto py = static_cast<std::size_t>(std::floor(y));
        const unsigned char* p = &pixels[(py * bar_canvas + px) * 4];
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<kvn_test::gl_window> window;
    std::unique_ptr<kvn_test::scoped_cwd> program_folder;
    kvn_test::plain_texture_pool pool;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_skin_atlas> atlas;
    std::optional<kvn_scoped_install<kvn_skin_atlas>> skin_installed;
    std::unique_ptr<gltext_renderer> renderer;
    std::optional<kvn_scoped_install<gltext_renderer>> renderer_installed;
    std::vector<unsigned char> pixels;
    double dpi = 1.0;
};

TEST_F(ScrollbarDrawing, AHorizontalBarHasArrowsAtBothEndsAndTheThumbAtItsValue) {
    kvn_scrollbar bar;
    bar.horizontal = true;
    bar.set_bbox(kvn_rect(0.0f, 0.0f, 17.0f, 1.0f));  // 340 pixels long
    bar.set_page(25, 100);
    bar.setValue(0.5f);
    draw(bar, 0.0f, 0.0f);
    const double thick = 17.0 * dpi;
    const double arrow = 32.0 * dpi;
    EXPECT_TRUE(bar.get_screen_rect().equals(kvn_rect(0.0f, 0.0f, 340.0f, static_cast<float>(thick))))
        << "the strip is the screen rectangle";
    const double row = 0.3 * thick;  // below the arrows' symbols
    EXPECT_TRUE(near_rgb(at(0.15 * arrow, row), left_face, face_tolerance));
    EXPECT_TRUE(near_rgb(at(340.0 - 0.15 * arrow, row), right_face, face_tolerance));
    EXPECT_TRUE(near_rgb(at(340.0 / 2.0, thick + 2.0), {0, 0, 0}, 0)) << "nothing above the strip";

    const double track = 340.0 - 2.0 * arrow;
    const double thumb_start = arrow + track * 0.5 * 0.75;
    const double thumb_end = thumb_start + track * 0.25;
    EXPECT_TRUE(near_rgb(at(thumb_start + 2.0, row), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(thumb_end - 2.0, row), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(thumb_start - 2.0, row), track_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(thumb_end + 2.0, row), track_grey, blend_tolerance));
}

TEST_F(ScrollbarDrawing, AVerticalBarLiesLeftOfItsOriginAndItsThumbDarkensWhileDragged) {
    kvn_test::placed_scrollbar bar;
    bar.set_bbox(kvn_rect(0.0f, 1.0f, 1.0f, 15.0f));  // 280 pixels long, from 20 pixels above the origin
    bar.set_page(50, 100);
    bar.setValue(1.0f);
    draw(bar, 5.0f, 1.0f);  // origin at (100, 20) pixels
    const double thick = 17.0 * dpi;
    const double arrow = 32.0 * dpi;
    const double x = 100.0 - thick / 2.0;
    EXPECT_NEAR(bar.get_screen_rect().x1, 100.0 - thick, 0.5);
    EXPECT_FLOAT_EQ(bar.get_screen_rect().y1, 40.0f);
    EXPECT_FLOAT_EQ(bar.get_screen_rect().y2, 320.0f);
    EXPECT_TRUE(near_rgb(at(100.0 + 2.0, 200.0), {0, 0, 0}, 0)) << "nothing right of the origin";
    // The skin's top picture at the start of the bar, its bottom picture at
    // the end.
    const double column = 100.0 - 0.3 * thick;
    EXPECT_TRUE(near_rgb(at(column, 40.0 + 0.15 * arrow), top_face, face_tolerance));
    EXPECT_TRUE(near_rgb(at(column, 320.0 - 0.15 * arrow), bottom_face, face_tolerance));

    // At value 1 the half-long thumb fills the upper half of the track.
    const double track = 280.0 - 2.0 * arrow;
    const double middle = 40.0 + arrow + track / 2.0;
    EXPECT_TRUE(near_rgb(at(x, middle + 3.0), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(x, 320.0 - arrow - 3.0), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(x, middle - 3.0), track_grey, blend_tolerance));

    bar.handle_mouseevent(kvn_test::scrollbar_mouse(kvn_mouse_kind::press, 90, 300));
    bar.handle_mouseevent(kvn_test::scrollbar_mouse(kvn_mouse_kind::drag, 90, 300 - static_cast<int>(track / 4.0)));
    EXPECT_NEAR(bar.get_value(), 0.5f, 0.02f);
    draw(bar, 5.0f, 1.0f);
    const double thumb_start = 40.0 + arrow + track * bar.get_value() * 0.5;
    EXPECT_TRUE(near_rgb(at(x, thumb_start + 3.0), dragged_thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(x, thumb_start - 3.0), track_grey, blend_tolerance));
}

TEST_F(ScrollbarDrawing, AShortBarHasNoArrows) {
    kvn_scrollbar bar;
    bar.horizontal = true;
    bar.set_bbox(kvn_rect(0.0f, 0.0f, 7.0f, 1.0f));  // 140 pixels
    bar.set_page(50, 100);
    bar.setValue(0.0f);
    draw(bar, 0.0f, 0.0f);
    const double row = 0.3 * 17.0 * dpi;
    EXPECT_TRUE(near_rgb(at(2.0, row), thumb_grey, blend_tolerance)) << "the thumb starts at the bar's start";
    EXPECT_TRUE(near_rgb(at(68.0, row), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(72.0, row), track_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(138.0, row), track_grey, blend_tolerance));
}

TEST_F(ScrollbarDrawing, AnOpenComboThatScrollsDrawsItsBarAlongTheRightEdgeOfItsRows) {
    kvn_combo combo;  // 8 x 1 units
    auto entries = std::make_shared<wxArrayString>();
    for (int i = 0; i < 10; ++i) entries->Add(wxString::Format("e%d", i));
    combo.set_choices(entries);
    combo.set_visible_rows(4);
    EXPECT_FLOAT_EQ(combo.get_scrollbar().get_thumb_size(), 0.4f);
    EXPECT_FLOAT_EQ(combo.get_scroll_position(), 1.0f);
    combo.handle_mouseevent(kvn_test::scrollbar_mouse(kvn_mouse_kind::release, 0, 0));
    ASSERT_TRUE(combo.is_open());
    kvn_test::begin_layout_frame(bar_canvas, bar_canvas, 0.0f, 0.0f, 0.0f, 1.0f);
    translate_matrix(2.0f, 10.0f, 0.0f);  // the combo's corner at (40, 200) pixels
    combo.draw();
    pixels = kvn_test::read_back_buffer(bar_canvas, bar_canvas);
    // The bar spans the rows below the first (3 units) and ends at the
    // combo's right edge; 60 pixels long, it has no arrows.
    const double thick = 17.0 * dpi;
    const kvn_rect strip = combo.get_scrollbar().get_screen_rect();
    EXPECT_NEAR(strip.x1, 200.0 - thick, 0.5);
    EXPECT_FLOAT_EQ(strip.x2, 200.0f);
    EXPECT_FLOAT_EQ(strip.y1, 140.0f);
    EXPECT_FLOAT_EQ(strip.y2, 200.0f);
    // At the top of the list the thumb (0.4 of the bar) sits at the top.
    const double x = 200.0 - thick / 2.0;
    EXPECT_TRUE(near_rgb(at(x, 198.0), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(x, 178.0), thumb_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(x, 174.0), track_grey, blend_tolerance));
    EXPECT_TRUE(near_rgb(at(x, 142.0), track_grey, blend_tolerance));
}

TEST_F(ScrollbarDrawing, AnExtendedSliderDrawsCaptionSliderAndNumberFieldSideBySide) {
    kvn_slider_ext slider;
    slider.set_caption(wxS("Gain"));
    slider.set_x2(17.0f);  // 340 pixels: 127.5 caption, 127.5 slider, 85 number field
    slider.setValue(0.5f);
    draw(slider, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(slider.get_screen_rect().x1, 127.5f) << "the slider part records its rectangle last";
    EXPECT_FLOAT_EQ(slider.get_screen_rect().x2, 255.0f);
    const rgb grey{115, 115, 115};
    const rgb orange{255, 161, 0};
    const double row = 4.0;  // below the texts, above the edge strip
    EXPECT_TRUE(near_rgb(at(120.0, row), grey, blend_tolerance)) << "the caption box";
    EXPECT_TRUE(near_rgb(at(140.0, row), orange, blend_tolerance)) << "the fill from the slider's start";
    EXPECT_TRUE(near_rgb(at(230.0, row), grey, blend_tolerance)) << "the track beyond the value";
    EXPECT_TRUE(near_rgb(at(335.0, row), grey, blend_tolerance)) << "the number field";
    EXPECT_TRUE(near_rgb(at(200.0, 30.0), {0, 0, 0}, 0)) << "one unit high";
}

}  // namespace
