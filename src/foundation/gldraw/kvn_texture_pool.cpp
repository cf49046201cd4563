#include "foundation/gldraw/kvn_texture_pool.h"

#include <stdexcept>

namespace {

kvn_texture_pool_service* registered_pool = nullptr;

kvn_texture_pool_service& pool() {
    if (registered_pool == nullptr) throw std::logic_error("texture pool used before the media cache registered it");
    return *registered_pool;
}

}  // namespace

void set_texture_pool_service(kvn_texture_pool_service* pool) { registered_pool = pool; }

bool is_texture_pool_registered() { return registered_pool != nullptr; }

GLuint acquire_pooled_texture(int width, int height, int usage, int kind, GLenum internal_format) {
    return pool().acquire(width, height, usage, kind, internal_format);
}

void release_pooled_texture(GLuint& texture) {
    if (texture == 0) return;
    pool().release_variable(texture);
}
