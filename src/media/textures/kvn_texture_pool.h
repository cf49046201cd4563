// kvn_texture_pool: every GL 2D texture that media, clips, previews, tracks
// and effects use for frames. A texture is asked for by size, storage kind
// and format; a free texture of exactly that description is reused (the
// lowest texture name first), otherwise a new one is made. Textures go back
// explicitly, or, when taken for one frame (usage tag 1), at the next
// per-frame update. The pool counts the bytes of every texture it holds for
// the memory budget, and it holds the four shared constant textures, which
// never enter the free list.
//
// One pool for the program's GL share group: the global media cache owns
// the store, registers it as the share group's pool, fills it at start-up
// (create_shared_textures) and empties it at shut-down (clear_texture_pool).
// The functions here reach the registered store; without one, the pool
// holds nothing (no shared textures, bytes or records) and acquiring or
// drawing through it throws std::logic_error.
// Sizes of pooled textures are answered from their records, without a GL
// query.
//
// Threads: GUI thread only (it owns the GL context); no lock.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <utility>

// Usage tags.
namespace kvn_texture_usage {
inline constexpr int effect_pass = 0;  // returned by the effect renderer after its passes
inline constexpr int one_frame = 1;    // returned by the next per-frame update
inline constexpr int kept = 2;         // kept until the owner releases it
}  // namespace kvn_texture_usage

// Storage kinds.
namespace kvn_texture_kind {
inline constexpr int dxt1 = 0;
inline constexpr int dxt5 = 1;
inline constexpr int uncompressed = 2;
}  // namespace kvn_texture_kind

struct kvn_texture_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A texture of that description, taken from the free list or made now (and
// then left bound to GL_TEXTURE_2D). format: 0x83F0 / 0x83F3 for the DXT
// kinds; GL_RGB, GL_BGR, GL_RGBA, GL_RGBA8 or GL_BGRA for uncompressed.
GLuint acquire_pooled_texture(int width, int height, int usage_tag, int kind, GLenum format);
// Back to the free list; the variable becomes 0. 0 and foreign textures:
// nothing, the variable keeps its value. A shared texture: only the
// variable becomes 0.
void release_pooled_texture(GLuint& texture);
// Every in-use texture with that tag goes to the free list (tag kept).
void release_pooled_textures_with_tag(int usage_tag);
// Deletes the free textures whose tag is 0 or 1.
void trim_free_textures();
// Deletes every pooled texture, the shared ones too.
void clear_texture_pool();

// Signed byte total of every texture the pool holds.
std::int64_t pooled_texture_bytes();
// True for a texture the pool made.
bool is_pooled_texture(GLuint texture);
// Pooled texture's size from its record; otherwise asked from GL (logged at
// debug level as a slow path), with the GL_TEXTURE_2D and
// GL_TEXTURE_RECTANGLE bindings restored.
std::pair<int, int> pooled_texture_size(GLenum target, GLuint texture);

// The shared textures, made through the pool with tag 2 (1x1 black RGB,
// 1x1 transparent RGBA, 1x1 white RGBA, 2x2 grey checker with nearest
// filtering and repeat). 0 before create_shared_textures.
void create_shared_textures();
GLuint blacktex();
GLuint transparent_texture();
GLuint white_texture();
GLuint checker_texture();

// Fill a texture with one colour through the shared framebuffer object
// (nothing while the program shuts down). The default is opaque black.
void clear_texture(GLuint& texture, const float colour[4]);
void clear_texture_default(GLuint& texture);
// Copies a region of the texture bound to GL_TEXTURE_2D (source) into
// destination: uncompressed through glCopyTexImage2D, block-compressed
// through a pixel buffer (rect then places it inside destination).
void copy_read_buffer_to_texture(GLuint source, GLuint destination, kvn_texture_rect rect);
// Makes sure the free list holds one render-size GL_RGBA8 texture per track.
void prealloc_track_textures(int track_count, int render_width, int render_height);
// Deletes the shared framebuffer object (shut-down; made again on demand).
void release_texture_pool_framebuffer();
