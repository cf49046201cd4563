// gl_matrix_scope: selects the model-view matrix, pushes it, and by kind
//   1  loads the identity,
//   2  loads the identity that keeps only the current translation along z
//      (element 14), so drawing starts from the depth it was placed at,
//   3  loads the current matrix without its translation along z,
//   0 and any other kind: nothing more.
// Its end selects the model-view matrix again and pops it. All through the
// GL state layer. GUI thread only, with the program's GL context current.
#pragma once

class gl_matrix_scope {
public:
    explicit gl_matrix_scope(int kind = 0);
    ~gl_matrix_scope();
    gl_matrix_scope(const gl_matrix_scope&) = delete;
    gl_matrix_scope& operator=(const gl_matrix_scope&) = delete;
};
