/*
 * Keeps a four-pivot element rectangular, reads the marked part of the mapped output back and
 * shows the converted pixels on the element. Corner pivots 0 and 3 hold the rectangle; the other
 * two are derived from them after each change. In each frame grab_frame starts a grab, copies out
 * the pixels of the last one, passes them through the colour matrix and uploads them as a preview.
 * The grab size is independent of the rectangle, and a side of 0 switches the readback off.
 */
#include "keystone/grabbers/kvn_keystone2grabber.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone_content_sources.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "widgetkinds/kvn_colormatrix_control.h"

namespace {

// Lift along z between the layers that draw() stacks on each other.
constexpr float grabber_draw_step = 0.0001f;
constexpr float grabber_handles_lift = 0.05f;
constexpr float grabber_grey = 0.55f;
constexpr float grabber_opacity = 0.8f;
constexpr int grabber_preview_usage = 1;
constexpr std::int32_t grabber_pivots_per_side = 2;
constexpr std::int32_t grabber_precision = 3;

// Gives null for an index past the grid, so callers need one test for a short grid and a missing
// pivot.
kvn_keystone2pivot* grabber_corner(const std::vector<kvn_wptr<kvn_keystone2pivot>>& pivots, std::size_t index) {
    return index < pivots.size() ? pivots[index].target() : nullptr;
}

// ImGui hides what follows "##" but hashes it into the widget's ID, so equal visible texts stay
// distinct.
std::string grabber_label(const char* text, int id) {
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

}  // namespace

kvn_keystone2grabber::kvn_keystone2grabber(kvn_keystone_editor_link& editor, std::int32_t type)
    : kvn_keystone2element(editor, rect4{-0.05f, -0.05f, 0.05f, 0.05f}, rect4{0.0f, 0.0f, 1.0f, 1.0f},
                           grabber_pivots_per_side, grabber_precision, type) {
    fopacity = grabber_opacity;
    framebuffer_grabber.set_four_bytes(true);
}

kvn_keystone2grabber::~kvn_keystone2grabber() { release_preview_texture(); }

void kvn_keystone2grabber::release_preview_texture() {
    // The pool deleted its textures when it went.
    if (grab_preview_texture != 0 && registered_texture_pool() != nullptr) release_pooled_texture(grab_preview_texture);
    // Clearing the size along with the texture makes the next upload_preview acquire a new one.
    grab_preview_texture = 0;
    preview_size_ = {0, 0};
}

// ---- the rectangle -------------------------------------------------------------------------

std::array<double, 4> kvn_keystone2grabber::get_grab_rect() const {
    const kvn_keystone2pivot* lower_left = grabber_corner(pivots, lower_left_pivot);
    const kvn_keystone2pivot* upper_right = grabber_corner(pivots, upper_right_pivot);
    if (!lower_left || !upper_right) return {0.0, 0.0, 0.0, 0.0};
    // Pivot positions are relative to the element: with x = 0.1 and pivot 0 at 0.2, the left edge
    // is 0.3.
    return {static_cast<double>(x) + lower_left->get_x(), static_cast<double>(y) + lower_left->get_y(),
            static_cast<double>(x) + upper_right->get_x(), static_cast<double>(y) + upper_right->get_y()};
}

void kvn_keystone2grabber::keep_rectangular() {
    kvn_keystone2pivot* lower_left = grabber_corner(pivots, lower_left_pivot);
    kvn_keystone2pivot* upper_right = grabber_corner(pivots, upper_right_pivot);
    kvn_keystone2pivot* upper_left = grabber_corner(pivots, 1);
    kvn_keystone2pivot* lower_right = grabber_corner(pivots, 2);
    if (!lower_left || !upper_right || !upper_left || !lower_right) return;
    // With corners (0.1, 0.2) and (0.5, 0.6), pivot 1 goes to (0.1, 0.6) and pivot 2 to (0.5,
    // 0.2).
    upper_left->set_position_xy(lower_left->get_x(), upper_right->get_y());
    lower_right->set_position_xy(upper_right->get_x(), lower_left->get_y());
}

void kvn_keystone2grabber::set_grab_rect(double x1, double y1, double x2, double y2) {
    kvn_keystone2pivot* lower_left = grabber_corner(pivots, lower_left_pivot);
    kvn_keystone2pivot* upper_right = grabber_corner(pivots, upper_right_pivot);
    if (!lower_left || !upper_right) return;
    // get_grab_rect adds the element offset to the corners, so it must be 0 for the rectangle to
    // read back as the values given here.
    set_position_xy(0.0f, 0.0f);
    lower_left->set_position_xy(static_cast<float>(x1), static_cast<float>(y1));
    upper_right->set_position_xy(static_cast<float>(x2), static_cast<float>(y2));
    keep_rectangular();
    mark_mesh_dirty();
}

void kvn_keystone2grabber::receive_notification(const t_widget_notification& notification) {
    if (static_cast<std::int32_t>(notification.kind) == static_cast<std::int32_t>(kvn_pivot::kind_moved)) {
        // With another pivot count the move is dropped completely; the base class does not see it
        // either.
        if (pivots.size() != 4) return;
        // Runs before the base class handles the move, so that it finds all four corners in place.
        // A move of pivot 1 or 2 alone is undone here.
        keep_rectangular();
    }
    kvn_keystone2element::receive_notification(notification);
}

// ---- the readback ----------------------------------------------------------------------------

void kvn_keystone2grabber::grab_mapped_output() {
    kvn_keystone_content_sources* sources = editor_link().content_sources();
    if (!sources) return;
    const gl_capability_guard textured(GL_TEXTURE_2D, true);
    // grab_pixels reads from whatever texture is bound, so the binding must come first.
    glBindTexture(GL_TEXTURE_2D, sources->mapped_output_texture());
    grab_pixels();
}

void kvn_keystone2grabber::grab_pixels() {
    if (framebuffer_grabber.get_width() == 0 || framebuffer_grabber.get_height() == 0) return;
    const std::array<double, 4> rect = get_grab_rect();
    framebuffer_grabber.grab(rect[0], rect[1], rect[2], rect[3]);
}

void kvn_keystone2grabber::get_grabbed_pixels(std::vector<std::uint8_t>& pixels) const {
    const std::size_t needed = static_cast<std::size_t>(framebuffer_grabber.get_width()) *
                               static_cast<std::size_t>(framebuffer_grabber.get_height()) * 4;
    // Only ever grows the buffer: a larger one keeps its size, and the bytes past the image are
    // not part of the grab.
    if (pixels.size() < needed) pixels.resize(needed);
    framebuffer_grabber.copy_to(pixels.data());
}

std::pair<int, int> kvn_keystone2grabber::get_grab_size() const {
    return {framebuffer_grabber.get_width(), framebuffer_grabber.get_height()};
}

void kvn_keystone2grabber::set_grab_size(int width, int height) {
    framebuffer_grabber.set_size(std::max(0, width), std::max(0, height));
}

void kvn_keystone2grabber::set_grab_size_with_matrix(kvn_colormatrix_control& colour_matrix, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // The matrix goes first because it can refuse; returning here leaves both it and the grabber
    // at the old size.
    if (!colour_matrix.resize_buffer(
            kvn_colormatrix_control::grid_size(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))))
        return;
    // The qualified call is needed: a kind's set_grab_size override calls this method, so a
    // virtual call would recurse without end.
    kvn_keystone2grabber::set_grab_size(width, height);
}

