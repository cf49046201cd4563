// Drawing into pooled textures through the pool's framebuffer object.
#include <array>

#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"

namespace {

// Binds the shared framebuffer with the texture at colour attachment 0,
// selected for reading and drawing. Read and draw buffers belong to the
// framebuffer object, so the window's own stay as they were.
FramebufferObject& bind_pool_framebuffer_to(GLuint texture) {
    // Throws when no store is registered, so callers need the pool to exist.
    FramebufferObject& framebuffer = kvn_texture_pool_store::required().framebuffer();
    framebuffer.bind();
    framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0, 0);
    return framebuffer;
}

// rect selects the region of source; its x and y do not offset the result. glCopyTexImage2D
// redefines level 0 of destination, so a rect of {10, 20, 64, 32} leaves it 64 x 32. The texture
// is detached before unbinding, so the shared framebuffer keeps no reference to a texture that may
// later be deleted.
void copy_uncompressed_through_framebuffer(GLuint source, GLuint destination, const kvn_texture_rect& rect) {
    FramebufferObject& framebuffer = bind_pool_framebuffer_to(source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, destination);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rect.x, rect.y, rect.width, rect.height, 0);
    framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0, 0);
    framebuffer.unbind();
}

// The bound texture's compressed level 0 goes through a pixel buffer into
// the region of destination.
void copy_compressed_through_pixel_buffer(GLuint destination, const kvn_texture_rect& rect) {
    // These queries read the bound source, so they must come before destination is bound. The
    // whole level is copied, therefore rect's width and height must match the source: a 64 x 64
    // DXT1 image is 16 * 16 blocks of 8 bytes, 2048 in all.
    GLint internal_format = 0;
    GLint size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal_format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_COPY);
    glGetCompressedTexImage(GL_TEXTURE_2D, 0, nullptr);
    // A pack buffer left bound would make later readbacks treat their client pointers as offsets
    // into it.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glBindTexture(GL_TEXTURE_2D, destination);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height,
                              static_cast<GLenum>(internal_format), size, nullptr);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

}  // namespace

void release_texture_pool_framebuffer() {
    if (kvn_texture_pool_store* store = kvn_texture_pool_store::registered()) store->release_framebuffer();
}

void clear_texture(GLuint& texture, const float colour[4]) {
    // Tested before the store is required, so a late clear during shut-down returns instead of
    // throwing.
    if (kvn_shell::is_shutting_down()) return;
    FramebufferObject& framebuffer = bind_pool_framebuffer_to(texture);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    const auto [width, height] = pooled_texture_size(GL_TEXTURE_2D, texture);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    set_viewport_int(0, 0, width, height);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is set to transparent black, not to its previous value; code that clears
    // with another colour has to set it again. The viewport, by contrast, is put back as it was.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0, 0);
    framebuffer.unbind();
    set_viewport_int(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void clear_texture_default(GLuint& texture) {
    constexpr std::array<float, 4> opaque_black{0.0f, 0.0f, 0.0f, 1.0f};
    clear_texture(texture, opaque_black.data());
}

// The path is chosen from the bound texture, not from source, and the compressed path never uses
// the source name. Callers must therefore have source bound to GL_TEXTURE_2D; on return
// destination is bound there instead.
void copy_read_buffer_to_texture(GLuint source, GLuint destination, kvn_texture_rect rect) {
    GLint compressed = GL_FALSE;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    if (compressed == GL_TRUE) {
        copy_compressed_through_pixel_buffer(destination, rect);
    } else {
        copy_uncompressed_through_framebuffer(source, destination, rect);
    }
}
