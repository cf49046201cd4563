// The bitmask painter's pens on a 16 x 16 mask, without GL: the Brush's
// centre and rim, the Blur's boxes, the Crosshair, a dab off the mask, the
// Polygon's corners and closing distance, Escape, and one undo step per
// stroke with the undo snapshots that do not compress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_wxkeyevent.h"

namespace {

// The tests set mask bytes, let the painter work on them without a GL context, and compare the
// result with values worked out by hand. use() picks the tool and its pen, cursor_on() places the
// dab, and paint_dab() or handle_mouse() changes the bytes and queues the changed square for
// upload. The mask, the painter and the undo history are shared through the fixture, so the order
// matters: tool before pen, position before painting, and commit_pending() before an undo.
constexpr int painter_side = 16;

class KeystoneBitmaskPainter : public kvn_test::keystone2_widget_test {
protected:
    void SetUp() override {
        keystone2_widget_test::SetUp();
        mask().set_size(painter_side, painter_side);
        // A fourth byte the pens must keep.
        for (std::size_t i = 3; i < mask().byte_size(); i += 4) mask().pixels()[i] = 77;
    }
    kvn_bitmask& mask() { return editor().bitmask(); }
    kvn_bitmask_painter& painter() { return editor().bitmask_painter(); }

    // Reads byte 0 alone, which stands for the pixel as long as its first three bytes are equal;
    // the Brush test checks that they are.
    std::uint8_t value(int x, int y) { return mask().pixels()[static_cast<std::size_t>((y * painter_side + x) * 4)]; }
    // Writes a grey and leaves byte 3 alone, so the 77 from SetUp survives fill() as well.
    void set_value(int x, int y, std::uint8_t v) {
        std::uint8_t* pixel = &mask().pixels()[static_cast<std::size_t>((y * painter_side + x) * 4)];
        pixel[0] = pixel[1] = pixel[2] = v;
    }
    void fill(std::uint8_t v) {
        for (int y = 0; y < painter_side; ++y)
            for (int x = 0; x < painter_side; ++x) set_value(x, y, v);
    }
    // The cursor over pixel (x, y) for an odd pen size: its dab is centred
    // on that pixel.
    void cursor_on(int x, int y) {
        // For pixel 8 this is 8.5 / 16 = 0.53125, and 16 * 0.53125 - 0.5 is exactly 8: sixteenths
        // are exact in a double, so no rounding can shift the dab to a neighbour.
        painter().set_cursor_mask_position((x + 0.5) / painter_side, (y + 0.5) / painter_side);
    }
    void use(std::int32_t tool, std::int32_t size, std::int32_t weight, std::int32_t brightness) {
        // Must come before the pen's fields, since it overwrites them with the tool's stored
        // settings. The blur box is not set here; a test that depends on it sets it afterwards.
        painter().set_tool(tool);
        painter().pen().size = size;
        painter().pen().weight = weight;
        painter().pen().brightness = brightness;
        painter().pen().sharpness = 10;
    }
};

TEST_F(KeystoneBitmaskPainter, BrushMovesTheCentreByPenWeightAndLeavesTheRimAndTheFourthByte) {
    struct brush_case {
        std::int32_t weight;
        std::int32_t size;
        std::uint8_t centre;
    };
    const brush_case cases[] = {
        {100, 5, 0},   // the brightness itself
        {1, 5, 252},   // 1 % of the way from 255: trunc(255 * 0.99)
        {100, 1, 0},   // a one-pixel pen is a dab's centre
        {50, 7, 127},  // trunc(255 * 0.5)
    };
    for (const brush_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight << ", size " << c.size);
        // Weights mix with what is already there, so each case starts from 255 again.
        fill(255);
        use(kvn_bitmask_painter::tool_brush, c.size, c.weight, 0);
        cursor_on(8, 8);
        painter().paint_dab();
        EXPECT_EQ(value(8, 8), c.centre);
        // The dab's centre within its own square: 2 for size 5, 3 for size 7, 0 for size 1. The
        // sizes are odd, so m is whole and the casts below lose nothing.
        const float m = static_cast<float>(c.size - 1) * 0.5f;
        for (int y = 0; y < painter_side; ++y) {
            for (int x = 0; x < painter_side; ++x) {
                const int i = x - 8 + static_cast<int>(m);
                const int j = y - 8 + static_cast<int>(m);
                const float d = std::sqrt((m - i) * (m - i) + (m - j) * (m - j));
                const bool in_square = i >= 0 && j >= 0 && i < c.size && j < c.size;
                // For size 5, pixel (6, 8) has i = 0 and d = 2, which is not below m, so it is rim
                // and stays 255; (7, 7) has d = 1.41 and may change. Size 1 is exempt because its
                // only pixel has d = 0 = m and would count as rim although it is painted.
                if (!in_square || (c.size > 1 && d >= m)) {
                    EXPECT_EQ(value(x, y), 255) << "untouched at " << x << ", " << y;
                }
                const std::uint8_t* pixel = &mask().pixels()[static_cast<std::size_t>((y * painter_side + x) * 4)];
                EXPECT_EQ(pixel[1], pixel[0]);
                EXPECT_EQ(pixel[2], pixel[0]);
                EXPECT_EQ(pixel[3], 77) << "byte 3 kept";
            }
        }
    }
}

