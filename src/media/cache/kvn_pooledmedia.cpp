/*
 * Uploads cached frames into pooled textures through one pixel-unpack buffer, shared by the pooled
 * media and used as a ring. setup_frames sizes the buffer; loadFrameIntoTexture then plans the
 * upload from the frame's format, finds a texture for the clip, reserves and maps a range,
 * decompresses into it, starts the copy to the texture and fences the range. reserve_upload_range
 * looks at those fences before it hands out bytes again. The last texture is remembered per clip
 * and offset, to be reused or shown again. The GL calls need a current context of the share group.
 */
#include "media/cache/kvn_pooledmedia.h"

#include <algorithm>
#include <set>

#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

// A range of the shared buffer that the graphics card may still read.
struct upload_fence {
    GLsync sync = nullptr;
    std::uint64_t first = 0;  // first byte of the range
    std::uint64_t last = 0;   // last byte of the range
};

// The shared pixel-unpack buffer of every pooled media. It lives with the
// GL objects of the program's share group; GUI thread only.
struct pooled_upload_state {
    // Decides the buffer's lifetime: the pooled media that brings it to 0 deletes the buffer.
    int media_count = 0;
    GLuint buffer = 0;
    std::uint64_t buffer_size = 0;
    // The next byte to hand out; right after a reservation, the end of the range just given.
    std::uint64_t cursor = 0;
    // Owns the fences: each is created with new and has to be deleted, along with its sync object,
    // when it leaves the set.
    std::set<upload_fence*> fences;
};

pooled_upload_state& pooled_upload() {
    static pooled_upload_state state;
    return state;
}

constexpr GLuint64 pooled_fence_wait_ns = 1000000000;

// Erasing invalidates iterators to this fence, so a loop over the set must have stepped past it
// before calling.
void drop_upload_fence(upload_fence* fence) {
    glDeleteSync(fence->sync);
    pooled_upload().fences.erase(fence);
    delete fence;
}

bool range_overlaps(const upload_fence& fence, std::uint64_t first, std::uint64_t last) {
    return (fence.first >= first && fence.first <= last) || (fence.last >= first && fence.last <= last);
}

// How a frame format reaches a texture.
struct pooled_upload_plan {
    int kind = 0;
    GLenum pool_format = 0;
    GLenum pixel_format = 0;  // 0 for a compressed upload
    GLenum compressed_format = 0;
    // Size of the unpacked frame, which is what the buffer range has to hold.
    std::uint64_t bytes = 0;
};

// Packed formats share the plan of their unpacked form, because decompress_into has unpacked them
// by the time the card reads the buffer: lz4_dxt5 uploads exactly like dxt5. An unknown format
// returns false and leaves plan as it was.
bool plan_pooled_upload(const kvn_cached_media& media, std::int32_t format, pooled_upload_plan& plan) {
    switch (format) {
        case kvn_frame_format::bgr:
            plan = {kvn_texture_kind::uncompressed, GL_RGB, GL_BGR, 0, media.get_frame_bytes_bgr()};
            return true;
        case kvn_frame_format::bgra:
        case kvn_frame_format::lzf_bgra:
        case kvn_frame_format::lz4_bgra:
            plan = {kvn_texture_kind::uncompressed, GL_BGRA, GL_BGRA, 0, media.get_frame_bytes_bgra()};
            return true;
        case kvn_frame_format::dxt1:
            plan = {kvn_texture_kind::dxt1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                    static_cast<std::uint64_t>(media.get_frame_size())};
            return true;
        case kvn_frame_format::dxt5:
        case kvn_frame_format::lz4_dxt5:
            plan = {kvn_texture_kind::dxt5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                    static_cast<std::uint64_t>(media.get_frame_size())};
            return true;
        default: return false;
    }
}

// The upload from the bound pixel-unpack buffer at offset into the bound
// texture. Block-compressed frames fill the largest whole-block region.
void upload_from_buffer(const kvn_cached_media& media, const pooled_upload_plan& plan, std::uint64_t offset) {
    // While a pixel-unpack buffer is bound, GL takes this pointer argument as a byte offset into
    // the buffer.
    const auto* from = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    if (plan.pixel_format != 0) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, media.get_width(), media.get_height(), plan.pixel_format,
                        GL_UNSIGNED_BYTE, from);
        return;
    }
    // Clearing the two low bits rounds down to whole 4 by 4 blocks: a width of 1922 uploads 1920
    // pixels.
    const int width = media.get_width() & ~3;
    const int height = media.get_height() & ~3;
    const GLenum image_format = media.has_alpha() ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    const std::size_t image_size = compressed_image_size(width, height, 1, image_format);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, plan.compressed_format,
                              static_cast<GLsizei>(image_size), from);
}

}  // namespace

kvn_pooledmedia::kvn_pooledmedia(kvn_config& config) : kvn_cached_media(config) { ++pooled_upload().media_count; }

