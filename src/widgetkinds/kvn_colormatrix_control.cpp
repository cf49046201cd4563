/*
 * Corrects the brightness and colour of a grid of four-byte pixels and smooths the result over
 * time. resize_buffer sets up the grid, apply_damping moves each stored value towards its
 * corrected target, and buffer_to_bytes turns the stored values back into bytes. The correction
 * comes from four curves, sampled per byte value into gain tables that are filled on demand;
 * whatever alters a curve has to clear those tables, or old gains stay in use. The widget part
 * shows one page at a time, a damp time or a curve, chosen in the combo.
 */
#include "widgetkinds/kvn_colormatrix_control.h"

#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

const kvn_color colormatrix_parts{0.45f, 0.45f, 0.45f, 1.0f};
constexpr int colormatrix_damp_step = 100;
constexpr std::int32_t colormatrix_visible_pages = 3;
constexpr float colormatrix_combo_gap = 0.1f;
constexpr float colormatrix_intcontrol_inset = 2.0f;
// A byte value g stands for the level g / 256.
constexpr double colormatrix_byte_level = 0.00390625;
// The grid may hold at most this many values, four to a pixel, so resize_buffer compares the pixel
// count with a quarter of it.
constexpr std::int64_t colormatrix_value_limit = std::numeric_limits<std::int32_t>::max();

constexpr const char* colormatrix_element = "ColorMatrixControl";
constexpr const char* colormatrix_damp_up = "damp_up";
constexpr const char* colormatrix_damp_down = "damp_down";
constexpr std::array<const char*, 4> colormatrix_curve_elements{"rgb_spline", "r_spline", "g_spline", "b_spline"};

std::int32_t colormatrix_now() { return static_cast<std::int32_t>(kvn_shell::engine_time_ms()); }

// Height 0.5 is the neutral curve: compute_gains doubles it to a gain of 1, which leaves a colour
// unchanged.
const kvn_splinecontrol::point_list& colormatrix_flat_curve() {
    static const kvn_splinecontrol::point_list points{{0.0, 0.5}, {0.5, 0.5}, {0.95, 0.5}};
    return points;
}

