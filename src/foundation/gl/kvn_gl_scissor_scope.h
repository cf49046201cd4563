// gl_scissor_scope: holds the scissor test flag and rectangle as they were
// at its construction and restores them at its end.
//
//     gl_scissor_scope saved = save_scissor_state();            // only saves
//     gl_scissor_scope clip = push_scissor_intersection(rect);  // saves, narrows
//
// push_scissor_intersection takes corners (x1, y1, x2, y2). With the test
// on, the new scissor is the overlap of rect with the current scissor (all
// zeros when they do not overlap); with the test off, the test goes on with
// exactly rect. The end of the scope turns the test back off, if it was,
// and then leaves the whole canvas (0, 0, canvas_width, canvas_height) as
// the stored rectangle.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/math/kvn_rect.h"

class gl_scissor_scope {
public:
    gl_scissor_scope();                                  // save_scissor_state
    explicit gl_scissor_scope(const kvn_rect& corners);  // push_scissor_intersection
    ~gl_scissor_scope();                                 // restore_scissor_state
    gl_scissor_scope(const gl_scissor_scope&) = delete;
    gl_scissor_scope& operator=(const gl_scissor_scope&) = delete;

private:
    void restore_scissor_state();

    bool was_enabled_;
    kvn_gl_area saved_;  // zeros when the test was off
};

gl_scissor_scope save_scissor_state();
gl_scissor_scope push_scissor_intersection(const kvn_rect& corners);
