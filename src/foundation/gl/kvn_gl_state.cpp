/*
 * Compares or records each requested state in the shadow before or after the GL call, so getters
 * answer without asking GL. Capabilities are the exception at their first use, when the real state
 * is read from GL into the map.
 */
#include "foundation/gl/kvn_gl_state.h"

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/math/kvn_float_compare.h"

void set_color(const kvn_color& color) {
    kvn_color& current = gl_shadow().color;
    // Compared with the colour last sent, which a skipped call leaves unchanged, so many tiny
    // steps add up until one is sent.
    if (float_equals(color.r, current.r) && float_equals(color.g, current.g) && float_equals(color.b, current.b) &&
        float_equals(color.a, current.a)) {
        return;
    }
    kvn_gl.Color4f(color.r, color.g, color.b, color.a);
    current = color;
}

kvn_color get_current_color() { return gl_shadow().color; }

void set_viewport(const kvn_rect& position_size) {
    set_viewport_int(static_cast<int>(position_size.x1), static_cast<int>(position_size.y1),
                     static_cast<int>(position_size.x2), static_cast<int>(position_size.y2));
}

void set_viewport_int(int x, int y, int width, int height) {
    kvn_gl.Viewport(x, y, width, height);
    gl_shadow().viewport = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                            static_cast<float>(height)};
}

kvn_gl_area get_viewport() { return gl_shadow().viewport; }

kvn_rect get_viewport_rect() {
    const kvn_gl_area& v = gl_shadow().viewport;
    // Width and height go into x2 and y2, so the result can be handed straight back to
    // set_viewport.
    return {v.x, v.y, v.width, v.height};
}

bool get_gl_capability(GLenum capability) {
    auto& capabilities = gl_shadow().capabilities;
    const auto known = capabilities.find(capability);
    if (known != capabilities.end()) return known->second;
    const bool on = get_gl_boolean(capability);
    capabilities.emplace(capability, on);
    return on;
}

bool set_gl_capability(GLenum capability, bool on) {
    // In GL these two switches belong to the active texture unit, so a single map entry could not
    // describe them.
    if (capability == GL_TEXTURE_2D || capability == GL_TEXTURE_RECTANGLE) {
        if (on) {
            kvn_gl.Enable(capability);
        } else {
            kvn_gl.Disable(capability);
        }
        return !on;
    }
    // Must come before the store below: at the first use it asks GL, so a capability that is
    // already on is not enabled again.
    const bool previous = get_gl_capability(capability);
    gl_shadow().capabilities[capability] = on;
    if (on != previous) {
        if (on) {
            kvn_gl.Enable(capability);
        } else {
            kvn_gl.Disable(capability);
        }
    }
    return previous;
}

void gl_enable(GLenum capability) { set_gl_capability(capability, true); }

void gl_disable(GLenum capability) { set_gl_capability(capability, false); }

bool get_gl_boolean(GLenum name) {
    // Stays false if GL rejects the name, because a failed query writes nothing.
    GLboolean value = GL_FALSE;
    kvn_gl.GetBooleanv(name, &value);
    return value != GL_FALSE;
}
