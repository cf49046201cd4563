/*
 * Turns pointer events over the keystone view into changes of the mask's pixels, and draws the
 * pen's settings panel and on-screen feedback. The cursor mask position has to be set first, by
 * the coordinate pass followed by measure_cursor or directly; handle_mouse then applies the chosen
 * tool there. Dabs are computed on the CPU in the mask's pixel buffer, while polygon fills and
 * comment text are drawn by GL into an off-screen picture that read_back copies over that buffer.
 * Undo states are recorded in handle_mouse alone, so code calling paint_dab or read_back directly
 * has to record its own.
 */
#include "keystone/elements/kvn_bitmask_painter.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_point_handle.h"
#include "foundation/glsl/kvn_glsl_program_scope.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/math/kvn_polygon_triangulation.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_ui_font.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_rectangle_texture_quad.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

constexpr const char* painter_comment_section = "/keystone/";
// The panel and draw_comment read this key with the same default, so the text drawn matches the
// text shown before anything has been stored.
constexpr const char* painter_comment_key = "crosshair_comment";
constexpr const char* painter_comment_default = "Screen 1";
// The pen's circle: dark red.
const kvn_color pen_cursor_color{0.6f, 0.0f, 0.0f, 1.0f};

// The pen settings' keys and ranges.
struct painter_pen_field {
    const char* key;
    std::int32_t kvn_bitmask_painter::pen_settings::*member;
    std::int32_t low;
    std::int32_t high;
};
// Loading and storing both walk this table, so a setting added here is read, clamped and written
// with no further code. The ranges are repeated in the panel's drag fields and have to be kept in
// step with them.
constexpr painter_pen_field painter_pen_fields[] = {
    {"penweight", &kvn_bitmask_painter::pen_settings::weight, 1, 100},
    {"pencilsize", &kvn_bitmask_painter::pen_settings::size, 1, 400},
    {"pensharpness", &kvn_bitmask_painter::pen_settings::sharpness, 1, 100},
    {"penbrightness", &kvn_bitmask_painter::pen_settings::brightness, 0, 255},
    {"blurbox_size", &kvn_bitmask_painter::pen_settings::blur_box, 4, 10},
};

// Recognises the (-1, -1) marker that decode_cursor_pixel returns and the painter starts with. A
// NaN fails both comparisons and so counts as on the mask, which is why the callers test for
// finite values separately.
bool painter_is_off_mask(const std::pair<double, double>& position) {
    return std::fabs(position.first + 1.0) <= DBL_EPSILON && std::fabs(position.second + 1.0) <= DBL_EPSILON;
}

