/*
 * Pushes a model-view matrix, adjusts the copy by kind and pops it at the end. Pushes made inside
 * the scope must be popped before it ends.
 */
#include "foundation/gl/kvn_gl_matrix_scope.h"

#include <GL/glew.h>

#include "foundation/gl/kvn_gl_matrix.h"

gl_matrix_scope::gl_matrix_scope(int kind) {
    matrix_mode_modelview();
    push_matrix();
    switch (kind) {
        case identity: load_identity_matrix(); break;
        case keep_depth_only: {
            kvn_mat4 depth_only = mat4_identity();
            // Read before load_matrix, which overwrites this same top entry.
            depth_only[14] = get_current_matrix(GL_MODELVIEW_MATRIX)[14];
            load_matrix(depth_only);
            break;
        }
        case drop_depth: {
            kvn_mat4 flat = get_current_matrix(GL_MODELVIEW_MATRIX);
            flat[14] = 0.0f;
            load_matrix(flat);
            break;
        }
        default: break;
    }
}

gl_matrix_scope::~gl_matrix_scope() {
    // The scope's content may have left another mode selected, and pop_matrix works on the current
    // mode's stack.
    matrix_mode_modelview();
    pop_matrix();
}