// A damp time attribute: missing reads as 0, a whole decimal number as
// itself (beyond the int range as the nearest int); anything else is no
// damp time (false).
bool colormatrix_damp_time(const TiXmlElement& element, const char* name, int& value) {
    const char* text = element.Attribute(name);
    if (!text) {
        value = 0;
        return true;
    }
    const std::string digits(text);
    std::int64_t read = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
    // Trailing characters are refused before the range is looked at, so "12ms" is no damp time,
    // while a number too long even for 64 bits still reaches the limit below.
    if (digits.empty() || end != digits.data() + digits.size()) return false;
    if (error == std::errc::result_out_of_range) {
        value = digits.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        return true;
    }
    if (error != std::errc()) return false;
    // Fits 64 bits but perhaps not an int: 3000000000 becomes 2147483647.
    value = static_cast<int>(
        std::clamp<std::int64_t>(read, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

// Moves the damped value b towards the target t by at most rise upwards
// and fall downwards.
double colormatrix_damped(double b, double t, double rise, double fall) {
    // With b at 0, t at 0.5 and a rise of 0.2, successive calls give 0.2, 0.4 and then 0.5,
    // without overshoot. The limits 0.0 here and 1.0 in the next line matter only for negative
    // steps, when the clock reading went back; they keep b within 0..1.
    if (t > b) b = b + rise > t ? t : std::max(0.0, b + rise);
    if (t < b) b = b - fall > 1.0 ? 1.0 : std::max(t, b - fall);
    return b;
}

}  // namespace

kvn_colormatrix_control::kvn_colormatrix_control()
    : master(colormatrix_flat_curve()),
      red(colormatrix_flat_curve()),
      green(colormatrix_flat_curve()),
      blue(colormatrix_flat_curve()) {
    for (kvn_intcontrol* control : {&damp_up, &damp_down}) {
        control->set_range(0, damp_time_maximum, colormatrix_damp_step);
        control->set_value(damp_time_default);
    }
    pages.set_choices(page_list());
    pages.set_visible_rows(colormatrix_visible_pages);
    // The curves were made flat at 0.5 (Catmull, hold) by their constructor.
    for (kvn_splinecontrol* curve : {&master, &red, &green, &blue}) curve->set_target(self(), 0);
    // Zero marks a gain as not yet computed, so the tables have to start out cleared.
    clear_lookup_tables();
}

kvn_colormatrix_control::~kvn_colormatrix_control() = default;

const kvn_combo::choice_list& kvn_colormatrix_control::page_list() {
    // Built once, at the first call, and shared by all controls, so the texts keep the language of
    // that moment. The order of the rows has to match the page numbers that draw and page_curve
    // compare with the selection.
    static const kvn_combo::choice_list list = [] {
        auto texts = std::make_shared<wxArrayString>();
        for (const char* text : {"Damp Up", "Damp Down", "Brightness", "Red Curve", "Green Curve", "Blue Curve"})
            texts->Add(translate(text));
        return texts;
    }();
    return list;
}

kvn_splinecontrol* kvn_colormatrix_control::page_curve(std::int32_t page) {
    switch (page) {
        case page_brightness: return &master;
        case page_red: return &red;
        case page_green: return &green;
        case page_blue: return &blue;
        // The damp pages have no curve; callers test for null.
        default: return nullptr;
    }
}

// ---- the damping buffer ---------------------------------------------------------

bool kvn_colormatrix_control::resize_buffer(std::uint64_t size) {
    // The low 32 bits hold the width and the high 32 bits the height. For 1920 x 1080 that makes
    // 2073600 pixels and a buffer of 8294400 values.
    const auto new_width = static_cast<std::uint32_t>(size & 0xFFFFFFFFU);
    const auto new_height = static_cast<std::uint32_t>(size >> 32U);
    const std::uint64_t pixels = static_cast<std::uint64_t>(new_width) * new_height;
    if (pixels > static_cast<std::uint64_t>(colormatrix_value_limit / 4)) {
        KVN_ERROR("V026: Colour matrix grid too large: " + std::to_string(new_width) + " x " +
                  std::to_string(new_height) + " pixels; the damping keeps its grid of " + std::to_string(width) +
                  " x " + std::to_string(height));
        return false;
    }
    std::vector<double> fresh;
    try {
        // Filled in a separate vector, so that a failed allocation leaves the present buffer,
        // width and height usable.
        fresh.assign(static_cast<std::size_t>(pixels) * 4U, 0.0);
    } catch (const std::bad_alloc&) {
        KVN_ERROR("V026: Not enough memory for a colour matrix grid of " + std::to_string(new_width) + " x " +
                  std::to_string(new_height) + " pixels; the damping keeps its grid of " + std::to_string(width) +
                  " x " + std::to_string(height));
        return false;
    }
    damped = std::move(fresh);
    width = new_width;
    height = new_height;
    // Damping starts from zero now; time that passed before the resize must not count as one large
    // first step.
    last_update_time = colormatrix_now();
    return true;
}

void kvn_colormatrix_control::clear_lookup_tables() {
    for (gain_table* table : {&master_gain, &red_gain, &green_gain, &blue_gain}) table->fill(0.0);
}

void kvn_colormatrix_control::compute_gains(std::uint8_t byte) {
    // Byte 128 is level 0.5. A curve height of 0.75 there gives a gain of 1.5, and the height 1
    // gives 2.
    const double level = byte * colormatrix_byte_level;
    master_gain[byte] = 2.0 * master.evaluate(level).second;
    red_gain[byte] = 2.0 * red.evaluate(level).second;
    green_gain[byte] = 2.0 * green.evaluate(level).second;
    blue_gain[byte] = 2.0 * blue.evaluate(level).second;
}

void kvn_colormatrix_control::apply_damping(std::span<const std::uint8_t> pixels) {
    const std::int32_t now = colormatrix_now();
    // Subtracted in 64 bits, because the difference of two 32-bit times can exceed 32 bits.
    const auto elapsed = static_cast<double>(static_cast<std::int64_t>(now) - last_update_time);
    last_update_time = now;
    // The steps are fractions of the full range: 20 ms with a damp time of 99 allow 0.2. Adding 1
    // keeps a damp time of 0 from dividing by zero; one elapsed millisecond then covers the whole
    // range.
    const double rise = elapsed / (damp_up.get_int_value() + 1);
    const double fall = elapsed / (damp_down.get_int_value() + 1);
    // The time has already been noted, so calls without a grid do not pile up elapsed time.
    if (damped.empty()) return;
    if (pixels.size() < damped.size())
        throw std::invalid_argument("kvn_colormatrix_control::apply_damping: " + std::to_string(pixels.size()) +
                                    " bytes for " + std::to_string(damped.size()) + " values");
    for (std::size_t i = 0; i < damped.size(); ++i) {
        const std::uint8_t g = pixels[i];
        double v = g * colormatrix_byte_level;
        // All four tables are filled together, so the master entry speaks for the other three. A
        // master gain that really is 0 is simply computed again, with the same result.
        if (std::fabs(master_gain[g]) < DBL_EPSILON) compute_gains(g);
        // Values 0, 1 and 2 of a pixel take the master gain times their own curve's gain. The
        // fourth gets no gain but is damped like the others.
        switch (i % 4) {
            case 0: v *= master_gain[g] * red_gain[g]; break;
            case 1: v *= master_gain[g] * green_gain[g]; break;
            case 2: v *= master_gain[g] * blue_gain[g]; break;
            default: break;
        }
        // Gains can exceed 1, so the target is limited to 0..1 before damping: level 0.75 with a
        // gain of 2 would be 1.5 and becomes 1.
        const double target = v > 1.0 ? 1.0 : std::max(0.0, v);
        damped[i] = colormatrix_damped(damped[i], target, rise, fall);
    }
}

void kvn_colormatrix_control::buffer_to_bytes(std::span<std::uint8_t> out) const {
    if (out.size() < damped.size())
        throw std::invalid_argument("kvn_colormatrix_control::buffer_to_bytes: " + std::to_string(out.size()) +
                                    " bytes for " + std::to_string(damped.size()) + " values");
    // This reverses the scale of apply_damping: 200 / 256 is 0.78125 and comes back as 200. A full
    // 1.0 would give 256, which does not fit a byte, hence the limit of 255.
    for (std::size_t i = 0; i < damped.size(); ++i)
        out[i] = static_cast<std::uint8_t>(std::min(255.0, std::trunc(damped[i] * 256.0)));
}

// ---- widget operations --------------------------------------------------------------

void kvn_colormatrix_control::set_x2(float x) {
    kvn_widget::set_x2(x);
    // Two equal columns with the gap between them: a width of 20.1 gives 10 to the combo and the
    // curves, and 8 to the damp controls after their inset.
    const float half = (x - colormatrix_combo_gap) * 0.5f;
    pages.set_x2(half);
    for (kvn_splinecontrol* curve : {&master, &red, &green, &blue}) curve->set_x2(half);
    damp_up.set_x2(half - colormatrix_intcontrol_inset);
    damp_down.set_x2(half - colormatrix_intcontrol_inset);
}

void kvn_colormatrix_control::set_y2(float y) {
    kvn_widget::set_y2(y);
    // Only the curves follow the height; the combo and the damp controls keep theirs.
    for (kvn_splinecontrol* curve : {&master, &red, &green, &blue}) curve->set_y2(y);
}

void kvn_colormatrix_control::handle_mouseevent(const t_widget_mouse_event& /*event*/) {}

void kvn_colormatrix_control::receive_notification(const t_widget_notification& notification) {
    // The curves report with id 0, as set in the constructor, and need no telling apart because
    // one change clears all tables.
    if (static_cast<int>(notification.id) != 0) return;
    const int received = static_cast<int>(notification.kind);
    // A pivot moving, a changed curve and another curve type all change the
    // gains.
    if (received == static_cast<int>(kvn_splinecontrol::kind_handle_moving) ||
        received == static_cast<int>(kvn_splinecontrol::kind_changed) ||
        received == static_cast<int>(kvn_splinecontrol::kind_type_chosen))
        clear_lookup_tables();
}

void kvn_colormatrix_control::draw() {
    const gl_matrix_scope scope;
    const gl_depth_offset_scope base(gl_depth_offset_scope::layer_step);
    set_color(colormatrix_parts);
    kvn_widget::draw();
    const gl_depth_offset_scope members(gl_depth_offset_scope::layer_step);
    // Set again before each part, since the drawing before it may have left another colour.
    set_color(colormatrix_parts);
    pages.draw();
    translate_matrix(pages.get_width() + colormatrix_combo_gap, 0.0f, 0.0f);
    const std::int32_t page = pages.get_selection();
    set_color(colormatrix_parts);
    if (page == page_damp_up) {
        damp_up.draw();
    } else if (page == page_damp_down) {
        damp_down.draw();
    } else if (kvn_splinecontrol* curve = page_curve(page)) {
        const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
        // Lines up the tops: a curve 5 units high moves down by 4, so that its box ends at 1
        // instead of 5.
        translate_matrix(0.0f, 1.0f - curve->get_height(), 0.0f);
        curve->draw();
    }
}

void kvn_colormatrix_control::draw_curve_editor(const wxString& label) {
    // A negative width is measured from the right edge, so the items fill the line. The pop at the
    // end has to balance this, so no path may return in between.
    ImGui::PushItemWidth(-1.0f);
    pages.draw_imgui(label);
    const std::int32_t page = pages.get_selection();
    if (page == page_damp_up) {
        damp_up.draw_imgui();
    } else if (page == page_damp_down) {
        damp_down.draw_imgui();
    } else if (kvn_splinecontrol* curve = page_curve(page)) {
        curve->draw_imgui(label, {0.0f, 0.0f}, true, {}, nullptr);
    }
    ImGui::PopItemWidth();
}

// ---- XML ------------------------------------------------------------------------------

void kvn_colormatrix_control::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement control(colormatrix_element);
    control.SetAttribute(colormatrix_damp_up, damp_up.get_int_value());
    control.SetAttribute(colormatrix_damp_down, damp_down.get_int_value());
    const std::array<kvn_splinecontrol*, 4> curves{&master, &red, &green, &blue};
    for (std::size_t index = 0; index < curves.size(); ++index) {
        // Each curve writes itself into a holder of its own; the holder's name is what tells the
        // four apart on loading, so names and curves must keep the same order here and in
        // load_xml.
        TiXmlElement holder(colormatrix_curve_elements[index]);
        curves[index]->store_xml(&holder);
        control.InsertEndChild(holder);
    }
    parent->InsertEndChild(control);
}

void kvn_colormatrix_control::load_xml(const TiXmlElement* element, std::int32_t load_mode) {
    if (!element) return;
    int rise = 0;
    int fall = 0;
    for (const auto& [name, value] : {std::pair{colormatrix_damp_up, &rise}, std::pair{colormatrix_damp_down, &fall}}) {
        // Both times are read before either is set, so an error in the second does not leave the
        // first one changed. A missing attribute counts as 0 and never gets to the message, which
        // therefore has a text to quote.
        if (colormatrix_damp_time(*element, name, *value)) continue;
        KVN_ERROR(std::string("V025: Cannot load colour matrix: ") + name +
                  " is not a whole number of milliseconds (\"" + element->Attribute(name) +
                  "\"); the colour matrix is left as it was");
        return;
    }
    damp_up.set_value(rise);
    damp_down.set_value(fall);
    const std::array<kvn_splinecontrol*, 4> curves{&master, &red, &green, &blue};
    for (std::size_t index = 0; index < curves.size(); ++index) {
        // A curve without a holder element keeps its present shape.
        if (const TiXmlElement* holder = element->FirstChildElement(colormatrix_curve_elements[index]))
            curves[index]->load_xml(holder, load_mode);
    }
    // The gains computed before belong to the curves as they were.
    clear_lookup_tables();
}