TEST_F(KeystoneBitmaskPainter, BlurSamplesAverageTheirBoxInsideTheMaskOnly) {
    fill(0);
    set_value(12, 8, 250);  // 4 pixels right of (8, 8): only the 11 x 11 box reaches it
    // Half the box, rounded down, is the reach on each side: 2 for both 4 and 5, so columns 6..10.
    // Box 10 reaches 5, columns 3..13, which takes in column 12.
    EXPECT_EQ(painter().blur_sample(8, 8, 4), 0) << "box 4 averages 5 x 5";
    EXPECT_EQ(painter().blur_sample(8, 8, 5), 0) << "box 5 averages 5 x 5";
    EXPECT_EQ(painter().blur_sample(8, 8, 10), 2) << "box 10 averages 11 x 11: 250 / 121 rounded";

    fill(0);
    set_value(0, 0, 90);
    // The sum is divided by the 9 pixels counted: 90 / 9 = 10. Dividing by the full 25 would
    // darken the edges and give 4.
    EXPECT_EQ(painter().blur_sample(0, 0, 4), 10) << "a corner counts the 3 x 3 pixels inside only";

    // A one-pixel Blur dab at full weight writes the sample.
    use(kvn_bitmask_painter::tool_blur, 1, 100, 0);
    painter().pen().blur_box = 4;
    cursor_on(1, 1);
    painter().paint_dab();
    // From (1, 1) the box covers -1..3 and keeps 0..3 each way. 90 / 16 = 5.625 becomes 6, so the
    // mean is rounded and not cut off.
    EXPECT_EQ(value(1, 1), 6) << "90 / 16: the 4 x 4 pixels of the box inside the mask";
}

TEST_F(KeystoneBitmaskPainter, CrosshairDrawsTwoLinesAndADabOffTheMaskChangesNothing) {
    use(kvn_bitmask_painter::tool_crosshair, 5, 100, 40);
    cursor_on(8, 8);
    painter().paint_dab();
    for (int y = 0; y < painter_side; ++y) {
        for (int x = 0; x < painter_side; ++x) {
            // Size 5 reaches 2 pixels to each side of (8, 8), and both lines are one pixel thick.
            const bool line = (y == 8 && x >= 6 && x <= 10) || (x == 8 && y >= 6 && y <= 10);
            EXPECT_EQ(value(x, y), line ? 40 : 255) << x << ", " << y;
        }
    }

    // Taken after the Crosshair, so the mask is not blank; the dabs that follow would paint 0,
    // which differs from both 40 and 255.
    const std::vector<std::uint8_t> before = mask().pixels();
    use(kvn_bitmask_painter::tool_brush, 5, 100, 0);
    painter().set_cursor_mask_position(-1.0, -1.0);
    painter().paint_dab();
    EXPECT_EQ(mask().pixels(), before) << "(-1, -1): the pointer is off the element";
    // Converting such values to an integer is undefined in C++, so they have to be turned away
    // before a pixel index is made of them. One comparison after the loop is enough, as a mark
    // left by one of them would remain.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        painter().set_cursor_mask_position(bad, 0.5);
        painter().paint_dab();
    }
    EXPECT_EQ(mask().pixels(), before) << "positions not finite or far off paint nothing";
}

TEST_F(KeystoneBitmaskPainter, DabsAtTheEdgeChangeOnlyPixelsInsideAndQueueTheirClippedSquare) {
    use(kvn_bitmask_painter::tool_brush, 5, 100, 0);
    mask().prepare_texture();  // no context: nothing is made, the full upload is dropped
    // Centred on (0, 15), the 5 x 5 square runs over columns -2..2 and rows 13..17. Columns 0..2
    // and rows 13..15 remain, hence the region of 3 x 3 at (0, 13).
    cursor_on(0, 15);
    painter().paint_dab();
    EXPECT_EQ(value(0, 15), 0);
    // Fatal on failure, because front() of an empty list is undefined. The size is 1 only because
    // the full upload was dropped beforehand.
    ASSERT_EQ(mask().pending_regions().size(), 1u);
    const kvn_bitmask_region region = mask().pending_regions().front();
    EXPECT_EQ(region.x, 0);
    EXPECT_EQ(region.y, 13);
    EXPECT_EQ(region.width, 3);
    EXPECT_EQ(region.height, 3);
}

