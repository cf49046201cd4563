/*
 * Creates the one shadow at the first call and returns a reference that callers write through.
 */
#include "foundation/gl/kvn_gl_shadow.h"

kvn_gl_shadow& gl_shadow() {
    static kvn_gl_shadow shadow;
    return shadow;
}