kvn_pooledmedia::~kvn_pooledmedia() {
    pooled_upload_state& state = pooled_upload();
    // Other pooled media may still use the buffer, so it goes only with the last one.
    if (--state.media_count == 0) {
        delete_upload_fences();
        if (state.buffer != 0) glDeleteBuffers(1, &state.buffer);
        state.buffer = 0;
        state.buffer_size = 0;
        // The next pooled media's buffer starts from its beginning.
        state.cursor = 0;
    }
    // With every_clip true the null identity is not compared, and textures of all clips go back.
    release_clip_textures(nullptr, true);
}

bool kvn_pooledmedia::setup_frames(int new_width, int new_height, unsigned new_frame_count, float new_frame_duration,
                                   bool new_alpha) {
    pooled_upload_state& state = pooled_upload();
    // Sixteen bytes per pixel hold four BGRA frames: 1920 x 1080 needs 33177600 bytes, each frame
    // 8294400. Negative sizes count as 0, and widening before multiplying avoids int overflow.
    const std::uint64_t needed =
        static_cast<std::uint64_t>(std::max(new_width, 0)) * static_cast<std::uint64_t>(std::max(new_height, 0)) * 16u;
    // The buffer only grows: a smaller media uses the larger one as it is. On replacement the
    // cursor keeps its place, and reserve_upload_range moves it to 0 if the next range does not
    // fit behind it.
    if (state.buffer == 0 || state.buffer_size < needed) {
        if (state.buffer != 0) glDeleteBuffers(1, &state.buffer);
        glGenBuffers(1, &state.buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, state.buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(needed), nullptr, GL_STREAM_DRAW);
        // What the driver gave: a ring it could not allocate has size 0, so
        // the next set-up tries again and no upload maps past its end.
        GLint64 allocated = 0;
        glGetBufferParameteri64v(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &allocated);
        // Left bound, it would make later texture uploads from ordinary memory take their pointers
        // as buffer offsets.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        state.buffer_size = static_cast<std::uint64_t>(std::max<GLint64>(allocated, 0));
        if (state.buffer_size < needed) {
            KVN_INFO(wxString::Format("kvn_pooledmedia: no room for an upload buffer of %llu bytes",
                                      static_cast<unsigned long long>(needed)));
        }
        // These fences describe ranges of the buffer just deleted and would only cause needless
        // waits in the new one.
        delete_upload_fences();
    }
    // Runs even when the buffer could not be allocated; the result tells of the frames alone.
    return kvn_cached_media::setup_frames(new_width, new_height, new_frame_count, new_frame_duration, new_alpha);
}

kvn_cachedmediaframe* kvn_pooledmedia::get_cached_frame(unsigned index) {
    std::lock_guard<std::recursive_mutex> hold(media_lock);
    return cached_frame_unlocked(index);
}

