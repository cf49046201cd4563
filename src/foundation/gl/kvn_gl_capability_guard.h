// Sets a GL capability for a scope through the GL state layer and sets the
// state it had before again at the end of the scope. For GL_TEXTURE_2D and
// GL_TEXTURE_RECTANGLE, which the layer does not track, "before" is the
// opposite of the wanted state: a guard that switches one on leaves it off.
#pragma once
#include <GL/glew.h>

#include "foundation/gl/kvn_gl_state.h"

class gl_capability_guard {
public:
    gl_capability_guard(GLenum capability, bool on)
        : capability_(capability), previous_(set_gl_capability(capability, on)) {}
    ~gl_capability_guard() { set_gl_capability(capability_, previous_); }
    gl_capability_guard(const gl_capability_guard&) = delete;
    gl_capability_guard& operator=(const gl_capability_guard&) = delete;

private:
    GLenum capability_;
    bool previous_;
};
