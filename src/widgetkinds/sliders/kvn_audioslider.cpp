/*
 * Draws a level meter and a value marker in one box, with fixed-function OpenGL or through an
 * ImGui fader. The meter is painted twice, dim over the full box and then bright but clipped to
 * the level, so the colours stay at fixed heights while the bright part grows. The level is only
 * read here, while the value can also be changed by the ImGui path.
 */
#include "widgetkinds/sliders/kvn_audioslider.h"

#include <GL/glew.h>
#include <imgui.h>

#include <array>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "imgui/values/kvn_imgui_fader.h"

namespace {

// Three bands up the box: green to yellow, yellow, yellow to red.
void draw_audio_meter(const kvn_rect& box, float alpha) {
    const float h = box.height();
    // A box from 0 to 100 has its band edges at 33 and 66.
    const float b1 = box.y1 + 0.33f * h;
    const float b2 = box.y1 + 0.66f * h;
    const std::array<float, 24> vertices = {
        box.x1, box.y1, box.x2, box.y1, box.x2, b1, box.x1, b1, box.x1, b1,     box.x2, b1,
        box.x2, b2,     box.x1, b2,     box.x1, b2, box.x2, b2, box.x2, box.y2, box.x1, box.y2,
    };
    // Four floats for each of the twelve vertices, in the same order as the positions; equal
    // colours at shared edges make the bands join smoothly.
    const std::array<float, 48> colours = {
        0, 1, 0, alpha, 0, 1, 0, alpha, 1, 1, 0, alpha, 1, 1, 0, alpha, 1, 1, 0, alpha, 1, 1, 0, alpha,
        1, 1, 0, alpha, 1, 1, 0, alpha, 1, 1, 0, alpha, 1, 1, 0, alpha, 1, 0, 0, alpha, 1, 0, 0, alpha,
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_QUADS, 0, 12);
    glDisableClientState(GL_COLOR_ARRAY);
}

constexpr kvn_color audioslider_marker{1.0f, 1.0f, 1.0f, 0.3f};

}  // namespace

kvn_audioslider::kvn_audioslider() { keep_requested_value = 0; }

void kvn_audioslider::draw() {
    if (horizontal) {
        kvn_slider::draw();
        return;
    }
    const kvn_color before = get_current_color();
    set_color(kvn_color(0.0f, 0.0f, 0.0f, 0.0f));
    kvn_widget::draw();
    const gl_depth_offset_scope dim_layer(gl_depth_offset_scope::layer_step);
    draw_audio_meter(bbox, 0.4f);
    {
        const gl_depth_offset_scope bright_layer(gl_depth_offset_scope::layer_step);
        const gl_scissor_scope saved = save_scissor_state();
        // The scissor works in screen coordinates, hence screen_rect: 200 high at level 0.25
        // leaves the lowest 50. The block ends the clipping scope before the marker is drawn.
        set_scissor_rect(screen_rect.x1, screen_rect.y1, screen_rect.width(),
                         screen_rect.height() * static_cast<float>(level));
        enable_scissor_test();
        draw_audio_meter(bbox, 1.0f);
    }
    const gl_depth_offset_scope marker_layer(2.0f * gl_depth_offset_scope::layer_step);
    set_color(audioslider_marker);
    // With value 0.5 the bar covers the lower half of the box's height.
    kvn_rect(bbox.x1, bbox.y1, bbox.x1 + 0.5f * bbox.width(), bbox.y1 + bbox.height() * get_value()).draw_filled();
    set_color(before);
}

bool kvn_audioslider::draw_imgui_slider(const wxString& label, std::pair<double, double> size, bool /*bar_style*/) {
    float v = get_value();
    bool changed =
        kvn_imgui_fader(label.mb_str(), ImVec2(static_cast<float>(size.first), static_cast<float>(size.second)), &v,
                        static_cast<float>(level), &peak, 0.0f, 1.0f, "");
    if (changed) setValue(v);
    show_status_text();
    // Comes after setValue so that a reset wins over an edit of the same frame, and is reported as
    // a change too.
    if (reset_on_imgui_double_click()) changed = true;
    return changed;
}
