// The media cache's shared 2 x 2 checker texture, for drawing helpers below
// the media cache. The global media cache registers the texture's GL name
// once it has filled it and 0 when it deletes it. GUI thread only.
#pragma once
#include <GL/glew.h>

void set_media_checker_texture(GLuint texture);

// The registered texture. Throws std::logic_error while none is registered.
GLuint media_checker_texture();
