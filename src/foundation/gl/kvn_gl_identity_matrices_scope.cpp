/*
 * Gives drawing code identity matrices and takes them away again. The pops act on the stacks'
 * tops, so matrix pushes made in between must be balanced. Both functions leave the model-view
 * mode selected, whatever mode was current before.
 */
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"

gl_identity_matrices_scope::gl_identity_matrices_scope() { push_identity_projection_modelview(); }

gl_identity_matrices_scope::~gl_identity_matrices_scope() { pop_projection_modelview(); }

void push_identity_projection_modelview() {
    matrix_mode_projection();
    push_matrix();
    load_identity_matrix();
    matrix_mode_modelview();
    push_matrix();
    load_identity_matrix();
}

void pop_projection_modelview() {
    matrix_mode_projection();
    pop_matrix();
    matrix_mode_texture();
    // Counting down makes unit 0 the active texture unit when the loop ends.
    for (int unit = gl_shadow().texture_unit_limit; unit >= 0; --unit) {
        kvn_gl.ActiveTexture(GL_TEXTURE0 + unit);
        kvn_gl.LoadIdentity();
    }
    matrix_mode_modelview();
    pop_matrix();
}
