/*
 * Keeps one unlocked count shared by all callers and sets or clears the shell's suspended flag
 * from it.
 */
#include "foundation/desktop/kvn_render_blocking.h"

#include "foundation/system/kvn_shell_state.h"

namespace {
int depth = 0;
}  // namespace

void block_rendering() {
    ++depth;
    kvn_shell::set_rendering_suspended(true);
}

void unblock_rendering() {
    --depth;
    if (depth <= 0) kvn_shell::set_rendering_suspended(false);
}

int render_block_depth() { return depth; }
