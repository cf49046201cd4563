// The free functions of the texture pool over the store registered as the
// share group's pool. acquire_pooled_texture and release_pooled_texture
// are the foundation's, which the store serves.
#include "media/textures/kvn_texture_pool.h"

#include <wx/log.h>

#include "media/textures/kvn_texture_pool_shared.h"
#include "media/textures/kvn_texture_pool_store.h"

namespace {

void log_texture_size_query() {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, "kvn_globalmediacache::getTexSizeCached", wxLOG_COMPONENT)
        .Log("%s", "performance warning: get texture size via OpenGL");
}

GLuint pool_bound_texture_name(GLenum binding) {
    GLint texture = 0;
    glGetIntegerv(binding, &texture);
    return static_cast<GLuint>(texture);
}

}  // namespace

// Without a registered store the pool holds nothing: nothing to return,
// trim or clear, no bytes and no records.
void release_pooled_textures_with_tag(int usage_tag) {
    if (kvn_texture_pool_store* store = kvn_texture_pool_store::registered()) store->release_with_tag(usage_tag);
}

void trim_free_textures() {
    if (kvn_texture_pool_store* store = kvn_texture_pool_store::registered()) store->trim_free();
}

// The store deletes the shared textures along with the rest, so the shared set has to forget its
// names afterwards; otherwise blacktex and its siblings could hand out deleted textures.
void clear_texture_pool() {
    kvn_texture_pool_store* store = kvn_texture_pool_store::registered();
    if (!store) return;
    store->clear();
    store->shared().forget();
}

std::int64_t pooled_texture_bytes() {
    const kvn_texture_pool_store* store = kvn_texture_pool_store::registered();
    return store ? store->byte_total() : 0;
}

bool is_pooled_texture(GLuint texture) {
    const kvn_texture_pool_store* store = kvn_texture_pool_store::registered();
    return store && store->find(texture) != nullptr;
}

// A recorded texture is answered without looking at target. The slow path has to bind the texture,
// because the level query reads whatever is bound to target. Both bindings are saved since target
// may be either of the two; another target would keep the texture bound. The result is the size of
// level 0.
std::pair<int, int> pooled_texture_size(GLenum target, GLuint texture) {
    const kvn_texture_pool_store* store = kvn_texture_pool_store::registered();
    if (const kvn_texture_pool_record* record = store ? store->find(texture) : nullptr) {
        return {record->width, record->height};
    }
    log_texture_size_query();
    const GLuint previous_2d = pool_bound_texture_name(GL_TEXTURE_BINDING_2D);
    const GLuint previous_rectangle = pool_bound_texture_name(GL_TEXTURE_BINDING_RECTANGLE);
    glBindTexture(target, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, previous_2d);
    glBindTexture(GL_TEXTURE_RECTANGLE, previous_rectangle);
    return {width, height};
}

// The names are dropped on purpose: the one_frame tag lets the next per-frame update put the
// textures on the free list. None goes back during the loop, so a track_count of 3 takes three
// different textures instead of one texture three times. A count of 0 or less does nothing.
void prealloc_track_textures(int track_count, int render_width, int render_height) {
    for (int track = 0; track < track_count; ++track) {
        acquire_pooled_texture(render_width, render_height, kvn_texture_usage::one_frame,
                               kvn_texture_kind::uncompressed, GL_RGBA8);
    }
}
