/*
 * Keeps the scissor flag and rectangle in the shadow and passes changes on to GL. The rectangle is
 * stored and sent whether or not the test is on, so the two can be set in either order.
 */
#include "foundation/gl/kvn_gl_scissor.h"

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/system/kvn_shell_state.h"

void enable_scissor_test() {
    // This flag answers is_scissor_enabled; the capability map behind gl_enable decides whether GL
    // is called, so both have to change together.
    gl_shadow().scissor_enabled = true;
    gl_enable(GL_SCISSOR_TEST);
}

void disable_scissor_test() {
    gl_shadow().scissor_enabled = false;
    gl_disable(GL_SCISSOR_TEST);
}

bool is_scissor_enabled() { return gl_shadow().scissor_enabled; }

void set_scissor_rect(float x, float y, float width, float height) {
    kvn_gl_area& stored = gl_shadow().scissor;
    if (float_equals(x, stored.x) && float_equals(y, stored.y) && float_equals(width, stored.width) &&
        float_equals(height, stored.height)) {
        return;
    }
    // The shadow keeps the fractions: an x of 10.6 is stored as 10.6 while GL gets 10.
    stored = {x, y, width, height};
    kvn_gl.Scissor(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                   static_cast<GLsizei>(height));
}

kvn_gl_area get_scissor_rect() { return gl_shadow().scissor; }

kvn_rect get_scissor_corners() {
    const kvn_gl_area& s = gl_shadow().scissor;
    return {s.x, s.y, s.x + s.width, s.y + s.height};
}

void disable_scissor_to_canvas() {
    disable_scissor_test();
    set_scissor_rect(0.0f, 0.0f, static_cast<float>(kvn_shell::canvas_width()),
                     static_cast<float>(kvn_shell::canvas_height()));
}
