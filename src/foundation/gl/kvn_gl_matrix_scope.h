// gl_matrix_scope: selects the model-view matrix, pushes it, and by kind
//   identity (1)        loads the identity,
//   keep_depth_only (2) loads the identity that keeps only the current
//                       translation along z (element 14), so drawing starts
//                       from the depth it was placed at,
//   drop_depth (3)      loads the current matrix without its translation
//                       along z,
//   push_only (0) and any other kind: nothing more.
// Its end selects the model-view matrix again and pops it. All through the
// GL state layer. GUI thread only, with the program's GL context current.
#pragma once

class gl_matrix_scope {
public:
    static constexpr int push_only = 0;
    static constexpr int identity = 1;
    static constexpr int keep_depth_only = 2;
    static constexpr int drop_depth = 3;

    explicit gl_matrix_scope(int kind = push_only);
    ~gl_matrix_scope();
    gl_matrix_scope(const gl_matrix_scope&) = delete;
    gl_matrix_scope& operator=(const gl_matrix_scope&) = delete;
};
