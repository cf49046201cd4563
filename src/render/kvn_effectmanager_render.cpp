// The effect manager's passes: one quad (or one patch) of a named effect
// into a one-frame texture of the pool.
#include <GL/glew.h>

#include <wx/log.h>

#include "clips/kvn_clip.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_effectmanager.h"
#include "render/kvn_fxpack.h"

namespace {

constexpr int effectmanager_hap_media_kind = 8;

// The end of every pass, also when it throws: the textures of the passes
// go back to the pool and the framebuffer bound before is bound again.
class effectmanager_pass_scope {
public:
    explicit effectmanager_pass_scope(FramebufferObject& framebuffer) : framebuffer_(framebuffer) {
        framebuffer_.bind();
    }
    ~effectmanager_pass_scope() {
        // The output texture carries the one_frame tag and not effect_pass, so it outlives this
        // scope and can be returned.
        release_pooled_textures_with_tag(kvn_texture_usage::effect_pass);
        framebuffer_.unbind();
    }
    effectmanager_pass_scope(const effectmanager_pass_scope&) = delete;
    effectmanager_pass_scope& operator=(const effectmanager_pass_scope&) = delete;

private:
    FramebufferObject& framebuffer_;
};

}  // namespace

// Gives not_applied for an effect that is missing or does not load, the transparent texture when
// there is nothing to draw or no size, and otherwise the texture drawn into. width and height are
// copies, so a render size that pass_size puts in them reaches draw_pass but not the caller.
int kvn_effectmanager::renderWithFx(kvn_cached_media* media, unsigned input_texture, const wxString& name,
                                    const kvn_wptr<kvn_widget>& owner, double width, double height) {
    kvn_fxpack* effect = ready_effect(name);
    if (!effect) return not_applied;
    if (!owner || (!media && input_texture == 0)) return static_cast<int>(transparent_texture());
    const std::pair<std::int32_t, std::int32_t> size = pass_size(*effect, media, input_texture, owner, width, height);
    if (size.first <= 0 || size.second <= 0) return static_cast<int>(transparent_texture());
    // The media is asked for the clip's current frame before bind_uniforms gets it; for other
    // owners this step is left out.
    if (auto* clip = dynamic_cast<kvn_clip*>(owner.get()); clip && media)
        media->prepare_frame(static_cast<int>(static_cast<unsigned>(clip->get_current_frame())), 4);
    return draw_pass(*effect, media, input_texture, owner, size, width, height);
}

int kvn_effectmanager::draw_pass(kvn_fxpack& effect, kvn_cached_media* media, unsigned input_texture,
                                 const kvn_wptr<kvn_widget>& owner, std::pair<std::int32_t, std::int32_t> size,
                                 double width, double height) {
    const GLuint out = acquire_pooled_texture(size.first, size.second, kvn_texture_usage::one_frame,
                                              kvn_texture_kind::uncompressed, GL_RGBA8);
    // Declared before the guards, so it is destroyed after them and this framebuffer is still
    // bound while they end.
    const effectmanager_pass_scope pass(*framebuffer);
    framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0, 0);
    // The framebuffer is shared by all effects, so attachments from an earlier use are detached.
    // With 8 draw buffers this clears attachments 1 to 7 and leaves only out.
    for (int i = 1; i < get_max_draw_buffers(); ++i)
        framebuffer->attach_texture(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    set_viewport_int(0, 0, size.first, size.second);
    glClear(GL_COLOR_BUFFER_BIT);
    const gl_capability_guard no_blending(GL_BLEND, false);
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    const gl_scissor_scope canvas_scissor;
    disable_scissor_test();
    const gl_identity_matrices_scope matrices;
    matrix_mode_projection();
    // The unit square fills the viewport: at 1920 by 1080 the point 0.5, 0.5 lands at pixel 960,
    // 540.
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    // The uniforms get width and height, not size. For a resting preload clip of 1920 by 1080
    // without accumulation buffers the target is 480 by 270, while the effect is told 1920 by
    // 1080.
    const bool bound = effect.bind_uniforms(media, input_texture, owner, {width, height});
    if (bound) draw_geometry(effect, media);
    // Runs after a failed bind too, since part of the effect's state may be bound by then.
    effect.unbind();
    if (!bound) {
        if (wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT))
            wxLogGeneric(wxLOG_Debug, "%s", "Quality warning: kvn_effectmanager::renderWithFx aborted with blacktex");
        return static_cast<int>(transparent_texture());
    }
    return static_cast<int>(out);
}

void kvn_effectmanager::draw_geometry(kvn_fxpack& effect, kvn_cached_media* media) const {
    if (effect.draws_patches()) {
        // One patch of the unit square's corners, each its own texture
        // coordinate.
        static const GLfloat corners[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
        // The GL default is 3 vertices per patch, which would leave the fourth corner out.
        glPatchParameteri(GL_PATCH_VERTICES, 4);
        kvn_gl.VertexPointer(2, GL_FLOAT, 0, corners);
        kvn_gl.ClientActiveTexture(GL_TEXTURE0);
        kvn_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        kvn_gl.TexCoordPointer(2, GL_FLOAT, 0, corners);
        kvn_gl.DrawArrays(GL_PATCHES, 0, 4);
        // Left on, the array would stay in use for later draws that set no coordinates of their
        // own.
        kvn_gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        return;
    }
    // HAP frames are stored bottom row first when an effect reads frames
    // at offsets: their texture coordinates are flipped.
    const bool flip =
        media && media->get_media_kind() == effectmanager_hap_media_kind && effect.get_has_frame_offset_texture();
    const kvn_rect square(0.0f, 0.0f, 1.0f, 1.0f);
    // Flipped, the vertical texture coordinate runs from 1 to 0 while the square still runs from 0
    // to 1.
    const kvn_rect coordinates = flip ? kvn_rect(0.0f, 1.0f, 1.0f, 0.0f) : square;
    draw_multitextured_quad(static_cast<int>(effect.get_texture_sizes().size()), square, coordinates);
}
