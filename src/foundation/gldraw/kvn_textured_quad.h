// Draws textures onto rectangles in the current model-view space, with
// fixed-function GL and the GL state layer (colour, capabilities,
// matrices). The client vertex array must be enabled (the main canvas
// enables it once at set-up). GUI thread only, with the context current.
#pragma once
#include <GL/glew.h>

#include <functional>

#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"

// Draws rectangle with the texture coordinates texture_rect at the same
// corners, as a triangle fan, in fill colour, with GL_TEXTURE_2D on for
// the draw and as it was before afterwards. A texture name of 0 binds nothing and draws
// with the texture the caller has bound; any other name is bound for the
// draw and unbound afterwards. With outline, the rectangle's outline
// follows in the outline colour, 0.0001 nearer along z; the current colour
// stays the outline colour.
void draw_textured_quad(const kvn_rect& rectangle, const kvn_rect& texture_rect, GLuint texture, bool outline,
                        const kvn_color& fill, const kvn_color& outline_color);

// White, no outline.
void draw_textured_rect_default(const kvn_rect& rectangle, const kvn_rect& texture_rect, GLuint texture);
// Texture coordinates (0, 0, u, v), white, no outline.
void draw_textured_rect(const kvn_rect& rectangle, double u, double v, GLuint texture);
// Texture coordinates (0, 0, u, v).
void draw_textured_quad_colored(const kvn_rect& rectangle, double u, double v, GLuint texture, bool outline,
                                const kvn_color& fill, const kvn_color& outline_color);

// Draws a width x height texture as large as fits into target with its
// aspect ratio, centred, from a model-view that keeps only the current
// depth (rectangles in pixels). set_up, when it holds a callable, runs
// just before the texture is drawn (a shader for the texture, say).
void draw_texture_with_overlay(GLuint texture, int width, int height, const kvn_rect& target, bool outline,
                               std::function<void()> set_up);

// Draws rectangle with the same texture coordinates on texture-coordinate
// units count - 1 down to 0 (every unit when count is 0 or less). Binds
// no texture and sets no colour; ends with client texture unit 0 active.
void draw_multitextured_quad(int count, const kvn_rect& rectangle, const kvn_rect& texture_rect);
