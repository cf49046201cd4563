// kvn_bitmask_painter: the tools that paint the keystone editor's mask
// (kvn_bitmask) through the Mapping View in bitmask mode. Five pens: Blur
// (0), Brush (1), Crosshair (2), Crosshair with comment (3) and Polygon
// (4), each with its own five settings under "/keystone/bitmask/tool_N/".
//
// Positions: the cursor view position is the pointer across the painter's
// screen rectangle, 0..1 in x and y; the cursor mask position is the mask
// coordinate (u, v) of the bitmask element's surface under the pointer,
// (-1, -1) when it is over no part of it. The view measures the latter by
// drawing the coordinate pass (draw_coordinate_pass) and reading the pixel
// under the pointer (measure_cursor), or hands it in directly.
//
// A dab changes the pixels of an S x S square around the cursor mask
// position (only those inside the mask; the tool's first three bytes,
// never the fourth) and uploads just that square, clipped. Brush moves each
// pixel towards the pen brightness by pen weight percent at the centre,
// falling off to nothing at the rim; Blur moves it towards the mean of a
// box around it the same way; the Crosshairs draw one-pixel lines through
// the centre. A pen size of 1 is the dab's centre alone.
//
// Each stroke is one undo step: the release of the pointer paints its last
// dab and then records the mask. A Polygon gathers clicks on the mask
// (clicks off it are ignored) until a click lands within 40 screen pixels
// of the first corner, which fills it; a double-click or clear_polygon
// (Escape) discards it.
//
// GUI thread only; the drawing needs a current GL context.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/gldraw/kvn_pixel_pack_reader.h"

class kvn_bitmask;
class kvn_config;
class kvn_glslproxy;

class kvn_bitmask_painter {
public:
    enum tool_kind : std::int32_t {
        tool_blur = 0,
        tool_brush = 1,
        tool_crosshair = 2,
        tool_crosshair_comment = 3,
        tool_polygon = 4
    };
    static constexpr std::int32_t tool_count = 5;
    // A click closer than this many screen pixels to the first corner
    // closes the polygon.
    static constexpr double closing_distance_pixels = 40.0;

    // One tool's settings (defaults as a tool starts with them).
    struct pen_settings {
        std::int32_t weight = 100;    // percent, 1..100
        std::int32_t size = 150;      // dab edge in pixels, 1..400
        std::int32_t sharpness = 10;  // 1..100
        std::int32_t brightness = 0;  // 0..255
        std::int32_t blur_box = 4;    // 4..10
    };

    // The mask outlives the painter.
    // The store keeps the pens and the comment; it outlives the painter.
    kvn_bitmask_painter(kvn_bitmask& mask, kvn_config& config);
    ~kvn_bitmask_painter();
    kvn_bitmask_painter(const kvn_bitmask_painter&) = delete;
    kvn_bitmask_painter& operator=(const kvn_bitmask_painter&) = delete;

    // The tool labels, untranslated, in tool order.
    static const std::vector<std::string>& tool_names();

    // ---- tools and pens ------------------------------------------------------
    std::int32_t tool() const { return tool_; }
    // Chooses the tool (out of range: nothing) and reads its settings.
    void set_tool(std::int32_t tool);
    pen_settings& pen() { return pen_; }
    const pen_settings& pen() const { return pen_; }
    // The chosen tool's settings from the configuration store, clamped to
    // the ranges above.
    void load_pen_settings();
    void store_pen_settings() const;

    // ---- pointer --------------------------------------------------------------
    // What the Mapping View hands in for every mouse event over the painter
    // (kind as kvn_mouse_kind: -2 move, -1 drag, 0 press, 1 release, 2
    // double-click, 3 leave): the pointer across the painter's screen
    // rectangle (0..1 each, y up as the painter draws; clamped; a position
    // that is not finite is not taken), the rectangle's width in screen
    // pixels, and whether the pointer is over the painter or its element.
    void handle_mouse(std::int32_t kind, double view_x, double view_y, double screen_width, bool over_painter);
    // A position that is not finite paints nothing and adds no corner.
    void set_cursor_mask_position(double u, double v) { cursor_mask_ = {u, v}; }
    std::pair<double, double> cursor_mask_position() const { return cursor_mask_; }
    std::pair<double, double> cursor_view_position() const { return cursor_view_; }
    // The mask coordinate a pixel of the coordinate pass stands for (bytes
    // in GL_BGRA order); (-1, -1) for black, which no part of the surface
    // draws.
    static std::pair<double, double> decode_cursor_pixel(const unsigned char* bgra);

