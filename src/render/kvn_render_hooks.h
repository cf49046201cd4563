// kvn_render_hooks: what the master output asks of the application shell
// and of subsystems built after it. The shell installs them; a hook nobody
// installed falls back to the default named beside it, so tests and tools
// can run the master output alone.
//
// Who calls: the GUI thread, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <functional>

struct kvn_render_hooks {
    // Whether previews and recordings take the composed output (true) or
    // the mapped output. Default: true (no capture menu).
    std::function<bool()> is_record_before_keystone;
    // Draws the mapped output into target with the composed output bound to
    // GL_TEXTURE_2D of unit 0, the projection orthographic over the unit
    // square and the viewport at the render size. Default: the composed
    // output copied as it is.
    std::function<void(GLuint target)> render_keystone_output;
    // Opens the virtual camera memory when the master output is built; may
    // throw (the master output logs it and goes on). Default: nothing.
    std::function<void()> open_virtual_camera_memory;
};

kvn_render_hooks& render_hooks();
