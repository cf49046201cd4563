// The GL state layer's matrices: one shadow stack per matrix mode and the
// current mode. Each operation works on the stack of the current mode and
// calls the GL function of the same meaning, so matrix queries never need
// a glGet. An operation on the top of an empty stack first pushes the
// identity (load_matrix on an empty stack thus leaves the given matrix);
// the stacks have no depth limit of their own.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <array>
#include <deque>

#include "foundation/math/kvn_mat4.h"

// glMatrixMode, called only when the mode changes.
void matrix_mode_modelview();
void matrix_mode_projection();
void matrix_mode_texture();

void push_matrix();                                // glPushMatrix: the stack receives a copy of its top
void pop_matrix();                                 // glPopMatrix: the top is removed (only GL on an empty stack)
void load_identity_matrix();                       // glLoadIdentity
void load_matrix(const kvn_mat4& matrix);          // glLoadMatrixf
void load_matrix(const float* matrix);             // glLoadMatrixf, 16 floats
void mult_matrix(const kvn_mat4& matrix);          // glMultMatrixf: top = top x matrix
void translate_matrix(float x, float y, float z);  // glTranslated
// glScaled; nothing at all when all three factors equal 1 (float_equals).
void scale_matrix(float x, float y, float z);
// glRotated by degrees about (x, y, z); nothing at all when the angle
// equals 0 (float_equals).
void rotate_matrix(float degrees, float x, float y, float z);
void set_ortho(float left, float right, float bottom, float top, float near_value, float far_value);

// The top of the model-view or projection stack, named by
// GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX (GL_TEXTURE_MATRIX names the
// texture stack; any other name throws std::invalid_argument).
kvn_mat4 get_matrix_copy(GLenum name);
std::array<double, 16> get_matrix_copy_double(GLenum name);
kvn_mat4& get_current_matrix(GLenum name);
std::deque<kvn_mat4>& get_matrix_stack(GLenum name);
