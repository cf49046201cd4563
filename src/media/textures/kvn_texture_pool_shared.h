// The four shared textures of the pool, kept by name in the pool's store.
// Private to the texture pool: clear_texture_pool forgets them after
// deleting them.
#pragma once
#include <GL/glew.h>

struct kvn_texture_pool_shared {
    GLuint black = 0;
    GLuint transparent = 0;
    GLuint white = 0;
    GLuint checker = 0;

    bool made() const { return black != 0; }
    // Back to no shared textures (the pool has deleted them); the drawing
    // helpers below the media cache lose the checker as well.
    void forget();
};
