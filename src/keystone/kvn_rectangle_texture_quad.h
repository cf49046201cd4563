// Draws a rectangle texture of width x height texels over the unit square
// (0, 0)-(1, 1) of the current matrices, in white, texel (0, 0) at (0, 0).
// The caller has GL_TEXTURE_RECTANGLE enabled; the texture is unbound again
// afterwards.
#pragma once
#include <GL/glew.h>

void draw_rectangle_texture_quad(GLuint texture, int width, int height);
