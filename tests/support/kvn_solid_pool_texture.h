// A kept texture of the pool filled with one colour, for GL tests that feed
// passes a picture of a known colour. The pool (and a GL context) must exist.
#pragma once
#include <GL/glew.h>

#include <vector>

#include "media/textures/kvn_texture_pool.h"
#include "support/kvn_test_pixels.h"

namespace kvn_test {

inline GLuint solid_pool_texture(int width, int height, const rgba& colour) {
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    const GLuint texture =
        acquire_pooled_texture(width, height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace kvn_test