TEST_F(KeystoneBitmaskPainter, PolygonTakesClicksOnTheMaskAndClosesWithin40ScreenPixels) {
    use(kvn_bitmask_painter::tool_polygon, 5, 100, 0);
    const double screen_width = 400.0;  // 40 pixels are 0.1 of the painter
    // Takes the view position (x, y) and the mask position (u, v) apart, so that a click can lie
    // within the painter and yet off the element.
    const auto click = [&](double x, double y, double u, double v) {
        painter().handle_mouse(kvn_mouse_kind::hover, x, y, screen_width, true);
        painter().set_cursor_mask_position(u, v);
        painter().handle_mouse(kvn_mouse_kind::release, x, y, screen_width, true);
    };
    click(0.2, 0.2, 0.2, 0.2);
    click(0.8, 0.2, 0.8, 0.2);
    click(0.5, 0.5, -1.0, -1.0);  // off the element: ignored
    click(0.8, 0.8, 0.8, 0.8);
    EXPECT_EQ(painter().polygon_mask_points().size(), 3u);
    // The two lists grow together: the ignored click adds to neither, so an index means the same
    // corner in both.
    EXPECT_EQ(painter().polygon_view_points().size(), 3u);
    EXPECT_DOUBLE_EQ(painter().polygon_mask_points()[1].first, 0.8);

    // A hover alone moves the pointer without adding a corner. The distance is taken in the view:
    // 0.11 * 400 = 44 pixels.
    painter().handle_mouse(kvn_mouse_kind::hover, 0.2 + 0.11, 0.2, screen_width, true);
    EXPECT_FALSE(painter().is_closing_polygon(screen_width)) << "44 pixels away";
    painter().handle_mouse(kvn_mouse_kind::hover, 0.2 + 0.09, 0.2, screen_width, true);
    EXPECT_TRUE(painter().is_closing_polygon(screen_width)) << "36 pixels away";
    // The pointer is still near the first corner. At width 0 any distance would come to 0 pixels
    // and seem close, so this case needs an answer of its own.
    EXPECT_FALSE(painter().is_closing_polygon(0.0)) << "a painter of no width closes nothing";

    painter().handle_mouse(kvn_mouse_kind::double_click, 0.5, 0.5, screen_width, true);
    EXPECT_TRUE(painter().polygon_mask_points().empty()) << "a double-click discards the corners";

    // The double-click emptied the list; two new corners give Escape something to discard.
    click(0.2, 0.2, 0.2, 0.2);
    click(0.8, 0.2, 0.8, 0.2);
    // The key goes in through the editor and not straight to the painter, with the bitmask mode
    // switched on first.
    editor().bitmask_mode = true;
    wxKeyEvent raw(wxEVT_CHAR);
    raw.m_keyCode = WXK_ESCAPE;
    const kvn_wxkeyevent escape{raw, kvn_wxkeyevent::character};
    EXPECT_TRUE(editor().handle_key_event(escape));
    EXPECT_TRUE(painter().polygon_mask_points().empty()) << "Escape discards the corners";
    EXPECT_TRUE(painter().polygon_view_points().empty());
    EXPECT_EQ(value(8, 8), 255) << "without painting";
}

