/*
 * Streams frames into a GL texture through two pixel buffers that swap roles. write_index names
 * the buffer mapped for the producer, and 1 - write_index the one the texture upload reads.
 * write_pointer carries the hand-over: commit nulls it, and the conversion operator takes that
 * null as the cue to flip, publish a new pointer and copy the frame. init ends with a flip of its
 * own, which puts both buffers into these roles.
 */
#include "media/textures/kvn_streamtexture.h"

#include <wx/log.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/system/kvn_shell_state.h"
#include "kvn_mt_utils.h"
#include "media/textures/kvn_streamtexture_extensions.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

// Write, flush explicitly, no implicit synchronisation.
constexpr GLbitfield streamtexture_map_access =
    GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

void streamtexture_log_debug(const char* function, const wxString& text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

const kvn_streamtexture_extensions& streamtexture_gl() { return kvn_streamtexture_extensions::current(); }

}  // namespace

// Detection waits until this is the sole live object, because a buffer mapped through one path has
// to be flushed and unmapped through the same path.
kvn_streamtexture::kvn_streamtexture() {
    if (live_count() == 1) kvn_streamtexture_extensions::detect();
}

kvn_streamtexture::~kvn_streamtexture() {
    release_gl_objects();
    const int uploaded = uploaded_count.load();
    if (uploaded > 0) {
        streamtexture_log_debug(
            "kvn_streamtexture::~kvn_streamtexture",
            wxString::Format("streamtexture stats (discarded/uploaded) : %d/%d", discarded_count.load(), uploaded));
    }
}

// Names are zeroed as they are released, so init can call this on an object that holds nothing
// yet. Nothing here waits for a producer that already loaded the pointer: producers must be idle
// before init or destruction.
void kvn_streamtexture::release_gl_objects() {
    write_pointer.store(nullptr);
    if (texture != 0) {
        clear_texture_default(texture);
        release_pooled_texture(texture);
        texture = 0;
    }
    if (upload_fence != nullptr) {
        glDeleteSync(upload_fence);
        upload_fence = nullptr;
    }
    for (GLuint& buffer : pixel_buffers) {
        if (buffer == 0) continue;
        // Without named-buffer calls the explicit unmap is skipped; glDeleteBuffers unmaps a
        // mapped buffer by itself.
        if (streamtexture_gl().direct_state_access) {
            GLint mapped = GL_FALSE;
            glGetNamedBufferParameteriv(buffer, GL_BUFFER_MAPPED, &mapped);
            if (mapped == GL_TRUE) glUnmapNamedBuffer(buffer);
        }
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

GLuint kvn_streamtexture::acquire_cleared_texture() const {
    GLuint made = acquire_pooled_texture(width, rows, kvn_texture_usage::kept, kvn_texture_kind::uncompressed,
                                         bytes_per_pixel == 4 ? GL_BGRA : GL_BGR);
    clear_texture_default(made);
    return made;
}

void kvn_streamtexture::init(int new_width, int height, int flags) {
    release_gl_objects();
    width = new_width;
    planar = (flags & flag_planar) != 0;
    bytes_per_pixel = (flags & flag_bgra) != 0 ? 4 : 3;
    rows = planar ? planar_rows(height) : height;
    // The factors are widened before multiplying, so the product is not computed in int. 1920 x
    // 1080 planar BGRA gives ((1080 + 16) >> 4) * 6 = 408 rows and 4 * 408 * 1920 = 3133440 bytes.
    buffer_size =
        static_cast<std::size_t>(bytes_per_pixel) * static_cast<std::size_t>(rows) * static_cast<std::size_t>(width);
    texture = acquire_cleared_texture();

    glGenBuffers(2, pixel_buffers);
    for (GLuint buffer : pixel_buffers) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(buffer_size), nullptr, GL_STREAM_DRAW);
    }
    // Buffer 1 is mapped only briefly: the flip below unmaps it, sets write_index to 0 and
    // publishes buffer 0.
    write_index = 1;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixel_buffers[write_index]);
    write_pointer.store(map_write_buffer());
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    do_buffer_flip();
    discarded_count.store(0);
}

// Maps the buffer bound to GL_PIXEL_UNPACK_BUFFER for the producer.
void* kvn_streamtexture::map_write_buffer() {
    if (buffer_size == 0) return nullptr;
    if (streamtexture_gl().map_buffer_range) {
        return glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(buffer_size),
                                streamtexture_map_access);
    }
    return glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY);
}

// Expects write_index to be switched already, and leaves the buffer bound. A buffer whose earlier
// mapping failed is left alone. Under explicit flushing, bytes not flushed before the unmap are
// not guaranteed to reach the buffer, so the full size is flushed however little was written.
void kvn_streamtexture::unmap_upload_buffer() {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixel_buffers[1 - write_index]);
    GLint mapped = GL_FALSE;
    glGetBufferParameteriv(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_MAPPED, &mapped);
    if (mapped != GL_TRUE) return;
    if (streamtexture_gl().map_buffer_range) {
        glFlushMappedBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(buffer_size));
    }
    glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
}

