// Making the main canvas current again. Whoever makes another canvas
// (an output window's, a detached panel's) current with the shared
// context hands the context back to the main canvas before returning,
// also when an exception passes: main_canvas_current_scope does that at
// its end.
//
// GUI thread only.
#pragma once

// Makes the main canvas (the shell's record of the main windows) current
// with the shared context; nothing while there is no main canvas.
void kvn_make_main_canvas_current();

class main_canvas_current_scope {
public:
    main_canvas_current_scope() = default;
    ~main_canvas_current_scope();
    main_canvas_current_scope(const main_canvas_current_scope&) = delete;
    main_canvas_current_scope& operator=(const main_canvas_current_scope&) = delete;
};
