// The master output's frame: composition quad with the output transform,
// final effect, mapped output and the hand-over to the output sinks.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "clips/kvn_effect_renderer.h"
#include "clips/layers/kvn_layermanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gl/kvn_gl_texture_units.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_output_sink.h"
#include "render/kvn_render.h"
#include "render/kvn_render_panel.h"
#include "render/kvn_render_services.h"

namespace {

const kvn_rect& master_unit_square() {
    static const kvn_rect square(0.0f, 0.0f, 1.0f, 1.0f);
    return square;
}

}  // namespace

// Runs one frame in a fixed order, with output_texture as the thread through it.
// draw_composition() fills that texture, the luminance is measured from it, apply_final_effect()
// may make it name another texture, and the mapping, the panel and the sinks then read whatever it
// names. Moving a step changes which picture it sees.
void kvn_render::draw() {
    sync_audio_faders();
    kvn_config& cfg = services.config();
    // The passes cover whole textures, whatever the canvas clips to.
    const gl_scissor_scope saved_scissor;
    disable_scissor_test();
    const auto [render_width, render_height] = services.render_size();
    // Textures need a size; the program still sees the size as given, so
    // a zero width discards every fragment.
    const int w = std::max(1, render_width);
    // At least 1 also keeps the aspect ratio in draw_composition() from dividing by zero.
    const int h = std::max(1, render_height);
    const int n = composed_track_count();

    // Taken before the track textures are bound: a new pool texture is left
    // bound to the active unit.
    output_texture = view_texture = acquire_output_texture(w, h);
    // Leaves the composition program in use and the track textures bound to their units.
    // draw_composition() depends on both, so nothing that changes the program or the units may
    // come between.
    compose_tracks(n, render_width, render_height);

    const kvn_rect saved_viewport = get_viewport_rect();
    {
        // The output replaces what its textures held: no blending with them.
        gl_capability_guard no_blending(GL_BLEND, false);
        gl_identity_matrices_scope identity;
        framebuffer->bind();
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        matrix_mode_projection();
        set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        matrix_mode_modelview();

        draw_composition(w, h);
        // Comes before the final effect, so the luminance is that of the composed picture. It
        // needs the framebuffer bound above.
        measure_output_luminance();
        apply_final_effect(w, h);
        // view_texture still names the composed picture here. If the effect made output_texture
        // name another one, the panel shows that result just when the preview is switched on.
        if (preview_final_effect > 0.5f) view_texture = output_texture;
        render_mapped_output(w, h);
        FramebufferObject::bind_default();
    }
    set_viewport(saved_viewport);
    // The panel shows this frame's textures: they stay this frame's until
    // the frame ends, while the previous frame's are back in the pool and
    // may already serve in another role.
    if (const ImGuiContext* imgui = ImGui::GetCurrentContext(); imgui && imgui->WithinFrameScope) panel->draw_window();

    if (cfg.get(kvn_settings::media_virtual_open)) copy_to_outputs(w, h);
}

void kvn_render::draw_composition(int width, int height) {
    const float o = get_opacity();
    // The fragment stage multiplies the sum of the tracks by this colour. The opacity therefore
    // dims red, green and blue, while alpha keeps its full weight.
    set_color({o, o, o, 1.0f});
    framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output_texture, 0, 0);
    set_viewport_int(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);

    const float a = static_cast<float>(width) / static_cast<float>(height);
    const float s = Scale.get_value();
    const float q = ScaleXY.get_value();
    push_matrix();
    load_identity_matrix();
    // The last matrix call acts on the quad first: proportions, size, rotation, then position. A
    // translation value of 0.5 gives 2 * 0.5 - 1 = 0, no shift; 0 and 1 shift by one whole picture
    // either way.
    translate_matrix(2.0f * TranslationX.get_value() - 1.0f, 2.0f * TranslationY.get_value() - 1.0f, 0.0f);
    // The scale by a before the rotation and by 1 / a after it make the quad turn in square units.
    // Without the pair, a picture that is not square would be sheared as it rotates.
    scale_matrix(1.0f / a, 1.0f, 1.0f);
    rotate_matrix(360.0f * Rotation.get_value(), 0.0f, 0.0f, 1.0f);
    scale_matrix(a, 1.0f, 1.0f);
    // A scale value of 0.2 is the natural size, since 5 * 0.2 = 1.
    scale_matrix(5.0f * s, 5.0f * s, 1.0f);
    // 0.5 leaves the proportions alone. 0.25 doubles the width and halves the height, so the area
    // stays the same.
    scale_matrix(1.0f / (2.0f * q), 2.0f * q, 1.0f);
    // The program reads texture coordinate 0 for every track.
    draw_multitextured_quad(1, master_unit_square(), master_unit_square());
    pop_matrix();
    reset_texture_units(kvn_layermanager::layer_count());
    composition_program.use(false);
}

