/*
 * Holds the program's single hook table, made on first use.
 */
#include "net/kvn_osc_hooks.h"

kvn_osc_hooks& osc_hooks() {
    static kvn_osc_hooks hooks;
    return hooks;
}
