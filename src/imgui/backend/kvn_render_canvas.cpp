/*
 * Keeps a zoom and a pixel offset per axis and changes them either from the mouse or from an eased
 * move. frame() stores the canvas rectangle, submits one invisible button that takes the mouse,
 * then runs step_animation or handle_input and draws the grid with the result. Double clicks and
 * centre_on just set targets and the animating flag; the following frames carry the move out.
 * Wheel, drags and move steps all finish by clamping the offset, which depends on the zoom and
 * size of that moment.
 */
#include "imgui/backend/kvn_render_canvas.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "foundation/math/kvn_float_compare.h"

namespace {

// The grid's colour (its alpha follows the line's thickness).
constexpr int render_canvas_grid_red = 0x1c;
constexpr int render_canvas_grid_green = 0x1c;
constexpr int render_canvas_grid_blue = 0x1e;
constexpr float render_canvas_step_t = 0.1f;
constexpr float render_canvas_toggle_zoom = 0.5f;

// An axis of clamp_offset: with the world larger than the canvas no space
// shows beyond its edges (the far edge wins when both would), else the
// world's origin is centred.
void render_canvas_clamp_axis(float& offset, float zoom, float size) {
    constexpr float e = kvn_render_canvas::extent;
    if (2.0f * e * zoom > size) {
        const float entry = offset;
        // For zoom 1 and size 800, an offset of 1300 would show canvas coordinate -1300 at the
        // near edge and becomes 1200; an offset of -500 would show 1300 at the far edge and
        // becomes -400.
        if ((0.0f - entry) / zoom < -e) offset = zoom * e;
        if ((size - entry) / zoom > e) offset = size - zoom * e;
    } else {
        offset = size * 0.5f;
    }
}

// The ease-in-out curve of a move: 0 at 0, 0.5 at 0.5, 1 at 1.
float render_canvas_ease(float t) { return t * t / (2.0f * (t * t - t) + 1.0f); }

}  // namespace

kvn_render_canvas::t_animation kvn_render_canvas::animation;

kvn_render_canvas::~kvn_render_canvas() {
    // Puts the shared progress back to 0, so that the next canvas to move records its own start
    // values instead of going on from this one's.
    if (animating) animation = t_animation{};
}

bool kvn_render_canvas::frame(float x, float y, float w, float h) {
    size_x = w;
    size_y = h;
    origin_x = x;
    origin_y = y;
    // ImGui takes no item of no size: a canvas not laid out yet still has
    // one pixel.
    ImGui::InvisibleButton("##render_canvas", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
    ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
    // Input is not read while a move runs, so a drag or wheel turn cannot pull the offset away
    // from the eased path.
    const bool result = animating ? step_animation() : handle_input();
    draw_table();
    return result;
}

bool kvn_render_canvas::handle_input() {
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_RootWindow)) {
        const float wheel = ImGui::GetIO().MouseWheel;
        if (wheel != 0.0f) zoom_with_wheel(wheel);
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Right, 1.0f)) pan_with_right_drag();
    }
    // The canvas's own button: the last item submitted.
    if (!ImGui::IsItemActive()) return false;
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) toggle_zoom_at_pointer();
    return pan_with_left_drag();
}

void kvn_render_canvas::zoom_with_wheel(float wheel) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float mx = mouse.x - origin_x;
    const float my = mouse.y - origin_y;
    // Each notch zooms by one step, also when a slow frame gathered several.
    const float factor = std::pow(zoom_step, std::max(std::round(std::abs(wheel)), 1.0f));
    // A wheel of 3 gives 1.1 cubed, so zoom 1 becomes 1.331; a fraction such as 0.3 rounds to 0
    // and is raised to one whole step.
    float new_x = wheel > 0.0f ? zoom_x * factor : zoom_x / factor;
    float new_y = wheel > 0.0f ? zoom_y * factor : zoom_y / factor;
    // Testing x is enough: both axes start at zoom 1 and get the same change everywhere in this
    // class.
    if (new_x > max_zoom) new_x = new_y = max_zoom;
    const float lowest = min_zoom();
    if (new_x < lowest) new_x = new_y = lowest;
    // The canvas point under the pointer stays there.
    offset_x = mx - (mx - offset_x) / zoom_x * new_x;
    // With the pointer at 400, offset 300 and zoom 1, the point is 100; at zoom 1.1 the offset
    // becomes 290, and (400 - 290) / 1.1 is 100 again.
    offset_y = my - (my - offset_y) / zoom_y * new_y;
    // Stored after both offsets, which still need the old zoom, and before the clamp, which needs
    // the new one.
    zoom_x = new_x;
    zoom_y = new_y;
    clamp_own_offset();
}

void kvn_render_canvas::pan_with_right_drag() {
    // This delta counts from the press and is not reset: a pointer held 10 pixels away adds 10
    // pixels of offset every frame.
    const ImVec2 delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Right);
    offset_x += delta.x;
    offset_y += delta.y;
    clamp_own_offset();
}

void kvn_render_canvas::toggle_zoom_at_pointer() {
    const auto [px, py] = mouse_to_canvas();
    const float zoom = float_equals(zoom_x, 1.0f) ? render_canvas_toggle_zoom : 1.0f;
    target_zoom_x = target_zoom_y = zoom;
    // Brings the clicked point to the middle of the canvas: for size 800, point 100 and zoom 0.5
    // the offset is 350, and 350 + 100 * 0.5 = 400.
    target_offset_x = size_x * 0.5f - px * zoom;
    target_offset_y = size_y * 0.5f - py * zoom;
    animating = true;
}

