// gl_identity_matrices_scope: pushes the projection and the model-view
// matrix and loads the identity into both (push_identity_projection_modelview).
// Its end (pop_projection_modelview) pops the projection, loads the identity
// into the texture matrix of every texture unit from the texture unit
// limit down to 0 (only unit 0 while the limit is not computed; directly in
// GL, the shadow texture stack is not touched) and pops the model-view.
// GUI thread only, with the program's GL context current.
#pragma once

class gl_identity_matrices_scope {
public:
    gl_identity_matrices_scope();
    ~gl_identity_matrices_scope();
    gl_identity_matrices_scope(const gl_identity_matrices_scope&) = delete;
    gl_identity_matrices_scope& operator=(const gl_identity_matrices_scope&) = delete;
};

void push_identity_projection_modelview();
void pop_projection_modelview();
