/*
 * Hands out GL textures by exact size, kind and format, and takes them back for reuse instead of
 * deleting them. A record is owned by all_ from make_texture until destroy, while in_use_ and
 * free_ hold plain pointers to it and acquire and the release methods move it between the two. The
 * usage tag decides which textures a tag release returns and which free ones trim_free deletes.
 * The byte total changes only when a texture is made or destroyed, so free textures still count in
 * it.
 */
#include "media/textures/kvn_texture_pool_store.h"

#include <stdexcept>
#include <vector>

#include "foundation/gl/kvn_gl_limits.h"
#include "media/textures/kvn_texture_pool.h"

std::int64_t pooled_record_bytes(const kvn_texture_pool_record& record) {
    // Widened before multiplying, so that large sizes do not overflow int. For example, 1920 x
    // 1080 gives 2073600 pixels, which is 6220800 bytes for GL_RGB and 8294400 for GL_RGBA.
    const std::int64_t pixels = static_cast<std::int64_t>(record.width) * record.height;
    switch (record.kind) {
        case kvn_texture_kind::dxt1:
            // The format codes here and in make_texture must stay the same pairs: GL rejects a
            // compressed image whose stated size does not fit its format.
            return static_cast<std::int64_t>(compressed_image_size(record.width, record.height, 1, 0x83F0));
        case kvn_texture_kind::dxt5:
            return static_cast<std::int64_t>(compressed_image_size(record.width, record.height, 1, 0x83F3));
        default: break;
    }
    switch (record.format) {
        case GL_RGB:
        case GL_BGR: return pixels * 3;
        case GL_RGBA:
        case GL_RGBA8:
        case GL_BGRA: return pixels * 4;
        default: return 0;
    }
}

kvn_texture_pool_store* kvn_texture_pool_store::registered() {
    // The cast gives null both when nothing is registered and when the registered pool is of
    // another type.
    return dynamic_cast<kvn_texture_pool_store*>(registered_texture_pool());
}

kvn_texture_pool_store& kvn_texture_pool_store::required() {
    kvn_texture_pool_store* store = registered();
    if (!store) throw std::logic_error("texture pool used before the media cache registered it");
    return *store;
}

// The names still held die with the GL context; the owner clears the store
// while its context lives.
kvn_texture_pool_store::~kvn_texture_pool_store() = default;

FramebufferObject& kvn_texture_pool_store::framebuffer() {
    if (!framebuffer_) framebuffer_ = std::make_unique<FramebufferObject>();
    return *framebuffer_;
}

GLuint kvn_texture_pool_store::acquire(int width, int height, int usage_tag, int kind, GLenum format) {
    // The first match in order of texture name wins. Its pixels and texture parameters stay as the
    // last user left them, and it is not bound; only the tag is renewed.
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        kvn_texture_pool_record* record = it->second;
        if (!record->matches(width, height, kind, format)) continue;
        // Erasing drops just the pointer; the record lives on in all_, so it can still be used
        // below.
        free_.erase(it);
        in_use_[record->texture] = record;
        record->usage_tag = usage_tag;
        return record->texture;
    }
    return make_texture(width, height, usage_tag, kind, format);
}

GLuint kvn_texture_pool_store::make_texture(int width, int height, int usage_tag, int kind, GLenum format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture has level 0 only. Limiting the range to it keeps the texture complete without
    // mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Built before the storage is allocated, because the compressed upload takes its size from the
    // record.
    auto record = std::make_unique<kvn_texture_pool_record>(
        kvn_texture_pool_record{width, height, usage_tag, kind, format, texture});
    if (kind == kvn_texture_kind::dxt1 || kind == kvn_texture_kind::dxt5) {
        const GLenum internal = kind == kvn_texture_kind::dxt1 ? 0x83F0 : 0x83F3;
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0,
                               static_cast<GLsizei>(pooled_record_bytes(*record)), nullptr);
    } else {
        const GLint internal = (format == GL_RGB || format == GL_BGR) ? GL_RGB : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }

    byte_total_ += pooled_record_bytes(*record);
    in_use_[texture] = record.get();
    // The move leaves the local pointer empty, so in_use_ has to take the raw pointer first.
    all_[texture] = std::move(record);
    return texture;
}

void kvn_texture_pool_store::release(GLuint texture) { release_variable(texture); }

void kvn_texture_pool_store::release_variable(GLuint& texture) {
    // A name the pool did not make leaves the variable as it is, so the caller can still see that
    // it holds a texture.
    if (texture == 0 || all_.count(texture) == 0) return;
    if (protected_.count(texture) == 0) {
        const auto used = in_use_.find(texture);
        // A texture that is already free is not found here, so a second release does no harm to
        // the lists and just zeroes the variable.
        if (used != in_use_.end()) {
            used->second->usage_tag = 0;
            free_[texture] = used->second;
            in_use_.erase(used);
        }
    }
    texture = 0;
}

void kvn_texture_pool_store::release_with_tag(int usage_tag) {
    for (auto it = in_use_.begin(); it != in_use_.end();) {
        kvn_texture_pool_record* record = it->second;
        if (record->usage_tag == usage_tag && protected_.count(record->texture) == 0) {
            // Unlike release_variable, this keeps the usage tag, so trim_free can still spare the
            // texture if its tag is above one_frame.
            free_[record->texture] = record;
            it = in_use_.erase(it);
        } else {
            ++it;
        }
    }
}

void kvn_texture_pool_store::trim_free() {
    for (auto it = free_.begin(); it != free_.end();) {
        kvn_texture_pool_record* record = it->second;
        if (record->usage_tag > kvn_texture_usage::one_frame) {
            ++it;
            continue;
        }
        // Taken off the list before destroy, which frees the record the entry points to.
        it = free_.erase(it);
        destroy(record);
    }
}

void kvn_texture_pool_store::clear() {
    // Collected first because destroy must not run while free_ or in_use_ still points to the
    // record. Protected textures are in in_use_ and are deleted too.
    std::vector<kvn_texture_pool_record*> records;
    for (const auto& [texture, record] : free_) records.push_back(record);
    for (const auto& [texture, record] : in_use_) records.push_back(record);
    free_.clear();
    in_use_.clear();
    // GL may give a deleted name out again; a name left here would make an unrelated new texture
    // impossible to release.
    protected_.clear();
    for (kvn_texture_pool_record* record : records) destroy(record);
}

// The caller must already have removed the record from free_ and in_use_. The name is copied and
// the bytes are subtracted first, because the erase at the end frees the record.
void kvn_texture_pool_store::destroy(kvn_texture_pool_record* record) {
    const GLuint texture = record->texture;
    byte_total_ -= pooled_record_bytes(*record);
    glDeleteTextures(1, &texture);
    all_.erase(texture);  // frees the record
}

// The pointer stays good until the texture is destroyed by trim_free or clear; moving between the
// free and used lists does not affect it.
const kvn_texture_pool_record* kvn_texture_pool_store::find(GLuint texture) const {
    const auto it = all_.find(texture);
    return it == all_.end() ? nullptr : it->second.get();
}