// A label in the UI language with its fixed ImGui identifier.
std::string painter_label(const char* text, int id) {
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

// Counts the terminating zero, so 63 bytes are left for text.
constexpr std::size_t painter_comment_bytes = 64;

// Clamps before the cast, because converting a double outside the byte's range is undefined. The
// cast drops the fraction, so a caller that wants rounding does it first.
std::uint8_t painter_byte(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

// Reads nothing from the configuration: the pen holds the struct's defaults until set_tool,
// load_pen_settings or the panel loads the stored ones.
kvn_bitmask_painter::kvn_bitmask_painter(kvn_bitmask& mask, kvn_config& config) : mask_(mask), config_(config) {}

// Defined here rather than in the header because the unique_ptr needs the complete kvn_glslproxy
// type to delete it, and the header only declares that class.
kvn_bitmask_painter::~kvn_bitmask_painter() = default;

// The order has to match tool_kind, since the panel indexes this list with the tool number. The
// strings are also the keys handed to translate.
const std::vector<std::string>& kvn_bitmask_painter::tool_names() {
    static const std::vector<std::string> names{"Blur", "Brush", "Crosshair", "Crosshair with comment", "Polygon"};
    return names;
}

// Loading replaces the whole pen, so changes made through pen() are lost here unless
// store_pen_settings ran before the switch. Polygon corners already gathered are kept.
void kvn_bitmask_painter::set_tool(std::int32_t tool) {
    if (tool < 0 || tool >= tool_count) return;
    tool_ = tool;
    load_pen_settings();
}

void kvn_bitmask_painter::load_pen_settings() {
    const std::string section = kvn_settings::bitmask_tool_section(tool_);
    const pen_settings defaults;
    for (const painter_pen_field& field : painter_pen_fields) {
        const int value = config_.get_int(section, field.key, defaults.*field.member);
        // A stored value outside the range is pulled to its nearest end: a pencilsize of 1000 is
        // taken as 400, and one of 0 as 1.
        pen_.*field.member = std::clamp(value, field.low, field.high);
    }
}

// Writes to the section of the tool chosen now, so it has to run before tool_ changes if the old
// tool's values are to be kept. Values go out unclamped; the next load clamps them.
void kvn_bitmask_painter::store_pen_settings() const {
    const std::string section = kvn_settings::bitmask_tool_section(tool_);
    for (const painter_pen_field& field : painter_pen_fields) config_.set_int(section, field.key, pen_.*field.member);
}

std::pair<double, double> kvn_bitmask_painter::decode_cursor_pixel(const unsigned char* bgra) {
    // Alpha is left out of the test because it carries the fine part of v, and the background may
    // be cleared with any alpha.
    if (static_cast<int>(bgra[0]) + bgra[1] + bgra[2] == 0) return {-1.0, -1.0};
    // Each coordinate is split over two bytes, a coarse one in steps of 1/255 and a fine one in
    // steps of 1/65025 (255 * 255). Red and green give u, blue and alpha give v: the bytes 51, 0,
    // 102, 255 in B, G, R, A order give u = 102/255 = 0.4 and v = 51/255 + 255/65025, about
    // 0.2039.
    const float u = static_cast<float>(bgra[2]) / 255.0f + static_cast<float>(bgra[1]) / 65025.0f;
    const float v = static_cast<float>(bgra[0]) / 255.0f + static_cast<float>(bgra[3]) / 65025.0f;
    return {u, v};
}

// Painting happens on drag and release; a press changes nothing. The view position follows hover
// and drag events alone, so a release acts at the last position those reported, whatever view_x
// and view_y it brings.
void kvn_bitmask_painter::handle_mouse(std::int32_t kind, double view_x, double view_y, double screen_width,
                                       bool over_painter) {
    const bool finite = std::isfinite(view_x) && std::isfinite(view_y);
    if ((kind == kvn_mouse_kind::hover || kind == kvn_mouse_kind::drag) && finite) {
        cursor_view_ = {std::clamp(view_x, 0.0, 1.0), std::clamp(view_y, 0.0, 1.0)};
    }
    if (kind == kvn_mouse_kind::double_click) {
        clear_polygon();
        return;
    }
    const bool strokes = tool_ == tool_blur || tool_ == tool_brush;
    if (kind == kvn_mouse_kind::drag) {
        // Drag dabs are not recorded for undo. They gather in the pixels until the release stores
        // one state for the whole stroke.
        if (strokes && over_painter) paint_dab();
        return;
    }
    if (kind != kvn_mouse_kind::release) return;
    switch (tool_) {
        case tool_blur:
        case tool_brush:
            // The last dab first, so that the stroke's undo state holds all of it.
            if (over_painter) paint_dab();
            mask_.store_undo_state(0);
            break;
        case tool_crosshair:
            // The Crosshairs do not look at over_painter; paint_dab itself returns when the cursor
            // is off the mask.
            paint_dab();
            mask_.store_undo_state(0);
            break;
        case tool_crosshair_comment:
            paint_dab();
            // The dab has to come first: read_back starts from the mask's texture, which then
            // already holds the lines, and draws the text over them. The undo state follows both,
            // so one step covers lines and text.
            read_back([this] { draw_comment(); });
            mask_.store_undo_state(0);
            break;
        case tool_polygon:
            // Tested before a corner is added, so the closing click fills the shape and does not
            // become a corner itself. The corners are cleared after the fill, which still reads
            // them.
            if (is_closing_polygon(screen_width)) {
                read_back([this] { fill_polygon(); });
                clear_polygon();
                mask_.store_undo_state(0);
            } else if (!painter_is_off_mask(cursor_mask_) && std::isfinite(cursor_mask_.first) &&
                       std::isfinite(cursor_mask_.second)) {
                // The two lists grow together and stay the same length: the mask points are what
                // gets filled, the view points serve the outline and the closing test.
                polygon_mask_.push_back(cursor_mask_);
                polygon_view_.push_back(cursor_view_);
            }
            break;
        default: break;
    }
}

// The new value of one pixel: (i, j) counts from the dab's corner, (x, y) from the mask's, and old
// is the pixel's first byte. For Blur and Brush the table has to match the pen, so prepare_falloff
// runs before it.
std::uint8_t kvn_bitmask_painter::dab_value(std::int32_t i, std::int32_t j, std::int32_t x, std::int32_t y,
                                            std::uint8_t old) const {
    const float m = static_cast<float>(std::max(pen_.size, 1) - 1) * 0.5f;
    if (tool_ == tool_crosshair || tool_ == tool_crosshair_comment) {
        // For an even size the centre lies between two pixels and the lower one is taken: size 150
        // gives m = 74.5 and lines at index 74.
        const auto centre = static_cast<std::int32_t>(m);
        return i == centre || j == centre ? painter_byte(pen_.brightness) : old;
    }
    const float a = falloff(i, j);
    const double keep = a;
    if (tool_ == tool_blur) {
        // Samples come from the buffer being painted, so neighbours already visited in this dab
        // count with their new values. Changing the order in which pixels are visited would change
        // the result.
        const double sample = blur_sample(x, y, pen_.blur_box);
        const auto mixed = static_cast<float>(sample * (1.0 - keep) + static_cast<double>(old) * keep);
        // Blur rounds to the nearest value, unlike Brush, which truncates. With a mean of 100, an
        // old value of 201 and a factor of 0.5 the mix is 150.5, stored as 151.
        return painter_byte(std::floor(mixed + 0.5f));
    }
    return painter_byte(
        std::trunc(static_cast<double>(pen_.brightness) * (1.0 - keep) + static_cast<double>(old) * keep));
}

// Uses the size the table was built with as the row length, not the pen's present size, which may
// have changed since. Valid for i and j below that size, after prepare_falloff.
float kvn_bitmask_painter::falloff(std::int32_t i, std::int32_t j) const {
    return falloff_[static_cast<std::size_t>(j) * static_cast<std::size_t>(falloff_pen_.size) +
                    static_cast<std::size_t>(i)];
}

// Fills the table with the share of the old value that each pixel keeps: lowest at the centre, 1
// at the rim. Large pens make this costly (160000 entries at size 400), so an unchanged pen reuses
// it across the dabs of a stroke. The blur box is not compared because no entry depends on it.
void kvn_bitmask_painter::prepare_falloff() {
    const std::int32_t size = std::max(pen_.size, 1);
    if (!falloff_.empty() && falloff_pen_.size == size && falloff_pen_.weight == pen_.weight &&
        falloff_pen_.sharpness == pen_.sharpness && falloff_pen_.brightness == pen_.brightness) {
        return;
    }
    falloff_pen_ = pen_;
    // Keeps the corrected size rather than the pen's own, since pen() lets a caller set a size
    // below 1 and this value serves as the table's row length.
    falloff_pen_.size = size;
    falloff_.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float m = static_cast<float>(size - 1) * 0.5f;
    for (std::int32_t j = 0; j < size; ++j) {
        for (std::int32_t i = 0; i < size; ++i) {
            const float di = m - static_cast<float>(i);
            const float dj = m - static_cast<float>(j);
            const float d = std::sqrt(di * di + dj * dj);
            // A one-pixel pen has no fall-off: its only pixel is the centre.
            const float t = m > 0.0f ? std::min(std::max(d, 0.0f), m) / m : 0.0f;
            // A smooth S-curve in place of a straight ramp: t from 0 to 1 gives f from -1 to 1.
            // With size 5, m is 2, so the pixel next to the centre has t = 0.5 and f = 0.
            const auto f =
                static_cast<float>(std::sin(static_cast<double>(t) * std::numbers::pi - std::numbers::pi / 2.0));
            // Sharpness 10 gives an exponent of 1 and leaves the curve as it is. Where the curve
            // stands at 0.5, sharpness 100 lowers the factor to about 0.001, so the pen works
            // almost fully there, and sharpness 1 raises it to about 0.93, so it hardly shows.
            const float g = std::pow(f * 0.5f + 0.5f, static_cast<float>(pen_.sharpness) * 0.1f);
            // The weight sets the least share of the old value that survives. Weight 100 lets the
            // centre reach 0, a full replacement; weight 30 keeps at least 0.7 everywhere in the
            // dab.
            falloff_[static_cast<std::size_t>(j) * static_cast<std::size_t>(size) + static_cast<std::size_t>(i)] =
                g > 1.0f ? 1.0f : std::max(1.0f - static_cast<float>(pen_.weight) * 0.01f, g);
        }
    }
    // The Brush's mix, brightness * (1 - a) + old * a, in double: its two
    // parts that do not depend on the pixel.
    const auto brightness = static_cast<double>(std::clamp(pen_.brightness, 0, 255));
    brush_keep_.resize(falloff_.size());
    brush_lead_.resize(falloff_.size());
    for (std::size_t k = 0; k < falloff_.size(); ++k) {
        brush_keep_[k] = falloff_[k];
        // The part of the mix the pen adds, worked out once so that a pixel costs one
        // multiplication and one addition. It depends on the brightness, which is why a change of
        // brightness also rebuilds the tables.
        brush_lead_[k] = brightness * (1.0 - brush_keep_[k]);
    }
}

// pixel has to point at column i_begin already, while the tables are indexed from the dab's own
// left edge. With brightness 0 and a factor of 0.5, an old value of 201 becomes 100.5 and is
// stored as 100.
void kvn_bitmask_painter::paint_brush_row(std::uint8_t* pixel, std::int32_t j, std::int32_t i_begin,
                                          std::int32_t i_end) const {
    const std::size_t row = static_cast<std::size_t>(j) * static_cast<std::size_t>(falloff_pen_.size);
    const double* keep = brush_keep_.data() + row;
    const double* lead = brush_lead_.data() + row;
    for (std::int32_t i = i_begin; i < i_end; ++i, pixel += 4) {
        // Both ends lie in 0..255, so the mix does too; the cast truncates.
        const auto value = static_cast<std::uint8_t>(lead[i] + static_cast<double>(pixel[0]) * keep[i]);
        pixel[0] = value;
        pixel[1] = value;
        pixel[2] = value;
    }
}

// Works on the mask's pixels and texture without recording an undo state. With the Polygon tool,
// an empty mask, or a cursor off the mask or not finite, it changes nothing.
void kvn_bitmask_painter::paint_dab() {
    if (painter_is_off_mask(cursor_mask_) || tool_ == tool_polygon) return;
    if (!std::isfinite(cursor_mask_.first) || !std::isfinite(cursor_mask_.second)) return;
    std::vector<std::uint8_t>& pixels = mask_.pixels();
    if (pixels.empty()) return;
    const std::int64_t width = mask_.width();
    const std::int64_t height = mask_.height();
    const std::int32_t size = std::max(pen_.size, 1);
    // Has to run before the loop, since both the row painter and dab_value read the tables without
    // checking them.
    if (tool_ == tool_blur || tool_ == tool_brush) prepare_falloff();
    const double half = static_cast<double>(size) * 0.5;
    // Positions far outside the mask clamp first, so the corner fits an int.
    const double left = std::clamp(static_cast<double>(width) * cursor_mask_.first - half, -1.0e6, 1.0e6);
    const double bottom = std::clamp(static_cast<double>(height) * cursor_mask_.second - half, -1.0e6, 1.0e6);
    // The lower left corner of the square, possibly negative. On a mask 1920 wide, u = 0.5 and
    // size 150 give 960 - 75 = 885.
    const auto x0 = static_cast<std::int32_t>(std::trunc(left));
    const auto y0 = static_cast<std::int32_t>(std::trunc(bottom));
    // The part of the square inside the mask.
    const auto i_begin = static_cast<std::int32_t>(std::max<std::int64_t>(0, -static_cast<std::int64_t>(x0)));
    // With u = 0.01 on a mask 1920 wide and size 150, the left edge is 19.2 - 75 = -55.8, cut to
    // -55, so columns 55 to 149 of the dab land on mask columns 0 to 94. A square wholly outside
    // gives an end not above its begin, and the loops paint nothing.
    const auto i_end = static_cast<std::int32_t>(std::min<std::int64_t>(size, width - x0));
    const auto j_begin = static_cast<std::int32_t>(std::max<std::int64_t>(0, -static_cast<std::int64_t>(y0)));
    const auto j_end = static_cast<std::int32_t>(std::min<std::int64_t>(size, height - y0));
    for (std::int32_t j = j_begin; j < j_end; ++j) {
        const std::int64_t y = static_cast<std::int64_t>(y0) + j;
        // The first pixel of this row inside the mask, four bytes to a pixel. The offset is worked
        // out in 64 bits before the conversion, as x0 may be negative.
        std::uint8_t* pixel =
            pixels.data() + static_cast<std::size_t>((y * width + static_cast<std::int64_t>(x0) + i_begin) * 4);
        if (tool_ == tool_brush) {
            paint_brush_row(pixel, j, i_begin, i_end);
            continue;
        }
        for (std::int32_t i = i_begin; i < i_end; ++i, pixel += 4) {
            const std::uint8_t value = dab_value(i, j, x0 + i, static_cast<std::int32_t>(y), pixel[0]);
            // The same value goes into blue, green and red, so painted pixels are grey, and the
            // first byte alone can stand for the old value next time.
            pixel[0] = value;
            pixel[1] = value;
            pixel[2] = value;
        }
    }
    // The whole square is handed over, even where it hangs over the edge with a negative corner,
    // so upload_region has to do the clipping.
    mask_.upload_region({x0, y0, size, size});
}

std::int32_t kvn_bitmask_painter::blur_sample(std::int32_t x, std::int32_t y, std::int32_t box) const {
    const std::vector<std::uint8_t>& pixels = mask_.pixels();
    const std::int32_t width = mask_.width();
    const std::int32_t height = mask_.height();
    // Integer halving makes boxes 4 and 5 the same: both reach 2 pixels and average 5 x 5. At the
    // mask's corner (0, 0) that leaves 3 x 3 pixels, and the sum is divided by those 9, so the
    // edge is not darkened.
    const std::int32_t reach = std::max(box, 0) / 2;
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::int32_t dy = -reach; dy <= reach; ++dy) {
        const std::int32_t sy = y + dy;
        if (sy < 0 || sy >= height) continue;
        for (std::int32_t dx = -reach; dx <= reach; ++dx) {
            const std::int32_t sx = x + dx;
            if (sx < 0 || sx >= width) continue;
            sum +=
                pixels[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)) *
                       4u];
            ++count;
        }
    }
    // Reached when the whole box lies outside the mask; avoids dividing by zero.
    if (count == 0) return 0;
    return static_cast<std::int32_t>(std::floor(static_cast<float>(sum) / static_cast<float>(count) + 0.5f));
}

