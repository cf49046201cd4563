// Sets a GL capability for a scope through the GL state layer and sets the
// state it had before again at the end of the scope. GL_TEXTURE_2D and
// GL_TEXTURE_RECTANGLE, which the layer does not track, have their state
// before asked of GL itself.
#pragma once
#include <GL/glew.h>

#include "foundation/gl/kvn_gl_state.h"

class gl_capability_guard {
public:
    gl_capability_guard(GLenum capability, bool on) : capability_(capability), previous_(state_before(capability)) {
        set_gl_capability(capability, on);
    }
    ~gl_capability_guard() { set_gl_capability(capability_, previous_); }
    gl_capability_guard(const gl_capability_guard&) = delete;
    gl_capability_guard& operator=(const gl_capability_guard&) = delete;

private:
    static bool state_before(GLenum capability) {
        const bool untracked = capability == GL_TEXTURE_2D || capability == GL_TEXTURE_RECTANGLE;
        return untracked ? get_gl_boolean(capability) : get_gl_capability(capability);
    }

    GLenum capability_;
    bool previous_;
};
