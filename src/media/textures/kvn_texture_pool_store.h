// The texture pool's bookkeeping: every texture it has made (which owns
// the records), the textures handed out and the free ones (each texture is
// in exactly one of these two), the byte total, and the four shared
// textures, which stay handed out until the pool is cleared.
//
// It serves the foundation's acquire and release of pooled textures: its
// owner (the media cache) registers it there for its life, and the media's
// pool functions reach it through that registration. It also owns the
// framebuffer object through which the pool draws into textures.
//
// GUI thread only (it owns the GL context); no lock.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_record.h"
#include "media/textures/kvn_texture_pool_shared.h"

class kvn_texture_pool_store : public kvn_texture_pool_service {
public:
    // The store registered as the share group's pool; null while none is
    // (or the registered pool is not a store).
    static kvn_texture_pool_store* registered();
    // The same; throws std::logic_error while there is none.
    static kvn_texture_pool_store& required();

    kvn_texture_pool_store() = default;
    ~kvn_texture_pool_store() override;
    kvn_texture_pool_store(const kvn_texture_pool_store&) = delete;
    kvn_texture_pool_store& operator=(const kvn_texture_pool_store&) = delete;

    GLuint acquire(int width, int height, int usage_tag, int kind, GLenum format) override;
    // Releases a copy of the name (the foundation's callers keep theirs).
    void release(GLuint texture) override;
    // Back to the free list, the variable becomes 0; a protected texture
    // only clears the variable; 0 and foreign names change nothing.
    void release_variable(GLuint& texture) override;
    void release_with_tag(int usage_tag);
    void trim_free();
    void clear();

    // Keeps a texture handed out for good: releasing it only clears the
    // caller's variable, and tag returns pass it by.
    void protect(GLuint texture) { protected_.insert(texture); }

    const kvn_texture_pool_record* find(GLuint texture) const;
    // The shared textures, made through this store.
    kvn_texture_pool_shared& shared() { return shared_; }
    // The framebuffer through which clear_texture and
    // copy_read_buffer_to_texture draw, made on first use. Making it resets
    // the framebuffer binding stack, so the pool makes it with its shared
    // textures, while nothing else is bound.
    FramebufferObject& framebuffer();
    // Deletes the framebuffer (shut-down; made again on demand).
    void release_framebuffer() { framebuffer_.reset(); }
    std::int64_t byte_total() const { return byte_total_; }
    std::size_t free_count() const { return free_.size(); }

private:
    GLuint make_texture(int width, int height, int usage_tag, int kind, GLenum format);
    void destroy(kvn_texture_pool_record* record);

    std::map<GLuint, std::unique_ptr<kvn_texture_pool_record>> all_;
    std::map<GLuint, kvn_texture_pool_record*> in_use_;
    std::map<GLuint, kvn_texture_pool_record*> free_;
    std::set<GLuint> protected_;
    kvn_texture_pool_shared shared_;
    std::unique_ptr<FramebufferObject> framebuffer_;
    std::int64_t byte_total_ = 0;
};
