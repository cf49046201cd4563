// What the X display's OpenGL renderer is, asked of GLX before any GL
// context exists (GLX_MESA_query_renderer): the pixel formats of the
// canvases depend on it. A software renderer loses multisampled buffers
// when the one context moves between drawables, so canvases ask for
// samples only on an accelerated renderer.
//
// Threads: any; the answer is found once per process (on the first call)
// over a display connection of its own, and kept.
#pragma once

class kvn_glx_renderer {
public:
    // True when the default display's renderer reports itself accelerated.
    // False without a display, without the extension, or when the renderer
    // is a software one.
    static bool is_accelerated();
};