GLuint kvn_render::acquire_output_texture(int width, int height) {
    // With no history asked for, a texture for this one frame is enough.
    if (history_length == 0)
        return acquire_pooled_texture(width, height, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed,
                                      GL_BGRA);
    texture_history.push_back(
        acquire_pooled_texture(width, height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8));
    // The newest texture is at the back and the oldest go back to the pool from the front. With a
    // length of 3, the fourth frame's push releases the first frame's texture.
    while (static_cast<int>(texture_history.size()) > history_length) {
        release_pooled_texture(texture_history.front());
        texture_history.pop_front();
    }
    return texture_history.back();
}

GLuint kvn_render::get_output_texture_delayed(int delay) {
    if (delay >= 0) return output_texture;
    // A delay of -2 needs 3 textures: this frame's and the two before it. The sum is done in long
    // long so that the lowest int cannot overflow.
    const long long asked = 1LL - static_cast<long long>(delay);
    if (asked > max_history_length)
        log_info_once(
            wxString::Format("Master output: longer delays were asked for than the output history keeps "
                             "(at most %d frames)",
                             max_history_length));
    // The length grows to the longest delay asked for and is not lowered here. The textures
    // themselves are added by acquire_output_texture(), one a frame, so a new request does not
    // reach its full delay at once.
    history_length = std::max(history_length, static_cast<int>(std::min<long long>(asked, max_history_length)));
    if (texture_history.empty()) return output_texture;
    const int k = static_cast<int>(texture_history.size());
    // With 3 textures a delay of -2 gives index 0, the oldest. While the history is still filling,
    // say with 1 texture, the index would be -2 and is raised to 0.
    const long long at = std::min<long long>(k - 1, std::max<long long>(0, k - 1LL + delay));
    return texture_history[static_cast<std::size_t>(at)];
}

void kvn_render::apply_final_effect(int width, int height) {
    if (final_effect_name == no_effect_name()) return;
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (!renderer) return;
    gl_identity_matrices_scope identity;
    const int result = renderer->renderWithFx(nullptr, output_texture, final_effect_name, self(),
                                              static_cast<double>(width), static_cast<double>(height));
    // An effect that is missing or not ready keeps the composed picture.
    if (!kvn_effect_renderer::is_applied(result)) return;
    // From here on output_texture is the effect's result, while the back of the history is still
    // the composed picture.
    output_texture = static_cast<GLuint>(result);
    if (texture_history.empty()) return;
    // Delayed readers see the picture after the effect.
    framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output_texture, 0, 0);
    // The copy reads from the framebuffer's colour attachment, which is why the effect's result
    // was attached first. It writes into the history's own texture, so the history keeps owning
    // what it later releases.
    glBindTexture(GL_TEXTURE_2D, texture_history.back());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void kvn_render::render_mapped_output(int width, int height) {
    gl_identity_matrices_scope identity;
    mapped_output_texture =
        acquire_pooled_texture(width, height, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed, GL_BGRA);
    matrix_mode_projection();
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    set_viewport_int(0, 0, width, height);
    gl_capability_guard texturing(GL_TEXTURE_2D, true);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, output_texture);
    // A false result means the mapped picture still has to be drawn, so the output is copied
    // unchanged. The viewport, projection and binding set above serve both ways.
    if (!services.render_keystone_output(mapped_output_texture)) {
        framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mapped_output_texture, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_textured_rect(master_unit_square(), 1.0, 1.0, output_texture);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void kvn_render::copy_to_outputs(int width, int height) {
    const kvn_output_frame frame{output_texture, mapped_output_texture, width, height, kvn_shell::frame_counter()};
    for (kvn_output_sink* sink : output_sinks) sink->send_frame(frame);
    if (!screenshot.is_requested()) return;
    // The same choice as in update_preview(), so a screenshot and the preview show the same stage
    // of the output.
    const GLuint source = services.is_record_before_keystone() ? output_texture : mapped_output_texture;
    screenshot.grab(source, screenshot_directory, frame.frame_number);
}

void kvn_render::update_preview(kvn_preview_size size, bool with_shading) {
    const bool composed = services.is_record_before_keystone();
    render_preview(composed ? output_texture : mapped_output_texture, size, with_shading);
}
