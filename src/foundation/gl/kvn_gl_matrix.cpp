/*
 * Carries out each matrix operation twice, once in GL and once on the shadow stack of the current
 * mode, so that both hold the same matrices. The matrices are column-major as in GL: elements 0 to
 * 3 are the first column and 12 to 14 the translation. Code that changes GL's matrices or mode
 * directly leaves the shadow behind.
 */
#include "foundation/gl/kvn_gl_matrix.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/math/kvn_float_compare.h"

namespace {

constexpr float radians_per_degree = 0.017453292f;

// Must agree with the indices in get_matrix_stack. Any mode other than projection and texture
// falls to the model-view stack.
std::size_t stack_index_of_mode(GLenum mode) {
    switch (mode) {
        case GL_PROJECTION: return 1;
        case GL_TEXTURE: return 2;
        default: return 0;
    }
}

std::deque<kvn_mat4>& current_stack() {
    kvn_gl_shadow& shadow = gl_shadow();
    return shadow.matrix_stacks[stack_index_of_mode(shadow.matrix_mode)];
}

// The top of a stack, an identity pushed first when it is empty.
kvn_mat4& top_of(std::deque<kvn_mat4>& stack) {
    if (stack.empty()) stack.push_back(mat4_identity());
    return stack.back();
}

kvn_mat4& current_top() { return top_of(current_stack()); }

void select_mode(GLenum mode) {
    kvn_gl_shadow& shadow = gl_shadow();
    // GL is not called when the shadow already has this mode, so a mode set past this function
    // would stay unnoticed and later operations would hit the wrong GL matrix.
    if (shadow.matrix_mode == mode) return;
    kvn_gl.MatrixMode(mode);
    shadow.matrix_mode = mode;
}

}  // namespace

void matrix_mode_modelview() { select_mode(GL_MODELVIEW); }

void matrix_mode_projection() { select_mode(GL_PROJECTION); }

void matrix_mode_texture() { select_mode(GL_TEXTURE); }

void push_matrix() {
    kvn_gl.PushMatrix();
    std::deque<kvn_mat4>& stack = current_stack();
    // On an empty stack this leaves two identities, the base and its copy, so the matching pop
    // still leaves one entry.
    const kvn_mat4 top = top_of(stack);
    stack.push_back(top);
}

void pop_matrix() {
    kvn_gl.PopMatrix();
    std::deque<kvn_mat4>& stack = current_stack();
    // The last entry may go too; the next operation on the top then starts from a new identity.
    if (!stack.empty()) stack.pop_back();
}

void load_identity_matrix() {
    kvn_gl.LoadIdentity();
    current_top() = mat4_identity();
}

void load_matrix(const kvn_mat4& matrix) {
    kvn_gl.LoadMatrixf(matrix.data());
    current_top() = matrix;
}

void load_matrix(const float* matrix) {
    kvn_mat4 copy;
    std::copy(matrix, matrix + 16, copy.begin());
    load_matrix(copy);
}

void mult_matrix(const kvn_mat4& matrix) {
    kvn_gl.MultMatrixf(matrix.data());
    kvn_mat4& top = current_top();
    // The new matrix goes on the right, as in GL, so the transformation added last reaches the
    // vertices first.
    top = mat4_multiply(top, matrix);
}

void translate_matrix(float x, float y, float z) {
    kvn_gl.Translated(x, y, z);
    kvn_mat4& m = current_top();
    // Multiplying by a translation changes only the fourth column. The shift is measured in the
    // matrix's own axes: with a scale of 2 in m[0], x = 3 adds 6 to m[12].
    for (int row = 0; row < 4; ++row) m[12 + row] += x * m[row] + y * m[4 + row] + z * m[8 + row];
}

void scale_matrix(float x, float y, float z) {
    if (float_equals(x, 1.0f) && float_equals(y, 1.0f) && float_equals(z, 1.0f)) return;
    kvn_gl.Scaled(x, y, z);
    kvn_mat4& m = current_top();
    const float factors[3] = {x, y, z};
    // Only the first three columns are scaled, so the translation in the fourth stays as it is.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) m[column * 4 + row] *= factors[column];
    }
}

void rotate_matrix(float degrees, float x, float y, float z) {
    if (float_equals(degrees, 0.0f)) return;
    kvn_gl.Rotated(degrees, x, y, z);
    kvn_mat4& top = current_top();
    top = mat4_rotate(top, degrees * radians_per_degree, x, y, z);
}

// Multiplies onto the current matrix instead of replacing it, so load the identity first for a
// plain projection. The two values of each pair must differ, as their difference is a divisor.
// With left 0 and right 800, ortho[0] is 0.0025 and ortho[12] is -1, which maps x = 0 to -1 and x
// = 800 to 1.
void set_ortho(float left, float right, float bottom, float top, float near_value, float far_value) {
    kvn_gl.Ortho(left, right, bottom, top, near_value, far_value);
    kvn_mat4 ortho{};
    ortho[0] = 2.0f / (right - left);
    ortho[5] = 2.0f / (top - bottom);
    ortho[10] = -2.0f / (far_value - near_value);
    ortho[12] = -(right + left) / (right - left);
    ortho[13] = -(top + bottom) / (top - bottom);
    ortho[14] = -(far_value + near_value) / (far_value - near_value);
    ortho[15] = 1.0f;
    kvn_mat4& current = current_top();
    current = mat4_multiply(current, ortho);
}

std::deque<kvn_mat4>& get_matrix_stack(GLenum name) {
    kvn_gl_shadow& shadow = gl_shadow();
    switch (name) {
        case GL_MODELVIEW_MATRIX: return shadow.matrix_stacks[0];
        case GL_PROJECTION_MATRIX: return shadow.matrix_stacks[1];
        case GL_TEXTURE_MATRIX: return shadow.matrix_stacks[2];
        default: throw std::invalid_argument("get_matrix_stack: not a matrix name: " + std::to_string(name));
    }
}

// The reference is the shadow's own entry: writing through it does not reach GL, and a pop of that
// entry ends its life.
kvn_mat4& get_current_matrix(GLenum name) { return top_of(get_matrix_stack(name)); }

kvn_mat4 get_matrix_copy(GLenum name) { return get_current_matrix(name); }

std::array<double, 16> get_matrix_copy_double(GLenum name) {
    const kvn_mat4& m = get_current_matrix(name);
    std::array<double, 16> copy;
    std::copy(m.begin(), m.end(), copy.begin());
    return copy;
}
