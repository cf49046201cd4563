// The texture pool of the program's GL share group, as the foundation
// services use it. Every GL context of the program shares its textures, so
// there is one pool for them all; its owner (the media cache) registers it
// for its life through a kvn_texture_pool_registration, the one
// registration point, because drawing code down to the foundation (frame
// buffers, the skin atlas, previews made from a file) takes textures
// without an owner to ask. GL textures are taken from it and handed back to
// it.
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

// Registers pool as the share group's pool while it lives and puts back
// the pool registered before when it goes (registrations nest). The pool
// must outlive the registration.
class kvn_texture_pool_registration {
public:
    explicit kvn_texture_pool_registration(kvn_texture_pool_service& pool);
    ~kvn_texture_pool_registration();
    kvn_texture_pool_registration(const kvn_texture_pool_registration&) = delete;
    kvn_texture_pool_registration& operator=(const kvn_texture_pool_registration&) = delete;

private:
    kvn_texture_pool_service* previous_;
};

// The registered pool, null while none is. Owners that may outlive the
// pool (objects destroyed after the media cache at shut-down) ask before
// they release: the pool deleted its textures when it went.
kvn_texture_pool_service* registered_texture_pool();

// Through the registered pool; throws std::logic_error when none is
// registered. Releasing 0 does nothing, with or without a pool.
GLuint acquire_pooled_texture(int width, int height, int usage, int kind, GLenum internal_format);
void release_pooled_texture(GLuint& texture);
