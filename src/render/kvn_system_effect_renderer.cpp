/*
 * Draws one pass of a system effect into a pooled texture and returns that texture's name. A
 * request goes through ensure_effect, which loads the pack on demand, then through the choice of
 * an output size, and last through draw_pass, which sets up the GL state, lets the effect bind its
 * inputs and draws a quad over the whole target. The result code tells apart an effect that could
 * not be applied, a pass with nothing to show (the transparent texture) and a finished picture.
 * Loaded effects are kept by name and shared by all owners.
 */
#include "render/kvn_system_effect_renderer.h"

#include <array>
#include <cmath>

#include "clips/kvn_clip.h"
#include "clips/kvn_layer_matrix.h"
#include "clips/kvn_layer_preload.h"
#include "clips/kvn_render_size_source.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/report/kvn_report.h"
#include "media/kvn_cached_media.h"
#include "media/kvn_texture_pool.h"

namespace {

// The master output's widget kind.
constexpr int master_output_widget_kind = 8;

const std::array<const char*, 5> system_effect_names = {"sys_FFMpegBGRA", "sys_FFMpegBGRASlowMotion", "sys_yuv420bgra",
                                                        "sys_yuv420bgra_slomo", "0-No-Effect"};

// The end of every pass, also when it throws: the pass's matrices go (the
// identity scope pops them), the textures of the passes go back to the
// pool, and the framebuffer that was bound before is bound again.
class system_effect_pass_scope {
public:
    // In draw_pass this scope is made before the capability, scissor and matrix guards. Locals are
    // destroyed in reverse order, so those guards end first, while the framebuffer is still bound.
    explicit system_effect_pass_scope(FramebufferObject& framebuffer) : framebuffer_(framebuffer) {
        framebuffer_.bind();
    }
    ~system_effect_pass_scope() {
        // Only textures tagged effect_pass go back here. The output of draw_pass is acquired as
        // one_frame, so it outlasts the scope and can be returned.
        release_pooled_textures_with_tag(kvn_texture_usage::effect_pass);
        framebuffer_.unbind();
    }
    system_effect_pass_scope(const system_effect_pass_scope&) = delete;
    system_effect_pass_scope& operator=(const system_effect_pass_scope&) = delete;

private:
    FramebufferObject& framebuffer_;
};

}  // namespace

kvn_system_effect_renderer::kvn_system_effect_renderer(wxString effects_folder, kvn_render_size_source& size_source)
    : folder(std::move(effects_folder)), framebuffer(std::make_unique<FramebufferObject>()), sizes(size_source) {}

kvn_system_effect_renderer::~kvn_system_effect_renderer() = default;

wxString kvn_system_effect_renderer::default_effects_folder() { return working_dir_path("effects/"); }

bool kvn_system_effect_renderer::serves(const wxString& name) {
    for (const char* served : system_effect_names)
        if (name == served) return true;
    return false;
}

// Null means the name is not served or the pack did not load; the first is logged once, the second
// on each attempt.
kvn_system_effect* kvn_system_effect_renderer::ensure_effect(const wxString& name) {
    if (!serves(name)) {
        log_info_once("FX002: Shader does not exist " + name);
        return nullptr;
    }
    // The entry stays in the map even when loading fails. A later call finds the same object and
    // tries load again, while one that is already loaded answers without touching the pack.
    std::unique_ptr<kvn_system_effect>& effect = effects[name];
    if (!effect) effect = std::make_unique<kvn_system_effect>(name);
    if (effect->load(folder + name + ".fxpack")) return effect.get();
    KVN_INFO("FX003: Shader cannot be loaded " + name);
    return nullptr;
}

// Gives not_applied when there is no usable effect, and the transparent texture when the owner is
// gone, there is no input, or the size is not positive. Otherwise the result is that of draw_pass.
int kvn_system_effect_renderer::renderWithFx(kvn_cached_media* media, unsigned input_texture, const wxString& name,
                                             const kvn_wptr<kvn_widget>& owner, double width, double height) {
    kvn_system_effect* effect = ensure_effect(name);
    if (!effect) return not_applied;
    if (!owner || (!media && input_texture == 0)) return static_cast<int>(transparent_texture());
    const bool master_output = owner->get_type_id() == master_output_widget_kind;
    std::pair<int, int> size = output_size(media, input_texture, master_output, width, height);
    // The resting size replaces whatever output_size chose, so it has to be worked out before the
    // check for an empty size.
    if (is_resting_preload(owner)) size = resting_size(size);
    if (size.first <= 0 || size.second <= 0) return static_cast<int>(transparent_texture());
    auto* clip = dynamic_cast<kvn_clip*>(owner.get());
    // The clip's current frame is announced to the media before draw_pass loads it. An owner that
    // is no clip has no current frame, so the call is skipped.
    if (clip && media) media->prepare_frame(static_cast<int>(static_cast<unsigned>(clip->get_current_frame())), 4);
    return draw_pass(*effect, media, input_texture, clip, size);
}

