// A nestable guard during which the main canvas neither updates nor paints
// (kvn_shell::rendering_suspended). Held while a show loads, while the main
// frame closes and around long dialogs.
//
// Threads: GUI thread.
#pragma once

// Adds one to the nesting depth and suspends rendering.
void block_rendering();
// Takes one off the depth; rendering resumes when the depth is 0 or less.
void unblock_rendering();
// The current nesting depth.
int render_block_depth();

// block_rendering for its lifetime, also when an exception leaves the scope.
class render_block_scope {
public:
    render_block_scope() { block_rendering(); }
    ~render_block_scope() { unblock_rendering(); }
    render_block_scope(const render_block_scope&) = delete;
    render_block_scope& operator=(const render_block_scope&) = delete;
};