bool kvn_render_canvas::pan_with_left_drag() {
    if (!ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) return false;
    const ImVec2 delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
    // The delta reads zero until the pointer has passed ImGui's drag threshold. Meanwhile the
    // start offset is recorded, and later frames add the whole delta to it, so the canvas follows
    // the pointer one to one.
    if (delta.x == 0.0f && delta.y == 0.0f) {
        drag_start_x = offset_x;
        drag_start_y = offset_y;
    }
    offset_x = drag_start_x + delta.x;
    offset_y = drag_start_y + delta.y;
    clamp_own_offset();
    return true;
}

bool kvn_render_canvas::step_animation() {
    // Progress 0 marks the first step, the moment at which the start values are captured.
    if (animation.t == 0.0f) {
        animation.start_zoom_x = zoom_x;
        animation.start_zoom_y = zoom_y;
        animation.start_offset_x = offset_x;
        animation.start_offset_y = offset_y;
    }
    const float e = render_canvas_ease(animation.t);
    animation.t += render_canvas_step_t;
    zoom_x = animation.start_zoom_x - (animation.start_zoom_x - target_zoom_x) * e;
    zoom_y = animation.start_zoom_y - (animation.start_zoom_y - target_zoom_y) * e;
    offset_x = animation.start_offset_x - (animation.start_offset_x - target_offset_x) * e;
    offset_y = animation.start_offset_y - (animation.start_offset_y - target_offset_y) * e;
    clamp_own_offset();
    // The tenth step brings t to 1. The curve was read at 0.9, about 0.988 of the way, so the
    // exact targets are assigned here.
    if (animation.t >= 1.0f) {
        animation.t = 0.0f;
        zoom_x = target_zoom_x;
        zoom_y = target_zoom_y;
        offset_x = target_offset_x;
        offset_y = target_offset_y;
        clamp_own_offset();
        animating = false;
    }
    return animating;
}

std::pair<float, float> kvn_render_canvas::mouse_to_canvas() const {
    if (!ImGui::GetCurrentContext() || !ImGui::IsMousePosValid()) return {0.0f, 0.0f};
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    return {std::clamp((mouse.x - origin_x - offset_x) / zoom_x, -extent, extent),
            std::clamp((mouse.y - origin_y - offset_y) / zoom_y, -extent, extent)};
}

std::pair<float, float> kvn_render_canvas::screen_to_canvas(float x, float y) const {
    return {(x - offset_x) / zoom_x, (y - offset_y) / zoom_y};
}

void kvn_render_canvas::clamp_box(float& x, float& y, float w, float h) const {
    // A box 100 wide at x = 1150 would end at 1250, so it moves back to 1100.
    if (x < -extent)
        x = -extent;
    else if (x + w > extent)
        x = extent - w;
    if (y < -extent)
        y = -extent;
    else if (y + h > extent)
        y = extent - h;
}

void kvn_render_canvas::centre_on(float x, float y, float z) {
    // A zoom of nothing would divide by zero in every later step.
    z = std::max(z, lowest_min_zoom);
    animating = true;
    target_zoom_x = target_zoom_y = z;
    // Uses the size given to the latest frame() call, so the canvas must have been laid out for
    // the point to end up centred.
    target_offset_x = size_x / 2.0f - x * z;
    target_offset_y = size_y / 2.0f - y * z;
}

void kvn_render_canvas::set_offset(float x, float y) {
    offset_x = x;
    offset_y = y;
    clamp_own_offset();
}

void kvn_render_canvas::clamp_offset(float& x, float& y) const {
    render_canvas_clamp_axis(x, zoom_x, size_x);
    render_canvas_clamp_axis(y, zoom_y, size_y);
}

void kvn_render_canvas::clamp_own_offset() { clamp_offset(offset_x, offset_y); }

float kvn_render_canvas::min_zoom() const {
    // A canvas of 800 by 600 gives 600 / 2400 - 0.01 = 0.24; the world is then 576 pixels wide,
    // and clamp_offset centres it on both axes.
    return std::max(std::min(size_x, size_y) / (2.0f * extent) - 0.01f, lowest_min_zoom);
}

void kvn_render_canvas::draw_table() const {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 window = ImGui::GetWindowPos();
    const auto lines = static_cast<int>(half_lines);
    for (int i = -lines; i <= lines; ++i) {
        const bool strong = i == 0 || i == lines || i == -lines;
        // Thickness doubles as opacity: at zoom 0.5 an ordinary line gets alpha 127, while the
        // axes and the outer border, at 1.5, are capped at 255.
        const float d = strong ? zoom_x * 3.0f : zoom_x;
        const int alpha = std::min(255, static_cast<int>(std::floor(d * 255.0f)));
        if (alpha <= 0) continue;
        const ImU32 colour = IM_COL32(render_canvas_grid_red, render_canvas_grid_green, render_canvas_grid_blue, alpha);
        const float line = cell_size * static_cast<float>(i);
        const float left = window.x + offset_x;
        const float top = window.y + offset_y;
        list->AddLine(ImVec2(left + (line - d) * zoom_x, top - extent * zoom_y),
                      ImVec2(left + (line + d) * zoom_x, top + extent * zoom_y), colour, d);
        list->AddLine(ImVec2(left - extent * zoom_x, top + (line - d) * zoom_y),
                      ImVec2(left + extent * zoom_x, top + (line + d) * zoom_y), colour, d);
    }
}
