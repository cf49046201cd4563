// The global texture pool of the media cache, as the foundation services
// use it. The media cache registers its pool at start-up; GL textures are
// taken from it and handed back to it.
//
// Who calls: the GUI thread, with the program's GL context current. The
// pool's implementation is called on that thread.
#pragma once
#include <GL/glew.h>

// Kinds of pooled textures.
inline constexpr int pooled_texture_dxt1 = 0;
inline constexpr int pooled_texture_dxt5 = 1;
inline constexpr int pooled_texture_uncompressed = 2;

class kvn_texture_pool_service {
public:
    virtual ~kvn_texture_pool_service() = default;
    // A 2D texture of that size, kind and internal format: a free one of
    // the pool, or a new one; recorded as in use with the usage value.
    virtual GLuint acquire(int width, int height, int usage, int kind, GLenum internal_format) = 0;
    // Returns a texture that acquire handed out, for reuse.
    virtual void release(GLuint texture) = 0;
    // What release_pooled_texture calls: by default release, then the
    // caller's variable becomes 0.
    virtual void release_variable(GLuint& texture) {
        release(texture);
        texture = 0;
    }
};

// Registers the pool (null: none). The pool must outlive its registration.
void set_texture_pool_service(kvn_texture_pool_service* pool);
// Whether a pool is registered. Owners that may outlive the pool (objects
// destroyed after the media cache at shut-down) ask before they release:
// the pool deleted its textures when it went.
bool is_texture_pool_registered();

// Through the registered pool; throws std::logic_error when none is
// registered. Releasing 0 does nothing, with or without a pool.
GLuint acquire_pooled_texture(int width, int height, int usage, int kind, GLenum internal_format);
void release_pooled_texture(GLuint& texture);