    // ---- painting -------------------------------------------------------------
    // Applies the tool once at the cursor mask position.
    void paint_dab();
    // The rounded mean first byte of the box of side 2 * (box / 2) + 1
    // around (x, y), counting only pixels inside the mask.
    std::int32_t blur_sample(std::int32_t x, std::int32_t y, std::int32_t box) const;

    // ---- polygon ---------------------------------------------------------------
    const std::vector<std::pair<double, double>>& polygon_mask_points() const { return polygon_mask_; }
    const std::vector<std::pair<double, double>>& polygon_view_points() const { return polygon_view_; }
    // Whether a click at the cursor view position closes the polygon, the
    // painter being screen_width pixels wide.
    bool is_closing_polygon(double screen_width) const;
    void clear_polygon();

    // ---- tool panel (ImGui) ------------------------------------------------------
    // Inside the side panel's "Bitmap" section: "Pen" (the tool), the
    // chosen tool's settings (read from and written back to its section
    // every time), "Comment" for the Crosshair with comment (stored on
    // Enter, at most 63 bytes), and "Import", "Export" and "Reset" of the
    // mask. Returns true.
    bool draw_tool_panel();
    // The comment as the panel's 64-byte buffer holds it: at most 63 bytes,
    // cut before a character that would not fit whole.
    static std::string shorten_comment(const std::string& utf8);

    // ---- drawing (GL) ----------------------------------------------------------
    // Draws the mask texture and then draw (in 0..1 over the mask) into an
    // off-screen picture of the mask's size and takes it back into the
    // pixels (byte 3 becomes 255); uploads and records nothing.
    void read_back(const std::function<void()>& draw);
    // The polygon filled with the pen brightness (in 0..1 mask coordinates).
    void fill_polygon();
    // The comment ("/keystone/" crosshair_comment) at the cursor mask
    // position, in the pen brightness.
    void draw_comment();
    // The bitmask element drawn with the coordinate program: every
    // fragment's colour tells its mask coordinate (decode_cursor_pixel).
    // The caller sets up the view's matrices. False when the program could
    // not be built.
    bool draw_coordinate_pass();
    // The mask over the view: the bitmask element drawn with the mask
    // texture (opacity 1), in the caller's matrices.
    void draw_mask();
    // Reads the pixel at window position (x, y) (y from the bottom) of the
    // bound read framebuffer and takes the cursor mask position from it.
    void measure_cursor(std::int32_t window_x, std::int32_t window_y);
    // The pen's outline: a circle of the dab's extent around the cursor
    // view position, in the painter's 0..1 coordinates (aspect: the output's
    // width over its height, so the circle is round on the output). Nothing
    // while the editor's Keystone tab is not showing, nor for the Polygon
    // unless always.
    void draw_pen_cursor(bool always, double aspect) const;
    // The polygon outline through its corners and the cursor, in the
    // painter's 0..1 coordinates: dashed, solid once a click would close it.
    void draw_polygon_outline(double screen_width) const;

private:
    std::uint8_t dab_value(std::int32_t i, std::int32_t j, std::int32_t x, std::int32_t y, std::uint8_t old) const;
    // The Brush and Blur keep-factor of every pixel of the dab (row by row),
    // made again when the pen's size, weight, sharpness or brightness
    // changed.
    void prepare_falloff();
    float falloff(std::int32_t i, std::int32_t j) const;
    // One row of a Brush dab: the pixels of columns i_begin..i_end - 1.
    void paint_brush_row(std::uint8_t* pixel, std::int32_t j, std::int32_t i_begin, std::int32_t i_end) const;
    kvn_glslproxy* coordinate_program();

    kvn_bitmask& mask_;
    kvn_config& config_;
    std::int32_t tool_ = tool_brush;
    pen_settings pen_;
    std::pair<double, double> cursor_view_{0.5, 0.5};
    std::pair<double, double> cursor_mask_{-1.0, -1.0};
    std::vector<std::pair<double, double>> polygon_mask_;
    std::vector<std::pair<double, double>> polygon_view_;
    std::vector<float> falloff_;
    std::vector<double> brush_keep_;
    std::vector<double> brush_lead_;
    pen_settings falloff_pen_{0, 0, 0, 0, 0};
    kvn_pixel_pack_reader cursor_reader_;
    std::unique_ptr<kvn_glslproxy> coordinate_program_;
    bool coordinate_program_failed_ = false;
};