bool kvn_bitmask_painter::is_closing_polygon(double screen_width) const {
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (polygon_view_.empty() || !(screen_width > 0.0)) return false;
    const double dx = cursor_view_.first - polygon_view_.front().first;
    const double dy = cursor_view_.second - polygon_view_.front().second;
    // The limit is turned into view units: in a painter 800 pixels wide, 40 pixels are 0.05.
    return std::sqrt(dx * dx + dy * dy) < closing_distance_pixels / screen_width;
}

// Both lists are emptied together, since they describe the same corners in two coordinate systems.
void kvn_bitmask_painter::clear_polygon() {
    polygon_mask_.clear();
    polygon_view_.clear();
}

std::string kvn_bitmask_painter::shorten_comment(const std::string& utf8) {
    std::size_t end = std::min(utf8.size(), painter_comment_bytes - 1);
    // Back to the first byte of a character when the cut falls inside one.
    if (end < utf8.size()) {
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0u) == 0x80u) --end;
    }
    return utf8.substr(0, end);
}

// Every frame loads the tool's settings, lets the widgets edit them and stores them again, so the
// configuration is the lasting copy and a change made through pen() alone does not survive the
// next frame.
bool kvn_bitmask_painter::draw_tool_panel() {
    ImGui::PushItemWidth(100.0f * get_dpi_scale());
    const std::string shown = translate(tool_names()[static_cast<std::size_t>(tool_)].c_str()).utf8_string();
    if (ImGui::BeginCombo(painter_label("Pen", 3701).c_str(), shown.c_str())) {
        for (std::int32_t tool = 0; tool < tool_count; ++tool) {
            const std::string name = translate(tool_names()[static_cast<std::size_t>(tool)].c_str()).utf8_string();
            if (ImGui::Selectable(name.c_str(), tool == tool_)) tool_ = tool;
        }
        ImGui::EndCombo();
    }
    // Has to follow the combo box: had the settings been loaded before it, choosing another tool
    // would store the old tool's values in the new tool's section at the end of this frame.
    load_pen_settings();
    // The Polygon tool has no dab, so it gets no size.
    if (tool_ <= tool_crosshair_comment) {
        kvn_imgui_drag_int(painter_label("Pen size", 3702).c_str(), &pen_.size, 1.0f, 1, 400, "%d", 0);
    }
    if (tool_ == tool_blur) {
        kvn_imgui_drag_int(painter_label("Blur Box Size", 3703).c_str(), &pen_.blur_box, 2.0f, 4, 10, "%d", 0);
    } else {
        kvn_imgui_drag_int(painter_label("Brightness", 3704).c_str(), &pen_.brightness, 1.0f, 0, 255, "%d", 0);
    }
    if (tool_ == tool_blur || tool_ == tool_brush) {
        kvn_imgui_drag_int(painter_label("Pen weight", 3705).c_str(), &pen_.weight, 1.0f, 1, 100, "%d", 0);
        kvn_imgui_drag_int(painter_label("Sharpness", 3706).c_str(), &pen_.sharpness, 1.0f, 1, 100, "%d", 0);
    }
    if (tool_ == tool_crosshair_comment) {
        // Read anew each frame into a local buffer. While the field is being edited ImGui keeps
        // its own copy of the text, so the typing is not lost, and it reaches the configuration on
        // Enter.
        const std::string comment =
            shorten_comment(config_.get_string(painter_comment_section, painter_comment_key, painter_comment_default));
        std::array<char, painter_comment_bytes> buffer{};
        // Cannot overrun, as shorten_comment returns at most 63 bytes; the zeroed buffer supplies
        // the terminator.
        std::copy(comment.begin(), comment.end(), buffer.begin());
        if (ImGui::InputText("Comment", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
            config_.set_string(painter_comment_section, painter_comment_key, std::string(buffer.data()));
        }
    }
    store_pen_settings();
    if (ImGui::Button(painter_label("Import", 3707).c_str())) mask_.open_with_dialog(false);
    ImGui::SameLine();
    if (ImGui::Button(painter_label("Export", 3708).c_str())) mask_.save_as();
    if (ImGui::Button(painter_label("Reset", 3709).c_str())) mask_.reset();
    ImGui::PopItemWidth();
    return true;
}

// Lets GL draw onto the mask. The callback runs with the mask-sized viewport, 0..1 projection and
// identity modelview set, and has to leave the matrix stacks balanced. An empty mask returns
// before the callback is called.
void kvn_bitmask_painter::read_back(const std::function<void()>& draw) {
    std::vector<std::uint8_t>& pixels = mask_.pixels();
    if (pixels.empty()) return;
    const GLsizei width = mask_.width();
    const GLsizei height = mask_.height();
    const GLuint mask_texture = mask_.prepare_texture();
    // Together with the two matrix pushes this lets the caller's viewport, colour and enables come
    // back unchanged, though the matrix mode is left at modelview.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Makes mask coordinates usable as vertices directly, whatever the mask's size in pixels.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLuint picture = 0;
    {
        // The inner block destroys the framebuffer object before the texture attached to it is
        // deleted below.
        FramebufferObject framebuffer;
        framebuffer.bind();
        glGenTextures(1, &picture);
        glBindTexture(GL_TEXTURE_RECTANGLE, picture);
        // No alpha: every pixel read back gets a fourth byte of 255.
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, picture, 0, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        // Without blending the mask's pixels are copied into the picture as they are, not mixed
        // with the black clear colour.
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_TEXTURE_RECTANGLE);
        // The present mask goes in first. Since the read-back overwrites the whole buffer, leaving
        // this out would keep the new drawing and turn everything else black.
        draw_rectangle_texture_quad(mask_texture, width, height);
        glDisable(GL_TEXTURE_RECTANGLE);
        if (draw) draw();
        glFinish();
        glBindTexture(GL_TEXTURE_RECTANGLE, picture);
        // The rows have to arrive without gaps. At four bytes per pixel an alignment of 4 adds no
        // padding, and a row length of 0 means the picture's own width; a value left by other code
        // could write past the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        framebuffer.unbind();
    }
    glDeleteTextures(1, &picture);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    // The whole texture is refreshed, because the read-back replaced all the pixels and not just
    // those the callback touched.
    mask_.upload_all();
}

