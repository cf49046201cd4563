/*
 * Renders a clip's picture at most once per frame. The media is first drawn through a shader into
 * a texture, then each named effect reads the latest texture and replaces it, and the finalizer,
 * when active, comes last. output_texture carries the picture from step to step and on to the
 * preview, where the media's placeholder takes its place if there is one. Black stands in when
 * there is no media or renderer, or when the media pass draws nothing.
 */
#include <cmath>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_renderer.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgetkinds/sliders/kvn_slider.h"

namespace {

// The media's placeholder for its pictures (0: none).
unsigned clip_placeholder_of(kvn_cached_media* media) {
    unsigned placeholder = 0;
    if (media) media->get_placeholder_texture(placeholder);
    return placeholder;
}

}  // namespace

void kvn_clip::render_effects() {
    const std::int32_t frame = kvn_shell::frame_counter();
    // The frame is stamped before any drawing, so a second call in the same frame, even one made
    // from within the passes, returns at once and leaves output_texture as it stands.
    if (render_frame == frame) return;
    render_frame = frame;

    set_color(kvn_colors::white);
    const gl_scissor_scope saved_scissor;
    disable_scissor_test();
    update_play_position();
    const kvn_gl_area saved_viewport = get_viewport();
    {
        const gl_identity_matrices_scope matrices;
        kvn_effect_renderer* renderer = services.effect_renderer();
        const bool multi = renderer && !effect_names.empty() && renderer->has_multiple_passes(effect_names.front());
        if (!media)
            output_texture = blacktex();
        else
            render_with_media(renderer, multi);
        FramebufferObject::bind_default();
    }
    // The viewport has no scope object here and is put back by hand, so a return added after it
    // was saved would leave the caller with whatever viewport the passes set.
    set_viewport_int(static_cast<int>(saved_viewport.x), static_cast<int>(saved_viewport.y),
                     static_cast<int>(saved_viewport.width), static_cast<int>(saved_viewport.height));
}

void kvn_clip::render_with_media(kvn_effect_renderer* renderer, bool multi) {
    // Without a renderer nothing can be drawn: the clip shows black.
    if (!renderer) {
        output_texture = blacktex();
        return;
    }
    const double width = media->get_width();
    const double height = media->get_height();
    const wxString shader = choose_media_shader(multi);
    if (!shader.empty()) {
        // A media pass that draws nothing leaves no picture of this frame:
        // the last frame's texture is back in the pool.
        int texture = renderer->renderWithFx(media, 0, shader, kvn_wptr<kvn_widget>(this), width, height);
        // An override that names no installed effect (the renderer reports
        // it) leaves the media's own drawing.
        if (texture == kvn_effect_renderer::not_applied && shader == shader_override) {
            const wxString own = choose_media_shader(multi, false);
            if (!own.empty())
                texture = renderer->renderWithFx(media, 0, own, kvn_wptr<kvn_widget>(this), width, height);
        }
        output_texture = kvn_effect_renderer::is_applied(texture) ? static_cast<unsigned>(texture) : blacktex();
    }
    // When the first effect reads the media itself, the chain runs whatever
    // the clip showed before (a clip that starts so has shown nothing yet).
    const bool raw = hands_media_to_first_effect(multi);
    // The finalizer runs inside the chain, so without a real picture it is skipped along with the
    // effects.
    if (!raw && (output_texture == 0 || output_texture == blacktex() || output_texture == clip_placeholder_of(media)))
        return;
    render_effect_chain(*renderer, raw, width, height);
}

void kvn_clip::render_effect_chain(kvn_effect_renderer& renderer, bool raw, double width, double height) {
    for (std::size_t i = 0; i < effect_names.size() && media; ++i) {
        if (effect_names[i] == no_effect_name()) continue;
        // With effects A, none, B and raw set, A reads the media, the empty slot is skipped and B
        // reads the texture A left.
        apply_pass(renderer, i == 0 && raw ? media : nullptr, effect_names[i], width, height);
    }
    if (finalizer_active) apply_pass(renderer, nullptr, finalizer_effect_name(), width, height);
}

void kvn_clip::apply_pass(kvn_effect_renderer& renderer, kvn_cached_media* pass_media, const wxString& name,
                          double width, double height) {
    const int texture =
        renderer.renderWithFx(pass_media, output_texture, name, kvn_wptr<kvn_widget>(this), width, height);
    // A pass that was not applied leaves output_texture alone, so the next effect reads the
    // picture from before it.
    if (kvn_effect_renderer::is_applied(texture)) output_texture = static_cast<unsigned>(texture);
}

bool kvn_clip::uses_slow_motion(bool multi) const {
    // Speed 0.5 gives 0 and 0.4 or 0.6 gives 1, all excluded; 0.45 gives |4.5 - 5| = 0.5 and
    // counts as slow motion.
    const float s = std::fabs(speed->get_value() * 10.0f - 5.0f);
    return media && media->supports_slow_motion_shader() && s > 0.0f && s < 1.0f && !multi;
}

bool kvn_clip::hands_media_to_first_effect(bool multi) const {
    return !uses_slow_motion(multi) && multi && media && !media->needs_conversion_shader();
}

wxString kvn_clip::choose_media_shader(bool multi, bool with_override) const {
    // An empty name means no media pass. A media handed straight to the first effect ignores the
    // override; otherwise the override wins over slow motion, and slow motion over the media's own
    // shader.
    if (!media || hands_media_to_first_effect(multi)) return {};
    if (with_override && !shader_override.empty()) return shader_override;
    if (uses_slow_motion(multi)) return media->get_slow_motion_shader_name();
    return media->get_shader_name();
}

unsigned kvn_clip::get_display_texture() {
    const unsigned placeholder = clip_placeholder_of(media);
    return placeholder != 0 ? placeholder : output_texture;
}

void kvn_clip::update_preview(kvn_preview_size size, bool with_shading) {
    render_effects();
    render_preview(get_display_texture(), size, with_shading);
}
