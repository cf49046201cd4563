// The shared constant textures, made through the pool and protected there.
#include "media/textures/kvn_texture_pool_shared.h"

#include <array>

#include "foundation/gldraw/kvn_checker_texture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"

namespace {

// One texture of the pool with tag 2, filled by one upload of unsigned bytes.
GLuint make_shared_texture(int width, int height, GLenum format, const unsigned char* pixels) {
    kvn_texture_pool_store& store = kvn_texture_pool_store::required();
    // acquire may return a texture from the free list, still holding its last user's pixels, so
    // the upload below has to cover the full width and height.
    const GLuint texture =
        store.acquire(width, height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, format);
    // Keeps release_variable and release_with_tag from moving the texture to the free list, where
    // a later acquire could hand it to someone who draws over it.
    store.protect(texture);
    // make_texture leaves a new texture bound, but one reused from the free list is not, so the
    // upload binds it itself.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of these sizes need no unpack alignment beyond the default.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

GLuint make_shared_checker_texture() {
    constexpr unsigned char light = 153;
    constexpr unsigned char dark = 46;
    // Two rows of two RGBA texels, 16 bytes: light, dark, then dark, light. The alpha byte is 46
    // in all four.
    constexpr std::array<unsigned char, 16> pixels{light, light, light, dark, dark,  dark,  dark,  dark,
                                                   dark,  dark,  dark,  dark, light, light, light, dark};
    const GLuint texture = make_shared_texture(2, 2, GL_RGBA, pixels.data());
    // Replaces the linear filter and edge clamp set by make_texture. A protected texture never
    // reaches the free list, so no later acquirer inherits these settings.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

}  // namespace

void kvn_texture_pool_shared::forget() {
    *this = kvn_texture_pool_shared{};
    set_media_checker_texture(0);
}

void create_shared_textures() {
    kvn_texture_pool_store& store = kvn_texture_pool_store::required();
    kvn_texture_pool_shared& shared = store.shared();
    // made() tests black alone, so a repeated call ends here; after forget() the next call makes
    // all four again.
    if (shared.made()) return;
    constexpr std::array<unsigned char, 3> black{0, 0, 0};
    constexpr std::array<unsigned char, 4> transparent{0, 0, 0, 0};
    constexpr std::array<unsigned char, 4> white{255, 255, 255, 255};
    shared.black = make_shared_texture(1, 1, GL_RGB, black.data());
    shared.transparent = make_shared_texture(1, 1, GL_RGBA, transparent.data());
    shared.white = make_shared_texture(1, 1, GL_RGBA, white.data());
    shared.checker = make_shared_checker_texture();
    set_media_checker_texture(shared.checker);
    // Called only for its side effect, the construction on first use; the result is not needed.
    store.framebuffer();
}

namespace {

// The registered store's shared textures; none (all 0) without a store.
kvn_texture_pool_shared registered_shared_textures() {
    kvn_texture_pool_store* store = kvn_texture_pool_store::registered();
    return store ? store->shared() : kvn_texture_pool_shared{};
}

}  // namespace

// These four getters make nothing: they return 0 before create_shared_textures has run and again
// after forget().
GLuint blacktex() { return registered_shared_textures().black; }
GLuint transparent_texture() { return registered_shared_textures().transparent; }
GLuint white_texture() { return registered_shared_textures().white; }
GLuint checker_texture() { return registered_shared_textures().checker; }
