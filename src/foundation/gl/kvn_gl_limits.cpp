/*
 * Answers limit queries from values cached in the GL shadow and computes the size of compressed
 * images by arithmetic alone. The integer limits share one helper; the anisotropy has its own
 * float path with the same rule.
 */
#include "foundation/gl/kvn_gl_limits.h"

#include <algorithm>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/math/kvn_float_compare.h"

namespace {

// cached refers to the field in the shadow itself, so the value written here serves the later
// calls.
int cached_int_limit(int& cached, GLenum name) {
    if (cached == 0) {
        GLint value = 0;
        kvn_gl.GetIntegerv(name, &value);
        cached = value;
    }
    return cached;
}

// The legacy S3TC names of the same formats.
constexpr GLenum rgb_s3tc = 0x83A0;
constexpr GLenum rgb4_s3tc = 0x83A1;
constexpr GLenum rgba_s3tc = 0x83A2;
constexpr GLenum rgba4_s3tc = 0x83A3;

std::size_t bytes_per_block(GLenum format) {
    switch (format) {
        case rgb_s3tc:
        case rgb4_s3tc:
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
        case GL_COMPRESSED_RED_RGTC1: return 8;
        case rgba_s3tc:
        case rgba4_s3tc:
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        case GL_COMPRESSED_RGBA_BPTC_UNORM: return 16;
        default: return 0;
    }
}

// Rounds up to a multiple of 4 by adding 3 and clearing the two lowest bits: 5 gives 8, 8 stays 8,
// 0 stays 0.
std::size_t whole_blocks(int pixels) { return static_cast<std::size_t>((pixels + 3) & ~3); }

}  // namespace

float get_max_anisotropy() {
    float& cached = gl_shadow().max_anisotropy;
    if (float_equals(cached, 0.0f)) {
        GLfloat value = 0.0f;
        kvn_gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        cached = value;
    }
    return cached;
}

int get_max_texture_size() { return cached_int_limit(gl_shadow().max_texture_size, GL_MAX_TEXTURE_SIZE); }

int get_max_texture_coords() { return cached_int_limit(gl_shadow().max_texture_coords, GL_MAX_TEXTURE_COORDS); }

int get_max_draw_buffers() { return cached_int_limit(gl_shadow().max_draw_buffers, GL_MAX_DRAW_BUFFERS); }

std::size_t compressed_image_size(int width, int height, int /*depth*/, GLenum internal_format) {
    const std::size_t block_bytes = bytes_per_block(internal_format);
    if (block_bytes == 0) return 0;
    // 16 pixels a block: 8 bytes a block is half a byte a pixel.
    const std::size_t pixels = whole_blocks(width) * whole_blocks(height);
    // A 5 x 5 DXT1 image counts as 8 x 8 = 64 pixels, and 64 * 8 / 16 = 32 bytes, four blocks of
    // 8. An image with a zero side has 0 pixels and is raised to one block.
    return std::max(pixels * block_bytes / 16, block_bytes);
}