std::vector<std::uint8_t> kvn_keystone2grabber::grab_frame(kvn_colormatrix_control& colour_matrix) {
    grab_mapped_output();
    const auto [width, height] = get_grab_size();
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (n == 0) return {};
    // Zero-filled because nothing is copied while no grab is waiting, as in the first frame; the
    // result is then built from black. A 16 x 16 grab needs 1024 bytes.
    std::vector<std::uint8_t> buffer(n, 0);
    get_grabbed_pixels(buffer);
    // Damping takes the raw bytes in, then buffer_to_bytes overwrites the same buffer with the
    // converted ones.
    colour_matrix.apply_damping(std::span<const std::uint8_t>(buffer.data(), buffer.size()));
    colour_matrix.buffer_to_bytes(std::span<std::uint8_t>(buffer.data(), buffer.size()));
    // The preview texture comes from the pool; without one the pixels are still returned for
    // output.
    if (registered_texture_pool() != nullptr) upload_preview(buffer);
    return buffer;
}

void kvn_keystone2grabber::upload_preview(const std::vector<std::uint8_t>& pixels) {
    const auto [width, height] = get_grab_size();
    if (width == 0 || height == 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return;
    // The texture is exchanged only when the grab size changes; other frames overwrite its
    // contents in place.
    if (preview_size_ != std::pair<int, int>{width, height}) {
        release_preview_texture();
        GLint bound = 0;
        // The caller's texture binding is saved and put back around the exchange, and again around
        // the upload below.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        grab_preview_texture =
            acquire_pooled_texture(width, height, grabber_preview_usage, pooled_texture_uncompressed, GL_RGBA8);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        preview_size_ = {width, height};
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, grab_preview_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows are width x 4 bytes, so they meet this alignment at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// ---- element operations ----------------------------------------------------------------------

void kvn_keystone2grabber::draw_output() {
    // Emits no geometry; it only rebuilds the mesh that a changed rectangle marked as dirty.
    if (mesh_dirty) rebuild_mesh_buffers();
}

kvn_wptr<kvn_keystone2element> kvn_keystone2grabber::duplicate() {
    throw std::runtime_error("M011: Cannot duplicate this type of keystone2 element");
}

float kvn_keystone2grabber::panel_item_width() { return get_dpi_scale() * 80.0f; }

void kvn_keystone2grabber::draw_geometry_panel() {
    ImGui::TextUnformatted(translate("Grabber Base").utf8_string().c_str());
    const auto [render_width, render_height] = editor_link().render_size();
    // The render size divides the edited values below, so a zero side must stop here.
    if (render_width <= 0 || render_height <= 0) return;
    const std::array<double, 4> rect = get_grab_rect();
    // Rounded rather than cut, so that an edge computed as 479.9999 shows as 480.
    int left_right[2] = {static_cast<int>(std::lround(render_width * rect[0])),
                         static_cast<int>(std::lround(render_width * rect[2]))};
    int bottom_top[2] = {static_cast<int>(std::lround(render_height * rect[1])),
                         static_cast<int>(std::lround(render_height * rect[3]))};
    ImGui::PushItemWidth(panel_item_width());
    bool changed = ImGui::DragInt2(grabber_label("Left/Right", 1801).c_str(), left_right, 1.0f, 0, render_width, "%d");
    // The non-short-circuit |= keeps this field drawn in the frame in which the first one changes.
    changed |= ImGui::DragInt2(grabber_label("Bottom/Top", 1802).c_str(), bottom_top, 1.0f, 0, render_height, "%d");
    ImGui::PopItemWidth();
    if (!changed) return;
    // Keeps the rectangle at least one pixel wide and high, moving the right or top edge: left 500
    // with right 400 becomes 500 to 501.
    left_right[1] = std::max(left_right[1], left_right[0] + 1);
    bottom_top[1] = std::max(bottom_top[1], bottom_top[0] + 1);
    // Back from pixels to fractions: 480 of 1920 becomes 0.25.
    set_grab_rect(static_cast<double>(left_right[0]) / render_width, static_cast<double>(bottom_top[0]) / render_height,
                  static_cast<double>(left_right[1]) / render_width,
                  static_cast<double>(bottom_top[1]) / render_height);
}

void kvn_keystone2grabber::draw() {
    const kvn_color grey{grabber_grey, grabber_grey, grabber_grey, 1.0f};
    matrix_mode_modelview();
    push_matrix();
    // Fully transparent, since this pass is wanted for the screen rectangle it records; the
    // visible layers follow.
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 0.0f});
    draw_transformed(false);  // also records the screen rectangle the mouse reaches
    translate_matrix(0.0f, 0.0f, grabber_draw_step);
    {
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        const gl_capability_guard normals(GL_AUTO_NORMAL, true);
        const gl_capability_guard texture_map(GL_MAP2_TEXTURE_COORD_2, true);
        setup_evaluators(true, false);
        translate_matrix(0.0f, 0.0f, grabber_draw_step);
        const gl_capability_guard colour_map(GL_MAP2_COLOR_4, true);
        // A kind without a texture to show gets no fill, only the outline and handles.
        if (bind_grab_texture()) {
            const gl_capability_guard textured(GL_TEXTURE_2D, true);
            draw_grid_fill();
        }
    }
    translate_matrix(0.0f, 0.0f, grabber_draw_step);
    set_color(grey);
    draw_outline();
    if (construction_mode == kvn_keystone_edit_mode::pivot) {
        // Pivots 1 and 2 follow the two corners: only these are handles.
        translate_matrix(0.0f, 0.0f, grabber_handles_lift);
        for (const std::size_t index : {lower_left_pivot, upper_right_pivot}) {
            if (kvn_keystone2pivot* pivot = grabber_corner(pivots, index)) pivot->draw();
        }
        // Takes back the handles' lift, so the layers that follow have the same depth in every
        // edit mode.
        translate_matrix(0.0f, 0.0f, -grabber_handles_lift);
    }
    translate_matrix(0.0f, 0.0f, grabber_draw_step);
    draw_in_editor();
    draw_context_popups();
    translate_matrix(0.0f, 0.0f, -grabber_draw_step);
    // pop_matrix acts on the current matrix mode, so modelview is selected again to match the push
    // above.
    matrix_mode_modelview();
    pop_matrix();
}