// From write_index 0, a flip sets it to 1, unmaps buffer 0 for the upload and maps buffer 1. The
// pointer is published only once the mapping exists, since a producer may write as soon as it
// reads non-null.
void kvn_streamtexture::do_buffer_flip() {
    on_buffer_flip();
    write_index = 1 - write_index;
    unmap_upload_buffer();
    const GLuint write_buffer = pixel_buffers[write_index];
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, write_buffer);
    if (streamtexture_gl().map_buffer_range) {
        if (streamtexture_gl().invalidate_subdata) {
            glInvalidateBufferSubData(write_buffer, 0, static_cast<GLsizeiptr>(buffer_size));
        }
    } else {
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(buffer_size), nullptr, GL_STREAM_DRAW);
    }
    void* mapped = map_write_buffer();
    write_pointer.exchange(mapped);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // After a failed map the pointer stays null: uploads count as discards, and the next
    // conversion tries another flip.
    if (mapped == nullptr) {
        streamtexture_log_debug("kvn_streamtexture::do_buffer_flip",
                                "Quality warning: kvn_streamtexture::do_buffer_flip() pbo_mem == 0");
    }
}

bool kvn_streamtexture::fill_write_buffer(void* target, const void* data, std::size_t length, bool compressed) {
    if (!compressed) {
        if (length > buffer_size) return false;
        std::memcpy(target, data, length);
        return true;
    }
    // A slice stream may be longer than what it restores (stored slices);
    // the restore itself stops at the buffer size.
    constexpr std::size_t int32_limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // The decompressor takes signed 32-bit sizes, and the casts below would change a larger value.
    if (length > int32_limit || buffer_size > int32_limit) return false;
    return mt_decompress(static_cast<const char*>(data), static_cast<std::int32_t>(length), static_cast<char*>(target),
                         static_cast<std::int32_t>(buffer_size), MT_COMP_LZ4) > 0;
}

bool kvn_streamtexture::upload(const void* data, std::size_t length, int key, bool compressed) {
    if (data == nullptr) return false;
    void* target = write_pointer.load();
    if (target == nullptr) {
        ++discarded_count;
        return false;
    }
    // A failed fill returns before commit, so the pointer stays valid for another attempt. With
    // length 0, raw data must hold buffer_size bytes.
    if (!fill_write_buffer(target, data, length == 0 ? buffer_size : length, compressed)) return false;
    commit(key);
    return true;
}

// The count rises before the pointer is nulled, so a GUI thread that sees this null also sees a
// count above 0 and does not return blacktex for the first frame. The callback comes last, when
// the frame can already be taken.
void kvn_streamtexture::commit(int /*key*/) {
    ++uploaded_count;
    write_pointer.store(nullptr);
    if (wake_callback) wake_callback();
}

void* kvn_streamtexture::get_write_buffer() { return write_pointer.load(); }

GLuint kvn_streamtexture::get_texture() { return texture; }

void kvn_streamtexture::on_buffer_flip() {}

bool kvn_streamtexture::release_sync() {
    if (!streamtexture_gl().sync || upload_fence == nullptr || !kvn_shell::is_gui_thread_or_unrecorded()) return true;
    if (glIsSync(upload_fence) == GL_TRUE) {
        // The wait is queued on the GL server and does not block this thread.
        glWaitSync(upload_fence, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(upload_fence);
    }
    upload_fence = nullptr;
    return true;
}

// Copies the buffer the last flip took from the producer into the texture
// of its frame.
GLuint kvn_streamtexture::texture_for_upload() { return get_texture(); }

// Has to follow a flip, since GL may not read from a buffer that is still mapped this way. With an
// unpack buffer bound, the null pointer given to glTexSubImage2D means offset 0 in it.
void kvn_streamtexture::upload_committed_buffer() {
    glBindTexture(GL_TEXTURE_2D, texture_for_upload());
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixel_buffers[1 - write_index]);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows carry no padding: a 3-pixel BGR row is 9 bytes, and an alignment of 4 would make GL
    // step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (bytes_per_pixel == 4) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (streamtexture_gl().sync) upload_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

kvn_streamtexture::operator unsigned int() {
    if (width == 0 || rows == 0) return 0;
    release_sync();
    // A non-null pointer means nothing was committed since the last flip, so no copy is made.
    if (write_pointer.load() == nullptr) {
        do_buffer_flip();
        upload_committed_buffer();
    }
    const int uploaded = uploaded_count.load();
    if (uploaded > 0) return get_texture();
    streamtexture_log_debug(
        "kvn_streamtexture::operator unsigned int",
        wxString::Format("Quality warning: kvn_streamtexture GLuint() delivered blacktex (%i)", uploaded));
    return blacktex();
}
