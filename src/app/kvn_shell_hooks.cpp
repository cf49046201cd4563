/*
 * Keeps the single hook table, built empty on first use.
 */
#include "app/kvn_shell_hooks.h"

kvn_shell_hooks& shell_hooks() {
    static kvn_shell_hooks hooks;
    return hooks;
}
