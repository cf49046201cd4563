// kvn_colormatrix_control: turns the pixels a keystone grabber reads back
// into the channel values it sends as DMX or Art-Net. Every colour channel
// passes through the brightness curve and its own colour curve (a curve
// value y is the gain 2 y: 0.5 leaves the channel as it is), and the damped
// value follows the result only as fast as the rise time ("Damp Up") and
// the fall time ("Damp Down", both in milliseconds) allow, so that lamps
// fade instead of flickering. Alpha passes unchanged.
//
// The damping buffer holds width x height x 4 values (0..1), red, green,
// blue and alpha per pixel; it starts at 0 after every resize, so a new
// grid fades in from black. A grid of more than 2^31 - 1 values is refused
// ("V026") and the buffer stays as it was.
//
// The curve gains are looked up per byte value and computed on first use;
// they are computed again after any change of a curve (a pivot moving, a
// changed curve, another curve type) and after a load.
//
// One page at a time is shown, chosen by the page combo: the rise time, the
// fall time, or one of the four curves. Stored as "ColorMatrixControl" with
// the integer attributes "damp_up" and "damp_down" and the curves inside
// "rgb_spline", "r_spline", "g_spline" and "b_spline"; a damp time that is
// not a whole number refuses the element ("V025") and changes nothing.
//
// Kind number 36. The Art-Net and DMX grabbers own one each. Needs a
// widget registry (the curves' pivots and the combo's rows are registered
// widgets). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgets/kvn_widget.h"

class kvn_colormatrix_control : public kvn_widget {
public:
    static constexpr int kind = 36;
    // The pages in the order of the page list.
    enum page_number : std::int32_t {
        page_damp_up = 0,
        page_damp_down = 1,
        page_brightness = 2,
        page_red = 3,
        page_green = 4,
        page_blue = 5
    };
    static constexpr int damp_time_maximum = 50000;
    static constexpr int damp_time_default = 1000;

    kvn_colormatrix_control();
    ~kvn_colormatrix_control() override;
    kvn_colormatrix_control(const kvn_colormatrix_control&) = delete;
    kvn_colormatrix_control& operator=(const kvn_colormatrix_control&) = delete;

    // Width in the low half, height in the high half, as resize_buffer takes
    // them.
    static constexpr std::uint64_t grid_size(std::uint32_t width, std::uint32_t height) {
        return (static_cast<std::uint64_t>(height) << 32U) | width;
    }
    // A new buffer of zeros for the grid (none when a side is 0) and the
    // engine time as the time of the last step. A grid of more values than
    // a signed 32-bit count, or one that cannot be allocated, is reported
    // and refused: false, and nothing changes.
    bool resize_buffer(std::uint64_t size);
    std::uint32_t buffer_width() const { return width; }
    std::uint32_t buffer_height() const { return height; }
    std::size_t value_count() const { return damped.size(); }
    std::span<const double> damped_values() const { return damped; }
    // One damping step towards the pixels (value_count() bytes, RGBA per
    // pixel) over the engine time since the last step or resize; fewer
    // bytes throw std::invalid_argument.
    void apply_damping(std::span<const std::uint8_t> pixels);
    // Each damped value v as the byte min(255, truncate(v x 256)) into out
    // (value_count() bytes; fewer throw std::invalid_argument).
    void buffer_to_bytes(std::span<std::uint8_t> out) const;
    // The ImGui editor: the page combo, then the chosen page.
    void draw_curve_editor(const wxString& label);
    void clear_lookup_tables();

    kvn_combo& page_combo() { return pages; }
    kvn_splinecontrol& master_curve() { return master; }
    kvn_splinecontrol& red_curve() { return red; }
    kvn_splinecontrol& green_curve() { return green; }
    kvn_splinecontrol& blue_curve() { return blue; }
    kvn_intcontrol& damp_up_control() { return damp_up; }
    kvn_intcontrol& damp_down_control() { return damp_down; }
    // The curve of a curve page; null for the other pages.
    kvn_splinecontrol* page_curve(std::int32_t page);

    int get_type_id() const override { return kind; }
    void set_x2(float x) override;
    void set_y2(float y) override;
    // Ignores every event.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    void receive_notification(const t_widget_notification& notification) override;
    // Appends "ColorMatrixControl" to parent.
    void store_xml(TiXmlNode* parent) override;
    // element is the "ColorMatrixControl" element itself.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

private:
    using gain_table = std::array<double, 256>;

    // The process-wide page texts, filled by the first control.
    static const kvn_combo::choice_list& page_list();
    void compute_gains(std::uint8_t byte);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<double> damped;
    std::int32_t last_update_time = 0;
    gain_table master_gain{};
    gain_table red_gain{};
    gain_table green_gain{};
    gain_table blue_gain{};
    kvn_combo pages;
    kvn_splinecontrol master;
    kvn_splinecontrol red;
    kvn_splinecontrol green;
    kvn_splinecontrol blue;
    kvn_intcontrol damp_up;
    kvn_intcontrol damp_down;
};
