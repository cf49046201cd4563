// The buttons drawn under Xvfb and read back: the open-panel triangle, the
// skin element on skinned buttons and choices, the fade of a skinned button
// over engine time, and the icon glyphs of the single-character buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "kvn_skinbuttons_fixture.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/buttons/kvn_minimizebutton.h"
#include "widgetkinds/buttons/kvn_oncebutton.h"
#include "widgetkinds/buttons/kvn_skinnedbutton.h"
#include "widgetkinds/buttons/kvn_subtractbutton.h"
#include "widgetkinds/buttons/kvn_triggerbutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_openpanelchoice.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

using kvn_test::near_rgb;
using rgb = std::array<int, 3>;

// Colours of the default skin picture (resources/skin/make_default_skin.py).
const rgb choice_face{240, 140, 20};
const rgb layer_choice_face{120, 60, 220};
// The drawing colour of most frames here, seen wherever a widget fills its box but draws no skin
// element or symbol over it.
const rgb blue{0, 0, 255};
// What prepare_frame clears the window to, so a black pixel was not drawn on.
const rgb black{0, 0, 0};
// 0.05 of 255 is 12.75, which rounds to 13.
const rgb symbol_dark{13, 13, 13};  // 0.05

// The same colour as blue in the float form prepare_frame takes; the two must change together.
const kvn_color blue_colour{0.0f, 0.0f, 1.0f, 1.0f};

// Window, skin atlas and text renderer are shared by the whole suite, while the widget registry is
// fresh for each test.
class ButtonLooks : public kvn_test::skin_widget_test {};

TEST_F(ButtonLooks, TheOpenPanelTrianglePointsRightWhileClosedAndDownWhileOpen) {
    // 40 x 40 pixels at the origin: the triangle (8, 8), (8, 32), (32, 20)
    // pointing right, or (8, 32), (32, 32), (20, 8) pointing down.
    struct triangle_case {
        // 0.5 still counts as closed, so the cases cover both sides of the switch as well as the
        // value on which it must not yet flip.
        float value;
        // At height 14 the down-pointing triangle is only 6 pixels above its tip and spans x 17 to
        // 23, so x 10 misses it. The right-pointing one spans y 9 to 31 at x 10.
        rgb left_low;     // pixel (10, 14): inside only the right-pointing one
        // At x 20 the right-pointing triangle ends at y 26, below this pixel, while the
        // down-pointing one spans x 9 to 31 at y 30.
        rgb middle_high;  // pixel (20, 30): inside only the down-pointing one
    };
    for (const triangle_case c : {triangle_case{0.0f, symbol_dark, blue}, triangle_case{0.5f, symbol_dark, blue},
                                  triangle_case{1.0f, blue, symbol_dark}}) {
        SCOPED_TRACE(c.value);
        kvn_openpanelchoice panel;
        panel.set_bbox(kvn_rect(0, 0, 4, 4));
        panel.setValue(c.value);
        prepare_frame(blue_colour);
        // Switched on before the draw so that a draw which left the test off would be noticed; it
        // goes off again before the pixels are read and the next case starts.
        gl_enable(GL_DEPTH_TEST);
        panel.draw();
        EXPECT_TRUE(get_gl_capability(GL_DEPTH_TEST)) << "the depth test is restored";
        gl_disable(GL_DEPTH_TEST);
        const auto p = pixels();
        EXPECT_TRUE(near_rgb(rgb_at(p, 10, 14), c.left_low, 2));
        EXPECT_TRUE(near_rgb(rgb_at(p, 20, 30), c.middle_high, 2));
        EXPECT_TRUE(near_rgb(rgb_at(p, 2, 38), blue, 0)) << "the box in the current colour";
        EXPECT_TRUE(near_rgb(rgb_at(p, 45, 20), black, 0)) << "nothing outside the box";
        // Counts pixels near 0.75 grey (191 of 255). The triangle's sides add up to about 78
        // pixels, so more than 40 asks for roughly half of them and leaves room for blended edges.
        int outline = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) outline += near_rgb(rgb_at(p, x, y), {191, 191, 191}, 12) ? 1 : 0;
        }
        EXPECT_GT(outline, 40) << "a light outline";
        EXPECT_TRUE(panel.get_screen_rect().equals(kvn_rect(0, 0, 40, 40)));
    }
}

TEST_F(ButtonLooks, SkinnedButtonsShowTheirElementAndChoicesOnlyWhileOn) {
    struct face_case {
        const char* what;
        // A factory lets kinds with different constructor arguments share one table, and each
        // button lives only for its own pass of the loop.
        std::function<std::unique_ptr<kvn_skinnedbutton>()> make;
        // A plain skinned button shows its element even at 0. A choice is still off at 0.5 and on
        // at 0.7, so its switching point lies between those.
        float value;
        rgb face;
    };
    const auto choice = [] { return std::make_unique<kvn_choice>(kvn_skin_elements::choice); };
    const face_case cases[] = {
        {"skinned button", [] { return std::make_unique<kvn_skinnedbutton>(kvn_skin_elements::choice, false); }, 0.0f,
         choice_face},
        {"choice off", choice, 0.0f, blue},
        {"choice at 0.5", choice, 0.5f, blue},
        {"choice routed to 0.7", choice, 0.7f, choice_face},
        {"choice on", choice, 1.0f, choice_face},
        {"layer choice on", [] { return std::make_unique<kvn_choice>(kvn_skin_elements::layer_choice); }, 1.0f,
         layer_choice_face},
    };
    for (const face_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kvn_skinnedbutton> button = c.make();
        button->set_bbox(kvn_rect(1, 1, 7, 7));  // pixels 10..70
        button->setValue(c.value);
        prepare_frame(blue_colour);
        button->draw();
        const auto p = pixels();
        // An eighth in from each corner: the face, off its frame and symbol.
        for (const auto& [x, y] : {std::pair{17, 17}, std::pair{63, 17}, std::pair{17, 63}, std::pair{63, 63}}) {
            // The box is 60 pixels wide, so an eighth is 7.5: 17 is just inside from 10 and 63
            // just inside from 70. Four corners also catch an element that fills only part of the
            // box.
            EXPECT_TRUE(near_rgb(rgb_at(p, x, y), c.face, 3)) << "at " << x << "," << y;
        }
        EXPECT_TRUE(near_rgb(rgb_at(p, 80, 40), black, 0)) << "nothing outside the box";
    }
}

