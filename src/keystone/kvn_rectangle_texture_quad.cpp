/*
 * Draws one textured quad with OpenGL's immediate mode.
 */
#include "keystone/kvn_rectangle_texture_quad.h"

void draw_rectangle_texture_quad(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, h);
    glVertex2f(0.0f, 1.0f);
    // Rectangle textures are addressed in texels, not from 0 to 1: the far corner of a 640 x 480
    // texture is (640, 480).
    glTexCoord2f(w, h);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(w, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
}
