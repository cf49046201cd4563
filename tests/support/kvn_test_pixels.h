// Pixels that tests read back from GL: the one pixel type, the picture of a
// read region and the readers that fill them. Everything is RGBA8 with rows
// bottom-up, as GL keeps them (row 0 is the bottom row; X and picture files
// count rows from the top).
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kvn_test {

// Red, green, blue and alpha of one pixel.
using rgba = std::array<unsigned char, 4>;

// Every channel of got within tolerance of want.
::testing::AssertionResult near_rgba(const rgba& got, const rgba& want, int tolerance);

// The pixel (x, y) of RGBA bytes that are width pixels wide.
rgba pixel_at(const std::vector<unsigned char>& bytes, int width, int x, int y);

// The RGBA bytes of a picture read back, width x height, rows bottom-up.
struct picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;

    rgba at(int x, int y) const { return pixel_at(bytes, width, x, y); }
};

// The width x height pixels from (x, y) up and to the right of the bound
// read framebuffer's read buffer (GL coordinates, y up), after everything
// drawn so far has finished.
picture read_framebuffer(int x, int y, int width, int height);

// The same from the back buffer of the current window's context.
picture read_back_region(int x, int y, int width, int height);

// The lower-left width x height pixels of the back buffer, rows bottom-up.
std::vector<unsigned char> read_back_buffer(int width, int height);

// One pixel of the back buffer (GL coordinates, y up).
rgba read_back_pixel(int x, int y);

// The bytes of level 0 of a 2D texture that is width x height, in format
// (GL_RGBA or GL_BGRA: 4 bytes a pixel, GL_RGB: 3), rows bottom-up. GL
// decompresses block-compressed textures; the bound 2D texture stays.
std::vector<unsigned char> read_texture(GLuint texture, int width, int height, GLenum format = GL_RGBA);

// Level 0 of a 2D texture at the size GL gives it, RGBA.
picture read_texture(GLuint texture);

}  // namespace kvn_test
