// Throw-away stand-in for the texture pool until its own files land.
#include "media/kvn_texture_pool.h"

void release_pooled_textures_with_tag(int) {}
void clear_texture_pool() {}
std::pair<int, int> pooled_texture_size(GLenum, GLuint) { return {0, 0}; }
void create_shared_textures() {}
void prealloc_track_textures(int, int, int) {}
void release_texture_pool_framebuffer() {}