// Needs the shared buffer bound. Returns the mapped range and its offset, or null. A range never
// straddles the end: with 1000 bytes and the cursor at 800, a request for 300 starts over at 0,
// covers 0 to 299 and leaves the cursor at 300, while one for 200 still fits behind 800.
void* kvn_pooledmedia::reserve_upload_range(std::uint64_t bytes, std::uint64_t& offset) {
    pooled_upload_state& state = pooled_upload();
    offset = state.cursor;
    if (bytes > state.buffer_size) return nullptr;  // no ring that large
    if (state.cursor + bytes > state.buffer_size) state.cursor = 0;
    const std::uint64_t first = state.cursor;
    // Zero bytes at cursor 0 would wrap this to the largest value, hence the bytes > 0 test before
    // the overlap check.
    const std::uint64_t last = state.cursor + bytes - 1;
    for (auto it = state.fences.begin(); it != state.fences.end();) {
        // Steps on before the fence can be dropped, since dropping erases its entry.
        upload_fence* fence = *it++;
        // A timeout of 0 only asks. Signalled fences are dropped wherever their range lies, which
        // keeps the set from growing with each upload.
        const GLenum status = glClientWaitSync(fence->sync, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
        if (status == GL_ALREADY_SIGNALED) {
            drop_upload_fence(fence);
        } else if (bytes > 0 && range_overlaps(*fence, first, last)) {
            // A range still being read: wait for it (at most a second; the
            // range is reused either way).
            glClientWaitSync(fence->sync, GL_SYNC_FLUSH_COMMANDS_BIT, pooled_fence_wait_ns);
            drop_upload_fence(fence);
        }
    }
    // Unsynchronized mapping makes the driver skip its own wait for pending reads, so the fence
    // loop has to run first. The old contents are given up, so the caller has to write the range
    // before uploading from it.
    void* mapped =
        glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, static_cast<GLintptr>(state.cursor), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    offset = state.cursor;
    // Moves on even when mapping failed, because the caller computes the range to fence back from
    // the cursor.
    state.cursor += bytes;
    return mapped;
}

// Does not wait for the card. The set is cleared after the loop, since erasing inside it would
// break the iteration.
void kvn_pooledmedia::delete_upload_fences() {
    pooled_upload_state& state = pooled_upload();
    for (upload_fence* fence : state.fences) {
        glDeleteSync(fence->sync);
        delete fence;
    }
    state.fences.clear();
}

// Returns the clip's kept texture while kind, format and size all match; otherwise that one goes
// back to the pool before another is asked for. 0 means the pool gave none.
GLuint kvn_pooledmedia::texture_for_upload(const clip_key& key, int kind, GLenum format) {
    auto found = last_texture_by_clip.find(key);
    if (found != last_texture_by_clip.end()) {
        clip_texture& kept = found->second;
        // The black texture is a shared placeholder: it must be neither uploaded into nor released
        // to the pool.
        if (kept.texture != blacktex() && kept.kind == kind && kept.format == format && kept.width == width &&
            kept.height == height) {
            return kept.texture;
        }
        if (kept.texture != blacktex()) release_pooled_texture(kept.texture);
        last_texture_by_clip.erase(found);
    }
    const GLuint texture = acquire_pooled_texture(width, height, kvn_texture_usage::kept, kind, format);
    // A failed request is not recorded, so every entry holds either a pooled texture or the black
    // one.
    if (texture != 0) last_texture_by_clip[key] = clip_texture{texture, kind, format, width, height};
    return texture;
}

// frame works both ways: it comes in as a frame index and leaves as the name of the texture to
// show.
void kvn_pooledmedia::loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) {
    const clip_key key{clip.target(), offset};
    kvn_cachedmediaframe* record = get_cached_frame(frame);
    pooled_upload_plan plan;
    GLuint texture = 0;
    if (record && plan_pooled_upload(*this, record->get_format(), plan) && plan.bytes > 0) {
        texture = texture_for_upload(key, plan.kind, plan.pool_format);
    }
    if (texture == 0) {
        // Nothing to upload: the clip keeps what it showed last.
        auto found = last_texture_by_clip.find(key);
        if (found == last_texture_by_clip.end()) {
            // Kind -1 and size 0 match no real plan, so the first frame that can be uploaded
            // replaces this entry.
            found = last_texture_by_clip.emplace(key, clip_texture{blacktex(), -1, 0, 0, 0}).first;
        }
        frame = found->second.texture;
        return;
    }
    pooled_upload_state& state = pooled_upload();
    glBindTexture(GL_TEXTURE_2D, texture);
    // Has to stay bound through the mapping, unmapping and upload, which all act on the bound
    // buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, state.buffer);
    std::uint64_t buffer_offset = 0;
    if (void* mapped = reserve_upload_range(plan.bytes, buffer_offset)) {
        record->decompress_into(mapped, plan.bytes);
        // GL refuses to read from a buffer that is still mapped this way, so this comes before the
        // upload.
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        upload_from_buffer(*this, plan, buffer_offset);
    }
    // A range was handed out (mapped or not): it is fenced.
    if (plan.bytes <= state.buffer_size) {
        // The cursor already stands past the range: at 300 after 300 bytes, the fence covers 0 to
        // 299. Created after the upload command, it signals only once that copy has finished.
        state.fences.insert(new upload_fence{glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), state.cursor - plan.bytes,
                                             state.cursor - 1});
    }
    // Sends the upload and its fence to the card now instead of leaving them in the command queue.
    glFlush();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    frame = texture;
}

// Covers all offsets of the clip. The identity is compared as an address and not read through.
void kvn_pooledmedia::release_clip_textures(const void* clip_identity, bool every_clip) {
    for (auto it = last_texture_by_clip.begin(); it != last_texture_by_clip.end();) {
        if (!every_clip && it->first.first != clip_identity) {
            ++it;
            continue;
        }
        GLuint texture = it->second.texture;
        if (texture != blacktex() && is_pooled_texture(texture)) release_pooled_texture(texture);
        it = last_texture_by_clip.erase(it);
    }
}

// Gives back the clip's textures first, then lets the base class forget the clip.
void kvn_pooledmedia::unregister_user(clip_ref clip) {
    release_clip_textures(clip.target(), false);
    kvn_cached_media::unregister_user(clip);
}

// 0 means the clip has no entry at this offset; a clip that never had a frame to upload gets the
// black texture instead.
GLuint kvn_pooledmedia::texture_of_clip(const clip_ref& clip, int offset) const {
    auto found = last_texture_by_clip.find(clip_key{clip.target(), offset});
    return found == last_texture_by_clip.end() ? 0 : found->second.texture;
}

GLuint kvn_pooledmedia::upload_buffer() { return pooled_upload().buffer; }
std::uint64_t kvn_pooledmedia::upload_buffer_size() { return pooled_upload().buffer_size; }
std::uint64_t kvn_pooledmedia::upload_cursor() { return pooled_upload().cursor; }
// Counts signalled fences too, until the next reservation drops them.
std::size_t kvn_pooledmedia::upload_fence_count() { return pooled_upload().fences.size(); }
int kvn_pooledmedia::pooled_media_count() { return pooled_upload().media_count; }