// The alpha falls evenly from 1 to 0 over 1000 units of engine time after the last hover. From the
// hover at 2000 it is 0.5 at 2500, 0.3 at 2700 and 0 at 3000, where it stays until another hover.
TEST_F(ButtonLooks, AFadingElementShowsAfterAMoveAndFadesOutWithinASecond) {
    kvn_skinnedbutton button(kvn_skin_elements::choice, true);
    button.set_bbox(kvn_rect(1, 1, 7, 7));
    struct fade_step {
        double time;
        int event;  // a mouse event at that time first; 99 for none
        float alpha;
    };
    constexpr int none = 99;
    // The steps share one button and depend on the hovers before them, so their order and rising
    // times matter.
    const fade_step steps[] = {
        {1500.0, none, 0.0f},  // never moved over
        {2000.0, kvn_mouse_kind::hover, 1.0f},
        {2500.0, none, 0.5f},
        {2700.0, kvn_mouse_kind::press, 0.3f},  // only moves restart the fade
        {3000.0, none, 0.0f},
        {3100.0, kvn_mouse_kind::hover, 1.0f},
        {4100.0, none, 0.0f},
        {9000.0, none, 0.0f},
    };
    for (const fade_step& s : steps) {
        SCOPED_TRACE(s.time);
        // The time is set before the event because the fade is counted from the moment of the
        // hover.
        kvn_shell::set_engine_time(s.time);
        if (s.event != none) button.handle_mouseevent(t_widget_mouse_event{20, 20, s.event, -1});
        EXPECT_NEAR(button.element_alpha(), s.alpha, 1e-6);
        // With black as the drawing colour, the pixel read back is the face scaled by the alpha
        // alone.
        prepare_frame(kvn_color(0.0f, 0.0f, 0.0f, 1.0f));
        button.draw();
        const rgb seen = rgb_at(pixels(), 17, 17);
        // Adding 0.5 before the cast rounds to the nearest level; at alpha 0.3 the face (240, 140,
        // 20) becomes (72, 42, 6).
        const rgb wanted{static_cast<int>(choice_face[0] * s.alpha + 0.5f),
                         static_cast<int>(choice_face[1] * s.alpha + 0.5f),
                         static_cast<int>(choice_face[2] * s.alpha + 0.5f)};
        EXPECT_TRUE(near_rgb(seen, wanted, 3));
    }
}

TEST_F(ButtonLooks, EverySingleCharacterButtonDrawsItsOwnIconGlyph) {
    struct glyph_case {
        const char* what;
        std::function<std::unique_ptr<kvn_singlechar_textbutton>()> make;
        char32_t glyph;
    };
    const glyph_case cases[] = {
        {"trigger", [] { return std::make_unique<kvn_triggerbutton>(); }, 0xF0E7},
        {"add", [] { return std::make_unique<kvn_addbutton>(); }, 0xF067},
        {"once", [] { return std::make_unique<kvn_oncebutton>(); }, 0xF01E},
        {"minimise", [] { return std::make_unique<kvn_minimizebutton>(); }, 0xF2D1},
        {"delete", [] { return std::make_unique<kvn_deletebutton>(); }, 0xF00D},
        {"subtract", [] { return std::make_unique<kvn_subtractbutton>(); }, 0xF068},
    };
    // Holds the inked pixels of each glyph. Equal pictures collapse into one entry, so the final
    // size tells how many differ.
    std::set<std::vector<int>> pictures;
    for (const glyph_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kvn_singlechar_textbutton> button = c.make();
        // Asserted rather than expected, because the next check reads the first character.
        ASSERT_EQ(button->get_text().length(), 1u);
        EXPECT_EQ(static_cast<char32_t>(button->get_text()[0].GetValue()), c.glyph);
        button->set_bbox(kvn_rect(1, 1, 5, 5));  // pixels 10..50
        std::vector<int> ink;
        for (int frame = 0; frame < 2; ++frame) {  // the second at the size of its side
            prepare_frame(blue_colour);
            button->draw();
        }
        EXPECT_EQ(button->get_font_size(), 24);
        const auto p = pixels();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Blue and black both have no red, so the red channel alone separates the ink; 100
                // keeps edge pixels that are about two fifths covered or more.
                if (rgb_at(p, x, y)[0] < 100) continue;  // white ink over the blue frame
                // Numbers the pixel by row, so (12, 20) becomes 20 * 170 + 12 = 3412. All buttons
                // use the same box, which makes these lists comparable between glyphs.
                ink.push_back(y * width + x);
                EXPECT_TRUE(x > 10 && x < 50 && y > 10 && y < 50) << "ink outside the frame at " << x << "," << y;
            }
        }
        EXPECT_GT(ink.size(), 15u) << "the glyph inks pixels";
        pictures.insert(ink);
    }
    // Two characters missing from the font would both draw the same replacement and bring the
    // count below six.
    EXPECT_EQ(pictures.size(), 6u) << "six different pictures, no stand-in character";
}

}  // namespace
