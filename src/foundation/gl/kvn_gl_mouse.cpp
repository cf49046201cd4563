/*
 * Reads the pointer at most once per frame, keeps it in the GL shadow in canvas pixels, and
 * derives the other forms from that pair. All queries of one frame thus start from the same
 * position.
 */
#include "foundation/gl/kvn_gl_mouse.h"

#include <algorithm>
#include <stdexcept>

#include <wx/gdicmn.h>
#include <wx/window.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

wxWindow& registered_main_canvas() {
    wxWindow* canvas = kvn_shell::main_canvas();
    if (!canvas) throw std::logic_error("get_mouse_position: no main canvas registered");
    return *canvas;
}

}  // namespace

std::pair<int, int> get_mouse_position() {
    kvn_gl_shadow& shadow = gl_shadow();
    const int frame = kvn_shell::frame_counter();
    // While the frame counter has not passed the stored frame, the stored pair is returned, so a
    // pointer move shows at the next frame.
    if (shadow.mouse_frame < frame) {
        const wxPoint client = registered_main_canvas().ScreenToClient(wxGetMousePosition());
        const float scale = get_content_scale();
        // The cast cuts toward zero: 101 at a scale of 1.5 is 151.5 and becomes 151.
        shadow.mouse_x = static_cast<int>(static_cast<float>(client.x) * scale);
        shadow.mouse_y = static_cast<int>(static_cast<float>(client.y) * scale);
        shadow.mouse_frame = frame;
    }
    return {shadow.mouse_x, shadow.mouse_y};
}

std::pair<int, int> get_mouse_position_gl() {
    const auto [x, y] = get_mouse_position();
    return {x, kvn_shell::canvas_height() - y};
}

std::pair<int, int> get_mouse_position_clamped() {
    const auto [x, y] = get_mouse_position();
    const int width = kvn_shell::canvas_width();
    const int height = kvn_shell::canvas_height();
    // The max with 0 keeps the upper bound from falling below the lower one, which std::clamp
    // requires. y is clamped before it is flipped: at height 600, y = -20 gives 600 and y = 650
    // gives 0.
    return {std::clamp(x, 0, std::max(width, 0)), height - std::clamp(y, 0, std::max(height, 0))};
}

std::pair<double, double> get_mouse_position_clamped_double() {
    const auto [x, y] = get_mouse_position_clamped();
    return {x, y};
}

// Builds on the unclamped position, so a pointer outside the canvas gives values outside it too.
std::pair<double, double> get_mouse_position_layout() {
    const auto [x, y] = get_mouse_position_gl();
    const double factor = layout_units_per_pixel();
    return {x * factor, y * factor};
}
