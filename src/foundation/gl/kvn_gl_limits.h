// GL limits, asked from GL while the cached value is still 0 (a limit GL
// reports as 0 is asked again next time), and the byte size of
// block-compressed images. GUI thread only, with the context current.
#pragma once
#include <GL/glew.h>

#include <cstddef>

float get_max_anisotropy();    // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
int get_max_texture_size();    // GL_MAX_TEXTURE_SIZE
int get_max_texture_coords();  // GL_MAX_TEXTURE_COORDS
int get_max_draw_buffers();    // GL_MAX_DRAW_BUFFERS

// Bytes of a width x height image in a block-compressed format, counted in
// whole 4x4 blocks: 8 bytes a block for the DXT1 and RGTC1 families (at
// least 8), 16 for DXT3, DXT5 and BPTC (at least 16), 0 for any other
// format. The depth is not used. Needs no GL.
std::size_t compressed_image_size(int width, int height, int depth, GLenum internal_format);
