// The bitmask painter under Xvfb: a dab uploads its clipped square alone
// (row length the mask width, then 0), the coordinate pass tells the mask
// position under the pointer (blending on, as the canvas keeps it), the
// Polygon fills through the read-back (255 stays 255) exactly the pixels
// inside its corners, a Crosshair with comment leaves every fourth byte
// 255, and the bitmask element's outline is black, selected or not.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "keystone/views/kvn_bitmask_painter_view.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/pivots/kvn_selectablepivot.h"

namespace {

// The tests run the mask and its painter in a real GL context and compare three things with values
// worked out by hand: the mask's bytes, the texture read back, and the window's pixels. A test
// picks the tool, then sets the pen, then the cursor's mask position, and then paints; set_tool()
// loads the tool's stored pen, so pen values set before it would be lost. Painting changes the
// mask's bytes and queues a region, which prepare_texture() later uploads. Wrappers placed in the
// GL dispatch table log the upload calls in one shared list while a recorder lives.
constexpr int painter_gl_side = 16;
constexpr int painter_gl_window = 64;

// The upload calls of the GL dispatch table while a scope records them.
struct painter_gl_upload {
    std::string name;
    // For PixelStorei, a is the parameter's name and b its value, with c and d left 0; for
    // TexSubImage2D they are x, y, width and height.
    GLint a = 0, b = 0, c = 0, d = 0;
};
// GL entry points are plain functions without an object to write to, so the wrappers reach their
// log through this function. The list outlives the recorder and is emptied when the next one
// starts.
std::vector<painter_gl_upload>& painter_gl_uploads() {
    static std::vector<painter_gl_upload> calls;
    return calls;
}
// Forwards through kvn_gl_driver_api() and not kvn_gl: while a recorder lives, the entry in kvn_gl
// is this function, and calling it would recurse without end.
void GLAPIENTRY painter_gl_pixel_store(GLenum name, GLint value) {
    painter_gl_uploads().push_back({"PixelStorei", static_cast<GLint>(name), value});
    kvn_gl_driver_api().PixelStorei(name, value);
}
// Logs the rectangle alone. Level, format, type and pixels pass through unrecorded; what arrives
// in the texture is judged by texture_bytes().
void GLAPIENTRY painter_gl_sub_image(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                     GLenum format, GLenum type, const void* pixels) {
    painter_gl_uploads().push_back({"TexSubImage2D", x, y, width, height});
    kvn_gl_driver_api().TexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}
// Swaps two entries of kvn_gl for the logging wrappers for the length of a scope. The destructor
// puts the whole saved table back, so another entry changed in between is reset too. A recorder
// started inside another empties the outer one's log.
class painter_gl_upload_recorder {
public:
    painter_gl_upload_recorder() : saved_(kvn_gl) {
        painter_gl_uploads().clear();
        kvn_gl.PixelStorei = &painter_gl_pixel_store;
        kvn_gl.TexSubImage2D = &painter_gl_sub_image;
    }
    ~painter_gl_upload_recorder() { kvn_gl = saved_; }
    painter_gl_upload_recorder(const painter_gl_upload_recorder&) = delete;
    painter_gl_upload_recorder& operator=(const painter_gl_upload_recorder&) = delete;

private:
    kvn_gl_api saved_;
};

// Gives each test a window, a texture pool and a 16 x 16 mask whose texture is already up to date,
// so that the uploads a test sees are its own.
class KeystoneBitmaskPainterGl : public kvn_test::keystone2_widget_test {
protected:
    void SetUp() override {
        // A failure returns from SetUp at once; gtest then skips the test's body but still calls
        // TearDown, where resetting an optional that was never filled does nothing.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The shadow outlives a test while the window does not: values remembered from an earlier
        // context would not hold for this new one.
        gl_shadow() = kvn_gl_shadow{};
        pool_registration.emplace(store);
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        keystone2_widget_test::SetUp();
        mask().set_size(painter_gl_side, painter_gl_side);
        // Starts at 3 and steps by 4, so only byte 3 of the pixels changes. 77 differs from the
        // 255 of a fresh mask and shows later whether an operation kept that byte or overwrote it.
        for (std::size_t i = 3; i < mask().byte_size(); i += 4) mask().pixels()[i] = 77;
        // The bytes were written straight through pixels(), which queues nothing, so the whole
        // mask is queued here and uploaded by the next call. Left pending, this upload would add
        // to the one that the dab test counts.
        mask().upload_all();
        mask().prepare_texture();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    // Takes down in the reverse order of SetUp. A GL error stays set until it is read, so the one
    // check after the base class has finished covers the test as well. The pool is emptied while
    // its store is still registered.
    void TearDown() override {
        keystone2_widget_test::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }
    kvn_bitmask& mask() { return editor().bitmask(); }
    kvn_bitmask_painter& painter() { return editor().bitmask_painter(); }
    // Rows run from the bottom and a pixel is blue, green, red, alpha: byte(10, 6, 0) is offset (6
    // * 16 + 10) * 4 = 424. It holds for the 16-pixel width only; the wide mask's test has its own
    // lookup.
    std::uint8_t byte(int x, int y, int index) {
        return mask().pixels()[static_cast<std::size_t>((y * painter_gl_side + x) * 4 + index)];
    }
    // The texture's bytes as GL holds them.
    std::vector<std::uint8_t> texture_bytes() {
        std::vector<std::uint8_t> bytes(mask().byte_size());
        glBindTexture(GL_TEXTURE_RECTANGLE, mask().texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // BGRA in unsigned bytes is the mask's own layout, so the result compares with pixels()
        // directly. Four-byte pixels meet the pack alignment of 4 at any width, hence no padding
        // between rows.
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        return bytes;
    }
    // The window's view: the unit square in its middle half.
    void view() {
        // Both the drawing and the later glReadPixels use the framebuffer that is bound, so the
        // window's must be bound first.
        FramebufferObject::bind_default();
        // Through the GL state layer, whose shadow the widgets project with.
        set_viewport_int(0, 0, painter_gl_window, painter_gl_window);
        matrix_mode_projection();
        load_identity_matrix();
        // Two units across 64 pixels are 32 pixels a unit: x = 0 falls on pixel 16 and x = 1 on
        // pixel 48. A pixel of the 16 x 16 mask thus covers 2 x 2 window pixels.
        set_ortho(-0.5f, 1.5f, -0.5f, 1.5f, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Members are destroyed in reverse order, so the window, declared first, outlives the store
    // and its registration.
    kvn_test::gl_window window{painter_gl_window, painter_gl_window};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
};

TEST_F(KeystoneBitmaskPainterGl, ADabUploadsOnlyItsClippedSquareWithTheMaskWidthAsRowLength) {
    painter().set_tool(kvn_bitmask_painter::tool_brush);
    painter().pen().size = 5;
    painter().pen().weight = 100;
    painter().pen().brightness = 0;
    // The centre of pixel (0, 15), the top left corner. A dab of 5 reaches 2 pixels each way,
    // columns -2..2 and rows 13..17; inside the mask remain columns 0..2 and rows 13..15, which is
    // the 3 x 3 square at (0, 13) expected below.
    painter().set_cursor_mask_position(0.5 / painter_gl_side, 15.5 / painter_gl_side);
    {
        const painter_gl_upload_recorder recorder;
        // The dab only changes bytes and queues its square; the GL calls come from
        // prepare_texture(), so both belong in the recorder's scope.
        painter().paint_dab();
        mask().prepare_texture();
        const std::vector<painter_gl_upload>& calls = painter_gl_uploads();
        int uploads = 0;
        for (const painter_gl_upload& call : calls) {
            if (call.name != "TexSubImage2D") continue;
            ++uploads;
            EXPECT_EQ(call.a, 0);
            EXPECT_EQ(call.b, 13);
            EXPECT_EQ(call.c, 3) << "clipped to the mask";
            EXPECT_EQ(call.d, 3);
        }
        EXPECT_EQ(uploads, 1);
        std::vector<GLint> row_lengths;
        for (const painter_gl_upload& call : calls) {
            if (call.name == "PixelStorei" && call.a == GL_UNPACK_ROW_LENGTH) row_lengths.push_back(call.b);
        }
        // The order counts: with 16 set first, GL steps a full mask row between the square's
        // 3-pixel rows, and the 0 afterwards returns to tightly packed rows, which later uploads
        // would otherwise misread.
        EXPECT_EQ(row_lengths, (std::vector<GLint>{painter_gl_side, 0}));
    }
    EXPECT_EQ(texture_bytes(), mask().pixels()) << "the texture holds what was painted";
}

TEST_F(KeystoneBitmaskPainterGl, TheCoordinatePassTellsTheMaskPositionUnderThePointer) {
    view();
    // Blending as the main canvas keeps it: the pass must not blend its
    // coded colours with the black under them, and leaves blending on.
    gl_enable(GL_BLEND);
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_TRUE(painter().draw_coordinate_pass());
    EXPECT_TRUE(get_gl_capability(GL_BLEND));
    gl_disable(GL_BLEND);
    struct probe {
        int x, y;
    };
    // The element covers window pixels 16..47 in x and y.
    const probe probes[] = {{16, 16}, {32, 20}, {47, 47}, {20, 40}};
    // A probe stands for its pixel's centre: x = 32 gives (32 - 16 + 0.5) / 32 = 0.516. An
    // eight-bit colour channel has steps of 1/255, hence the tolerance.
    for (const probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        painter().measure_cursor(p.x, p.y);
        const auto [u, v] = painter().cursor_mask_position();
        EXPECT_NEAR(u, (p.x - 16 + 0.5) / 32.0, 1.0 / 255.0);
        EXPECT_NEAR(v, (p.y - 16 + 0.5) / 32.0, 1.0 / 255.0);
    }
    painter().measure_cursor(4, 4);
    // Compared exactly, because (-1, -1) is a marker and not a measured position.
    EXPECT_EQ(painter().cursor_mask_position(), (std::pair<double, double>{-1.0, -1.0})) << "off the element";
}

TEST_F(KeystoneBitmaskPainterGl, APolygonClosedNearItsFirstCornerFillsItsInsideAsOneUndoStep) {
    mask().store_undo_state(0);
    history.commit_pending();
    const std::vector<std::uint8_t> before = mask().pixels();
    const double width = 400.0;
    // The hover gives the position in the view, by which closing is judged; the mask position is
    // set by hand because no coordinate pass is drawn here; the release then adds the corner or
    // closes.
    const auto click = [&](double u, double v) {
        painter().handle_mouse(kvn_mouse_kind::hover, u, v, width, true);
        painter().set_cursor_mask_position(u, v);
        painter().handle_mouse(kvn_mouse_kind::release, u, v, width, true);
    };
    // Black must come first: the second fill then has to turn pixel (8, 8) from 0 to 255, whereas
    // on a fresh mask a fill that did nothing would pass.
    for (const std::uint8_t brightness : {std::uint8_t{0}, std::uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(brightness));
        painter().set_tool(kvn_bitmask_painter::tool_polygon);
        painter().pen().brightness = brightness;
        click(0.25, 0.25);
        click(0.75, 0.25);
        click(0.75, 0.75);
        click(0.25, 0.75);
        click(0.26, 0.25);  // within 40 pixels of the first corner: closes
        EXPECT_TRUE(painter().polygon_mask_points().empty());
        EXPECT_EQ(byte(8, 8, 0), brightness) << "inside, 255 staying 255";
        EXPECT_EQ(byte(8, 8, 1), brightness);
        EXPECT_EQ(byte(1, 1, 0), 255) << "outside";
        EXPECT_EQ(byte(14, 14, 0), 255);
        // SetUp left 77 here. The read-back replaces whole pixels across the mask, so byte 3
        // becomes 255 outside the polygon too.
        for (int y = 0; y < painter_gl_side; ++y)
            for (int x = 0; x < painter_gl_side; ++x) ASSERT_EQ(byte(x, y, 3), 255) << "byte 3 after the read-back";
        history.commit_pending();
    }
    history.undo_last();
    history.undo_last();
    EXPECT_EQ(mask().pixels(), before) << "each fill was one step";
}

TEST_F(KeystoneBitmaskPainterGl, ACrosshairWithCommentPaintsItsLinesAndLeavesByteThree255) {
    painter().set_tool(kvn_bitmask_painter::tool_crosshair_comment);
    painter().pen().size = 5;
    painter().pen().brightness = 0;
    painter().set_cursor_mask_position(8.5 / painter_gl_side, 8.5 / painter_gl_side);
    // A release without a press is enough to paint. With size 5 the lines span 6..10 around (8,
    // 8), so (8, 7) and (6, 8) lie on them and (2, 2) on neither.
    painter().handle_mouse(kvn_mouse_kind::release, 0.5, 0.5, 400.0, true);
    EXPECT_EQ(byte(8, 7, 0), 0);
    EXPECT_EQ(byte(6, 8, 0), 0);
    EXPECT_EQ(byte(2, 2, 0), 255);
    for (int y = 0; y < painter_gl_side; ++y)
        for (int x = 0; x < painter_gl_side; ++x) ASSERT_EQ(byte(x, y, 3), 255);
}

TEST_F(KeystoneBitmaskPainterGl, TheBitmaskElementsOutlineIsBlackSelectedOrNot) {
    kvn_keystone2element* element = mask().element().get();
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        // Replaces the whole selection, so the empty list deselects whatever was selected before.
        kvn_selectablepivot<kvn_keystone2element>::select_list(
            selected ? std::vector<kvn_wptr<kvn_keystone2element>>{mask().element()}
                     : std::vector<kvn_wptr<kvn_keystone2element>>{});
        view();
        // view() clears to black, on which a black outline could not be seen.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        element->draw_border(false);
        std::vector<std::uint8_t> rgba(painter_gl_window * painter_gl_window * 4);
        glReadPixels(0, 0, painter_gl_window, painter_gl_window, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int drawn = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255) continue;
            ++drawn;
            EXPECT_EQ(rgba[i], rgba[i + 1]);
            EXPECT_EQ(rgba[i], rgba[i + 2]) << "grey at most (smoothed), never coloured";
        }
        // One side of the element is 32 pixels long, so more than one side must have been drawn.
        EXPECT_GT(drawn, 32) << "the outline was drawn";
        // Row 32, column 16: halfway up the left edge, at byte (32 * 64 + 16) * 4 = 8256. The
        // limit of 64 leaves room for smoothing.
        const std::size_t left_edge = static_cast<std::size_t>((32 * painter_gl_window + 16) * 4);
        EXPECT_LT(rgba[left_edge], 64) << "black on the element's left edge";
    }
}

TEST_F(KeystoneBitmaskPainterGl, InTheMappingViewTheWidgetFindsTheMaskAndPaintsWhereThePointerIs) {
    kvn_bitmask_painter_view widget(editor());
    painter().set_tool(kvn_bitmask_painter::tool_brush);
    painter().pen().size = 1;
    painter().pen().weight = 100;
    painter().pen().brightness = 0;
    view();
    // The pointer over window pixel (37, 29), in the upper right quarter of
    // mask pixel (10, 6) of 16 x 16 (the square covers window pixels
    // 16..47): a one-pixel dab's square, truncated from (W u - 0.5, H v -
    // 0.5), starts there.
    widget.measure(true, {37, 29});
    const auto [u, v] = painter().cursor_mask_position();
    // The tolerance is about 0.06 of a mask pixel, while 16 * 21.5 / 32 - 0.5 = 10.25 lies 0.25
    // above the step to pixel 10, so an allowed error cannot move the dab.
    EXPECT_NEAR(u, 21.5 / 32.0, 1.0 / 255.0);
    EXPECT_NEAR(v, 13.5 / 32.0, 1.0 / 255.0);

    const kvn_rect& rect = widget.get_screen_rect();
    // With a rectangle of no width, every fraction passed to at() would give the same x.
    ASSERT_NE(rect.x2, rect.x1);
    const auto at = [&](double fx, double fy, std::int32_t kind) {
        t_widget_mouse_event event;
        event.x = static_cast<std::int32_t>(std::lround(rect.x1 + fx * (rect.x2 - rect.x1)));
        event.y = static_cast<std::int32_t>(std::lround(rect.y1 + fy * (rect.y2 - rect.y1)));
        event.kind = kind;
        widget.handle_mouseevent(event);
    };
    at(0.25, 0.75, kvn_mouse_kind::hover);
    EXPECT_NEAR(painter().cursor_view_position().first, 0.25, 0.05);
    EXPECT_NEAR(painter().cursor_view_position().second, 0.75, 0.05) << "y up across the square";
    // The event's own 0.64 would put the square at trunc(16 * 0.64 - 0.5) = 9. Column 10 therefore
    // shows that the dab follows the measured mask position.
    at(0.64, 0.39, kvn_mouse_kind::drag);
    EXPECT_EQ(byte(10, 6, 0), 0) << "the dab lands on the mask pixel under the pointer";
    EXPECT_EQ(byte(11, 6, 0), 255);
    EXPECT_EQ(widget.get_type_id(), 37);
}

TEST_F(KeystoneBitmaskPainterGl, ThePenCursorShowsTheDabUnlessThePolygonIsChosenAndNotAlways) {
    painter().pen().size = 8;
    painter().handle_mouse(kvn_mouse_kind::hover, 0.5, 0.5, 400.0, true);
    const auto cursor_pixels = [&](bool always) {
        view();
        painter().draw_pen_cursor(always, 1.0);
        std::vector<std::uint8_t> rgba(painter_gl_window * painter_gl_window * 4);
        glReadPixels(0, 0, painter_gl_window, painter_gl_window, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int red = 0;
        // Counts red pixels on the black background; the threshold of 100 also takes in dimmer,
        // smoothed ones.
        for (std::size_t i = 0; i < rgba.size(); i += 4) red += rgba[i] > 100 && rgba[i + 1] == 0 ? 1 : 0;
        return red;
    };
    painter().set_tool(kvn_bitmask_painter::tool_brush);
    painter().pen().size = 8;
    EXPECT_GT(cursor_pixels(false), 0) << "a circle of half a dab around the pointer";
    painter().set_tool(kvn_bitmask_painter::tool_polygon);
    // Set again after each set_tool(), which has just replaced the pen with the new tool's stored
    // one.
    painter().pen().size = 8;
    EXPECT_EQ(cursor_pixels(false), 0) << "the Polygon has no dab";
    EXPECT_GT(cursor_pixels(true), 0);
}

TEST_F(KeystoneBitmaskPainterGl, APolygonFillsExactlyItsCornersPixelsOnAWideMask) {
    // A mask of the output's aspect: a fill sheared, flipped or shifted
    // against the corners it was given shows at the edges.
    constexpr int wide = 64;
    constexpr int tall = 36;
    // Resizing leaves the mask at 255 throughout, so the 77s from SetUp are gone.
    mask().set_size(wide, tall);
    painter().set_tool(kvn_bitmask_painter::tool_polygon);
    painter().pen().brightness = 0;
    const auto click = [&](double u, double v) {
        painter().handle_mouse(kvn_mouse_kind::hover, u, v, 400.0, true);
        painter().set_cursor_mask_position(u, v);
        painter().handle_mouse(kvn_mouse_kind::release, u, v, 400.0, true);
    };
    const auto value = [&](int x, int y) { return mask().pixels()[static_cast<std::size_t>((y * wide + x) * 4)]; };
    // For the square, column 6 has its centre at 6.5 / 64 = 0.102 and is filled, while column 5 at
    // 0.086 is kept; row 24 at 24.5 / 36 = 0.681 is filled and row 25 at 0.708 kept. For the L,
    // (32, 18) lies in the notch, which a fill of the outline's hull or bounding box would cover.
    struct polygon_case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        std::vector<std::pair<int, int>> filled;
        std::vector<std::pair<int, int>> kept;
    };
    // Pixel (x, y) is filled when its centre ((x + 0.5) / 64, (y + 0.5) /
    // 36) lies inside. The square: its pixels at each corner and its
    // middle filled; the pixels beside those corners, left, right, below
    // and above, kept.
    const std::vector<polygon_case> cases = {
        {"square 0.1..0.35 x 0.3..0.7",
         {{0.1, 0.3}, {0.35, 0.3}, {0.35, 0.7}, {0.1, 0.7}},
         {{6, 11}, {21, 11}, {21, 24}, {6, 24}, {14, 18}},
         {{5, 11}, {5, 24}, {22, 11}, {22, 24}, {6, 10}, {21, 10}, {6, 25}, {21, 25}}},
        {"L, concave, clockwise",
         {{0.1, 0.1}, {0.1, 0.8}, {0.3, 0.8}, {0.3, 0.3}, {0.6, 0.3}, {0.6, 0.1}},
         {{32, 5}, {12, 25}, {8, 5}},
         {{32, 18}, {45, 5}, {12, 30}}},
    };
    for (const polygon_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to 255, or the first polygon's black would show up among the second one's kept
        // pixels.
        mask().reset();
        for (const auto& [u, v] : c.corners) click(u, v);
        // 0.01 of 400 is 4 pixels from the first corner. The other corners lie at least 0.25 away
        // from it, so none of them closes the polygon early.
        click(c.corners.front().first + 0.01, c.corners.front().second);  // closes
        ASSERT_TRUE(painter().polygon_mask_points().empty()) << "closed and filled";
        for (const auto& [x, y] : c.filled) EXPECT_EQ(value(x, y), 0) << "filled: " << x << ", " << y;
        for (const auto& [x, y] : c.kept) EXPECT_EQ(value(x, y), 255) << "kept: " << x << ", " << y;
    }
}

}  // namespace
