// kvn_track_draw_pass: one draw of a track into a texture through its
// framebuffer: the texture attached as colour attachment 0, the viewport
// on a region of it, an orthographic projection over 0..1 in both axes and
// identity model-view; afterwards the previous framebuffer, viewport and
// matrices come back.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <functional>

#include "media/textures/kvn_texture_pool.h"

class FramebufferObject;

// clear: the region starts opaque black (the clear colour is left at
// transparent black).
void kvn_track_draw_pass(FramebufferObject& framebuffer, GLuint texture, kvn_texture_rect area, bool clear,
                         const std::function<void()>& draw);
