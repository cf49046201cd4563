/*
 * Keeps one process-wide pointer to the current texture pool and forwards acquire and release
 * calls to it. Registration objects set the pointer and, through the value each one saved, restore
 * it.
 */
#include "foundation/gldraw/kvn_texture_pool.h"

#include <stdexcept>

namespace {

// The one registration point of the share group's pool (see the header).
kvn_texture_pool_service* registered_pool = nullptr;

kvn_texture_pool_service& pool() {
    if (registered_pool == nullptr) throw std::logic_error("texture pool used before the media cache registered it");
    return *registered_pool;
}

}  // namespace

// previous_ is initialised before the body overwrites the pointer. Registrations must end in
// reverse order, or an older pool's pointer is put back too early.
kvn_texture_pool_registration::kvn_texture_pool_registration(kvn_texture_pool_service& pool)
    : previous_(registered_pool) {
    registered_pool = &pool;
}

kvn_texture_pool_registration::~kvn_texture_pool_registration() { registered_pool = previous_; }

kvn_texture_pool_service* registered_texture_pool() { return registered_pool; }

GLuint acquire_pooled_texture(int width, int height, int usage, int kind, GLenum internal_format) {
    return pool().acquire(width, height, usage, kind, internal_format);
}

void release_pooled_texture(GLuint& texture) {
    // Tested before pool(), which throws when nothing is registered.
    if (texture == 0) return;
    pool().release_variable(texture);
}