// Meant to run inside read_back, whose 0..1 projection matches the corners' mask coordinates. The
// triangles come as a flat list, three points to each.
void kvn_bitmask_painter::fill_polygon() {
    std::vector<kvn_point2f> contour;
    contour.reserve(polygon_mask_.size());
    for (const auto& [u, v] : polygon_mask_) contour.push_back({static_cast<float>(u), static_cast<float>(v)});
    std::vector<kvn_point2f> triangles;
    // A walk that gives up still leaves the triangles it cut; they are drawn.
    triangulate_polygon(contour, triangles);
    if (triangles.empty()) return;
    const float b = static_cast<float>(pen_.brightness) / 255.0f;
    glColor4f(b, b, b, 1.0f);
    glBegin(GL_TRIANGLES);
    for (const kvn_point2f& point : triangles) glVertex2f(point.x, point.y);
    glEnd();
}

void kvn_bitmask_painter::draw_comment() {
    const std::string comment =
        config_.get_string(painter_comment_section, painter_comment_key, painter_comment_default);
    const auto [layout_width, layout_height] = gltext_viewport_layout_size();
    // A zero extent would make glOrtho fail and leave the text in the wrong projection.
    if (!(layout_width > 0.0) || !(layout_height > 0.0)) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, layout_width, 0.0, layout_height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(layout_width * cursor_mask_.first, layout_height * cursor_mask_.second, 0.0);
    const float b = static_cast<float>(pen_.brightness) / 255.0f;
    glColor4f(b, b, b, 1.0f);
    gltext_draw(wxString::FromUTF8(comment), static_cast<int>(ui_font_size_normal()));
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Built at first use, when a GL context is current, and owned by the painter. A failed build is
// remembered, so the error is reported once rather than at each frame, and later calls return null
// at once.
kvn_glslproxy* kvn_bitmask_painter::coordinate_program() {
    if (coordinate_program_) return coordinate_program_.get();
    if (coordinate_program_failed_) return nullptr;
    auto program = std::make_unique<kvn_glslproxy>();
    if (!program->load("kvn_bitmask bitmask_shader_ui", "shaders/keystone_bitmask_coodinates.vert",
                       "shaders/keystone_bitmask_coodinates.frag")) {
        coordinate_program_failed_ = true;
        KVN_ERROR("The bitmask coordinate program could not be built: painting cannot find the mask under the pointer");
        return nullptr;
    }
    coordinate_program_ = std::move(program);
    return coordinate_program_.get();
}

// Run this before measure_cursor, which decodes the colours it leaves in the framebuffer.
bool kvn_bitmask_painter::draw_coordinate_pass() {
    kvn_keystone2element* element = mask_.element().get();
    kvn_glslproxy* program = coordinate_program();
    if (!program) return false;
    // The colours are the positions: blended over what lies under them
    // (the program's alpha is v's fine part) they would tell a point pulled
    // towards the mask's corner (0, 0) by a different amount on every row.
    const gl_capability_guard unblended(GL_BLEND, false);
    const glsl_program_scope bound(*program);
    // glUniform2i writes to the program in use, so it has to come after the scope has bound it.
    glUniform2i(program->get_uniform_location("bitmap_size", true), mask_.width(), mask_.height());
    element->draw_output();
    return true;
}

void kvn_bitmask_painter::draw_mask() {
    kvn_keystone2element* element = mask_.element().get();
    const GLuint texture = mask_.prepare_texture();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    // White leaves the texture's colours untinted.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // A field of the element and not GL state, so glPopAttrib does not bring back its former
    // value.
    element->fopacity = 1.0f;
    element->draw_output();
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glPopAttrib();
}

void kvn_bitmask_painter::measure_cursor(std::int32_t window_x, std::int32_t window_y) {
    // One pixel is enough, and the size test avoids setting the reader up again at each call. The
    // format has to stay GL_BGRA, the byte order decode_cursor_pixel expects.
    if (cursor_reader_.get_width() != 1 || cursor_reader_.get_height() != 1) cursor_reader_.resize(1, 1, GL_BGRA);
    const unsigned char* pixel = cursor_reader_.read(window_x, window_y);
    // When no pixel is available the last measured position stays in force.
    if (!pixel) return;
    cursor_mask_ = decode_cursor_pixel(pixel);
    // Comes after the decoding, as pixel points into the memory that this call releases.
    cursor_reader_.unmap();
}

void kvn_bitmask_painter::draw_pen_cursor(bool always, double aspect) const {
    // Off the Keystone tab the pointer is not painting: no circle on the
    // output.
    if (!mask_.editor().services().is_keystone_tab_active()) return;
    if (!always && tool_ == tool_polygon) return;
    const std::int32_t width = mask_.width();
    // The radius below is divided by the width, so an empty mask draws no circle.
    if (width <= 0) return;
    glPushMatrix();
    glTranslated(cursor_view_.first, cursor_view_.second, 0.0);
    // The radius is a share of the width, so y is stretched by the aspect. With size 150 on a mask
    // 1920 wide it is 75/1920, about 0.039; on a 1920 x 1080 output that is 75 pixels across, and
    // 0.039 * 16/9 of the height is 75 pixels too.
    glScaled(1.0, aspect, 1.0);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    // The handle draws its circle in the GL state layer's current colour:
    // set that layer's colour, not only GL's (a colour set around the
    // layer left it behind, and the circle came out in that stale colour,
    // transparent black on the output, leaving only the centre dot). GL's
    // colour is set too, since the layer skips a colour it believes set.
    glColor4f(pen_cursor_color.r, pen_cursor_color.g, pen_cursor_color.b, pen_cursor_color.a);
    set_color(pen_cursor_color);
    // The handle draws from client arrays, which the output pass leaves off.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    draw_point_handle(static_cast<float>(pen_.size) * 0.5f / static_cast<float>(width), std::max(4 * pen_.size, 128));
    glPopClientAttrib();
    if (depth) glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

void kvn_bitmask_painter::draw_polygon_outline(double screen_width) const {
    if (polygon_view_.empty()) return;
    std::vector<double> points;
    points.reserve((polygon_view_.size() + 1) * 2);
    for (const auto& [x, y] : polygon_view_) {
        points.push_back(x);
        points.push_back(y);
    }
    // The pointer serves as the last point, so a line follows it from the newest corner. Even a
    // single corner therefore gives a visible segment.
    points.push_back(cursor_view_.first);
    points.push_back(cursor_view_.second);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_LINE_STIPPLE);
    glDisable(GL_DEPTH_TEST);
    glColor4f(0.6f, 0.0f, 0.0f, 1.0f);
    // The pattern 0xF0F0 alternates four pixels drawn and four skipped; 0xFFFF skips none. The
    // choice uses the same test as the click, so the line shows what a click would do.
    glLineStipple(1, is_closing_polygon(screen_width) ? 0xFFFF : 0xF0F0);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_DOUBLE, 0, points.data());
    // The list holds two numbers per point: three corners and the pointer make 8 numbers and 4
    // vertices. GL reads them from the vector during this call, so it has to stay alive and
    // unchanged until then.
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(points.size() / 2));
    glPopClientAttrib();
    glPopAttrib();
}