bool kvn_system_effect_renderer::is_resting_preload(const kvn_wptr<kvn_widget>& owner) {
    const auto* preload = dynamic_cast<const kvn_layer_preload*>(owner.target());
    return preload && !preload->is_activated();
}

// A known render size takes the place of the size passed in, which then serves only as a fallback
// for the reduction.
std::pair<int, int> kvn_system_effect_renderer::resting_size(std::pair<int, int> size) {
    const std::pair<int, int> render = sizes.render_size();
    if (render.first > 0 && render.second > 0) size = render;
    const auto [w, h] = kvn_resting_preload_size(size.first, size.second);
    return {static_cast<int>(w), static_cast<int>(h)};
}

// The first usable size wins: the render size for the master output, the given size, the render
// size for other owners, the media's frame size, then the input texture's size. Given sizes are
// cut to whole pixels, so 1920.9 by 1080.5 becomes 1920 by 1080, while 0.8 by 600 has a zero width
// and falls through to the render size.
std::pair<int, int> kvn_system_effect_renderer::output_size(kvn_cached_media* media, GLuint input_texture,
                                                            bool master_output, double width, double height) {
    const std::pair<int, int> render = sizes.render_size();
    const bool render_known = render.first > 0 && render.second > 0;
    if (master_output && render_known) return render;
    const std::pair<int, int> given{static_cast<int>(std::trunc(width)), static_cast<int>(std::trunc(height))};
    if (given.first > 0 && given.second > 0) return given;
    if (render_known) return render;
    if (media) return {media->frame_width(), media->frame_height()};
    if (input_texture != 0) return pooled_texture_size(GL_TEXTURE_2D, input_texture);
    return {0, 0};
}

int kvn_system_effect_renderer::draw_pass(kvn_system_effect& effect, kvn_cached_media* media, GLuint input_texture,
                                          kvn_clip* clip, std::pair<int, int> size) {
    // The target is acquired before the framebuffer is bound, and carries no effect_pass tag, so
    // the end of the pass does not release it.
    const GLuint out = acquire_pooled_texture(size.first, size.second, kvn_texture_usage::one_frame,
                                              kvn_texture_kind::uncompressed, GL_RGBA8);
    const system_effect_pass_scope pass(*framebuffer);
    framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    set_viewport_int(0, 0, size.first, size.second);
    glClear(GL_COLOR_BUFFER_BIT);
    const gl_capability_guard no_blending(GL_BLEND, false);
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    const gl_scissor_scope canvas_scissor;
    disable_scissor_test();
    const gl_identity_matrices_scope matrices;
    matrix_mode_projection();
    // Maps the unit square onto the whole viewport, so the quad from 0 to 1 drawn below fills the
    // target at any output size.
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    const bool bound = effect.bind_uniforms(media, input_texture, clip);
    if (bound) {
        const kvn_rect unit_square(0.0f, 0.0f, 1.0f, 1.0f);
        // The count is the number of textures the binding recorded. Position and texture
        // coordinates use the same unit square, so each texture is stretched over the full output.
        draw_multitextured_quad(static_cast<int>(effect.get_texture_sizes().size()), unit_square, unit_square);
    }
    // Runs whether or not the binding succeeded, since a failed one may have left some units
    // enabled.
    effect.unbind();
    // A frame that is not ready ends here: the cleared target is dropped in favour of the
    // transparent texture.
    if (!bound) return static_cast<int>(transparent_texture());
    return static_cast<int>(out);
}

bool kvn_system_effect_renderer::has_multiple_passes(const wxString& name) {
    // Asked of every chain's first entry, "0-No-Effect" included: only a
    // pass that is drawn reports a missing effect.
    if (!serves(name)) return false;
    // The answer depends on the uniforms parsed from the pack, so asking may load and compile the
    // effect. An effect that reads two or more frame textures counts as having multiple passes;
    // one that fails to load does not.
    const kvn_system_effect* effect = ensure_effect(name);
    return effect && effect->frame_texture_count() > 1;
}

kvn_wptr<kvn_widget> kvn_system_effect_renderer::get_parameter_widgets(const wxString& name,
                                                                       const kvn_wptr<kvn_widget>& /*owner*/,
                                                                       int /*index*/) {
    // No parameter widgets are made, so the result is an empty handle; the call still loads the
    // effect if needed.
    ensure_effect(name);
    return {};
}

// Nothing here is kept per owner, because effects are stored by name, so a departing owner leaves
// nothing to detach.
void kvn_system_effect_renderer::detach_owner(const kvn_wptr<kvn_widget>& /*owner*/) {}

void kvn_system_effect_renderer::drop_owner_parameters(const kvn_wptr<kvn_widget>& /*owner*/) {}
