// kvn_shell_outputs: what the shell asks of the output windows: made once
// the main canvas exists, their swap control and the first one's focus at
// start-up, drawn and swapped after the main canvas's swap in every frame,
// and destroyed when the main frame closes. The output windows' part of
// the composition implements it and hands it to the application
// (kvnApp::attach_outputs), which hands it to the main frame and the main
// canvas. Without it those steps do nothing.
//
// GUI thread only.
#pragma once

class kvn_shell_outputs {
public:
    virtual ~kvn_shell_outputs() = default;

    // Start-up.
    virtual void create() = 0;
    virtual void apply_vsync() = 0;
    virtual void focus_first() = 0;

    // One frame, after the main canvas's swap.
    virtual void render() = 0;
    virtual void swap() = 0;

    // The main frame's close.
    virtual void destroy() = 0;
};
