/*
 * Holds the process's one set of hooks, created on first use.
 */
#include "render/kvn_render_hooks.h"

kvn_render_hooks& render_hooks() {
    static kvn_render_hooks hooks;
    return hooks;
}