TEST_F(KeystoneBitmaskPainter, EachStrokeIsOneUndoStepHoldingAllOfItsDabs) {
    // The unpainted mask has to be in the history first, as the state to which undoing the first
    // stroke returns.
    mask().store_undo_state(0);
    history.commit_pending();
    use(kvn_bitmask_painter::tool_brush, 3, 100, 0);
    const std::vector<std::uint8_t> blank = mask().pixels();
    const auto stroke = [&](int y) {
        cursor_on(3, y);
        painter().handle_mouse(kvn_mouse_kind::press, 0.5, 0.5, 400.0, true);
        painter().handle_mouse(kvn_mouse_kind::drag, 0.5, 0.5, 400.0, true);
        cursor_on(6, y);
        painter().handle_mouse(kvn_mouse_kind::drag, 0.5, 0.5, 400.0, true);
        // The pointer moves on without a drag. A dab of 3 at column 6 reaches columns 5..7, so
        // column 9 can only be painted by the release.
        cursor_on(9, y);
        painter().handle_mouse(kvn_mouse_kind::release, 0.5, 0.5, 400.0, true);
        history.commit_pending();
    };
    stroke(4);
    const std::vector<std::uint8_t> first = mask().pixels();
    EXPECT_EQ(value(9, 4), 0) << "the release paints the stroke's last dab";
    // Rows 10..12 do not meet the first stroke's rows 3..5, so undoing one cannot hide damage to
    // the other.
    stroke(11);
    EXPECT_EQ(value(6, 11), 0);

    history.undo_last();
    EXPECT_EQ(mask().pixels(), first) << "one undo takes the whole second stroke back, and only it";
    history.undo_last();
    EXPECT_EQ(mask().pixels(), blank);
    // Both strokes are undone by now, so this restores the first one. It must equal the mask as it
    // was after the release, not as the last drag left it.
    history.redo_last();
    EXPECT_EQ(mask().pixels(), first) << "the first stroke comes back whole, its last dab included";
}

TEST_F(KeystoneBitmaskPainter, SnapshotsThatDoNotCompressKeepARawCopyThatRestores) {
    // A fixed seed makes the same noise on every run, so whether it compresses does not vary.
    std::mt19937 noise(59);
    for (std::uint8_t& byte : mask().pixels()) byte = static_cast<std::uint8_t>(noise());
    const std::vector<std::uint8_t> painted = mask().pixels();
    const t_bitmask_undo noisy = mask().get_undo_state();
    EXPECT_TRUE(noisy.raw) << "noise does not compress below the mask size";
    ASSERT_TRUE(noisy.data);
    EXPECT_EQ(noisy.size, mask().byte_size());

    for (std::size_t i = 0; i < mask().byte_size(); ++i) mask().pixels()[i] = i % 4 == 3 ? 77 : 0;
    const t_bitmask_undo flat = mask().get_undo_state();
    EXPECT_FALSE(flat.raw);
    EXPECT_LT(flat.size, mask().byte_size() / 4) << "a flat mask compresses";

    // Each snapshot is restored over the other's content, so a restore that did nothing would be
    // noticed, for the raw form as for the compressed one.
    mask().set_undo_state(noisy);
    EXPECT_EQ(mask().pixels(), painted);
    mask().set_undo_state(flat);
    EXPECT_EQ(value(5, 5), 0);

    mask().set_undo_state(t_bitmask_undo{});
    EXPECT_EQ(value(5, 5), 0) << "an empty state restores nothing";
    // The mask now has 8 * 8 * 4 = 256 bytes and the snapshot 1024. Resizing left 255 throughout,
    // and that is what must still be there.
    mask().set_size(8, 8);
    mask().set_undo_state(noisy);
    EXPECT_EQ(mask().pixels(), std::vector<std::uint8_t>(8 * 8 * 4, 255)) << "a state of another size restores nothing";
}

TEST_F(KeystoneBitmaskPainter, EachToolKeepsItsOwnClampedSettings) {
    painter().set_tool(kvn_bitmask_painter::tool_brush);
    EXPECT_EQ(painter().pen().size, 150) << "defaults";
    EXPECT_EQ(painter().pen().weight, 100);
    EXPECT_EQ(painter().pen().blur_box, 4);
    painter().pen().size = 33;
    // Writes the pen back under the current tool. The next set_tool() replaces the pen, and the 33
    // returns only because it was stored.
    painter().store_pen_settings();
    painter().set_tool(kvn_bitmask_painter::tool_crosshair);
    EXPECT_EQ(painter().pen().size, 150);
    painter().set_tool(kvn_bitmask_painter::tool_brush);
    EXPECT_EQ(painter().pen().size, 33);

    kvn_config& config = services.config();
    // Written past the painter, before set_tool() reads them for the Blur: 5000 comes back as 400,
    // and -3 as 4.
    config.set_int("/keystone/bitmask/tool_0/", "pencilsize", 5000);
    config.set_int("/keystone/bitmask/tool_0/", "blurbox_size", -3);
    painter().set_tool(kvn_bitmask_painter::tool_blur);
    EXPECT_EQ(painter().pen().size, 400);
    EXPECT_EQ(painter().pen().blur_box, 4);
    // An unknown number leaves the current tool chosen.
    painter().set_tool(9);
    EXPECT_EQ(painter().tool(), kvn_bitmask_painter::tool_blur) << "no such tool";
}

}  // namespace
