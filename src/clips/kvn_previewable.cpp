#include "clips/kvn_previewable.h"

#include <cstdlib>
#include <memory>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

// Shared by every instance; GUI thread only, so no lock.
std::unique_ptr<FramebufferObject> preview_framebuffer;
int live_previewables = 0;

// Made with the first instance while GL's entry points are loaded (always so
// in the program: the main canvas loads them before any show object
// exists); an instance made without GL, as in tests of its owner, leaves
// it to the first render.
FramebufferObject& made_preview_framebuffer() {
    if (!preview_framebuffer) preview_framebuffer = std::make_unique<FramebufferObject>();
    return *preview_framebuffer;
}

bool gl_entry_points_loaded() { return glGenFramebuffers != nullptr; }

}  // namespace

bool is_real_preview_texture(GLuint texture) { return texture != 0 && texture != blacktex(); }

kvn_previewable::kvn_previewable() : texture_(blacktex()) {
    if (gl_entry_points_loaded()) made_preview_framebuffer();
    ++live_previewables;
}

kvn_previewable::~kvn_previewable() {
    if (--live_previewables == 0) preview_framebuffer.reset();
    // Owners made without GL (tests of clips) never held a texture; owners
    // that outlive the pool (shut-down) must not ask it for anything.
    if (has_preview_texture() && registered_texture_pool()) release_pooled_texture(texture_);
    close_image_memory();
}

FramebufferObject* kvn_previewable::shared_preview_framebuffer() { return preview_framebuffer.get(); }

void kvn_previewable::apply_preview_shading(bool /*begin*/) {}

bool kvn_previewable::has_preview_texture() const { return is_real_preview_texture(texture_); }

GLuint kvn_previewable::get_preview_texture() {
    if (width_ == 0 || height_ == 0) return blacktex();
    if (!has_preview_texture()) {
        texture_ =
            acquire_pooled_texture(width_, height_, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    }
    return texture_;
}

void kvn_previewable::bind_preview_texture() { glBindTexture(GL_TEXTURE_2D, get_preview_texture()); }

void kvn_previewable::release_preview_texture() {
    release_pooled_texture(texture_);
    texture_ = 0;  // the black texture is not the pool's to zero
}

void kvn_previewable::render_preview_default(GLuint source, bool with_shading) {
    render_preview(source, kvn_default_preview_size, with_shading);
}

void kvn_previewable::update_preview_default() { update_preview(kvn_default_preview_size, false); }

void kvn_previewable::render_preview(GLuint source, kvn_preview_size size, bool with_shading) {
    if (!is_real_preview_texture(source)) return;
    const bool mirror_x = size.width < 0;
    const bool mirror_y = size.height < 0;
    const std::int32_t width = std::abs(size.width);
    const std::int32_t height = std::abs(size.height);
    if (width == 0 || height == 0) return;
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        release_preview_texture();
    }
    draw_into_preview(source, mirror_x, mirror_y, with_shading);
}

void kvn_previewable::draw_into_preview(GLuint source, bool mirror_x, bool mirror_y, bool with_shading) {
    gl_scissor_scope saved_scissor = save_scissor_state();
    disable_scissor_test();
    gl_capability_guard no_depth(GL_DEPTH_TEST, false);

    FramebufferObject& framebuffer = made_preview_framebuffer();
    framebuffer.bind();
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, get_preview_texture(), 0, 0);

    const kvn_rect saved_viewport = get_viewport_rect();
    set_viewport_int(0, 0, width_, height_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    {
        gl_identity_matrices_scope identity;
        matrix_mode_projection();
        set_ortho(mirror_x ? 1.0f : 0.0f, mirror_x ? 0.0f : 1.0f, mirror_y ? 1.0f : 0.0f, mirror_y ? 0.0f : 1.0f, -1.0f,
                  1.0f);
        matrix_mode_modelview();

        if (with_shading) apply_preview_shading(true);
        draw_textured_rect(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0, 1.0, source);
        if (with_shading) apply_preview_shading(false);
    }
    framebuffer.unbind();
    set_viewport(saved_viewport);
}
