// The pool's shared framebuffer object, through which clear_texture and
// copy_read_buffer_to_texture draw into textures. Private to the texture
// pool. GUI thread only.
#pragma once
#include "foundation/gldraw/kvn_framebuffer_object.h"

// The framebuffer, made on first use. Making it resets the framebuffer
// binding stack, so the cache makes it at start-up
// (prepare_texture_pool_framebuffer), while nothing else is bound.
FramebufferObject& texture_pool_framebuffer();
void prepare_texture_pool_framebuffer();
