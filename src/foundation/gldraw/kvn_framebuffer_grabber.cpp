#include "foundation/gldraw/kvn_framebuffer_grabber.h"

#include <cstddef>
#include <cstring>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_bgra_swap.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"

namespace {
constexpr int grab_texture_usage = 1;
}  // namespace

kvn_framebuffer_grabber::~kvn_framebuffer_grabber() {
    reader_.resize(0, 0, GL_BGRA);
    release_texture();
}

void kvn_framebuffer_grabber::set_size(int width, int height) {
    // A new size deletes the reader's buffers, and with them the kept pixels.
    if (width != width_ || height != height_) pixels_ = nullptr;
    width_ = width;
    height_ = height;
    reader_.resize(width, height, GL_BGRA);
}

void kvn_framebuffer_grabber::release_texture() {
    if (texture_ == 0) return;
    release_pooled_texture(texture_);
    texture_ = 0;
}

GLuint kvn_framebuffer_grabber::target_texture() {
    if (texture_ != 0 && texture_width_ == width_ && texture_height_ == height_) return texture_;
    release_texture();
    // The pool may bind textures while it creates one: the caller's source
    // texture must stay bound.
    GLint source = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &source);
    texture_ = acquire_pooled_texture(width_, height_, grab_texture_usage, pooled_texture_uncompressed, GL_RGBA8);
    kvn_gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(source));
    texture_width_ = width_;
    texture_height_ = height_;
    return texture_;
}

// The unit square in an orthographic (0..1) projection, over the viewport
// of the whole offscreen texture; viewport and matrices are restored.
void kvn_framebuffer_grabber::draw_source(double s1, double t1, double s2, double t2) {
    const kvn_rect saved_viewport = get_viewport_rect();
    set_viewport_int(0, 0, width_, height_);
    matrix_mode_modelview();
    push_matrix();
    load_identity_matrix();
    matrix_mode_projection();
    push_matrix();
    load_identity_matrix();
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set_color(kvn_colors::white);
    draw_textured_rect_default(
        kvn_rect(0.0f, 0.0f, 1.0f, 1.0f),
        kvn_rect(static_cast<float>(s1), static_cast<float>(t1), static_cast<float>(s2), static_cast<float>(t2)), 0);

    matrix_mode_projection();
    pop_matrix();
    matrix_mode_modelview();
    pop_matrix();
    set_viewport(saved_viewport);
}

void kvn_framebuffer_grabber::grab(double s1, double t1, double s2, double t2) {
    if (width_ == 0 || height_ == 0) return;
    const GLuint texture = target_texture();
    framebuffer_.bind();
    framebuffer_.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0, 0);
    // Read and draw buffer belong to the bound framebuffer object: the
    // window framebuffer's buffers (the layer's stacks) stay as they are.
    kvn_gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    kvn_gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
    draw_source(s1, t1, s2, t2);
    pixels_ = reader_.read(0, 0);
    FramebufferObject::bind_default();
}

void kvn_framebuffer_grabber::copy_to(unsigned char* destination) {
    if (pixels_ == nullptr) return;
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (four_bytes_) {
        std::memcpy(destination, pixels_, count * 4);
        swap_bgra(destination, static_cast<int>(count * 4));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            destination[i * 3 + 0] = pixels_[i * 4 + 2];
            destination[i * 3 + 1] = pixels_[i * 4 + 1];
            destination[i * 3 + 2] = pixels_[i * 4 + 0];
        }
    }
    reader_.unmap();
    pixels_ = nullptr;
}
