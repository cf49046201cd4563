// kvn_pooledmedia: the base of the media kinds whose frames live in the
// media's frame store and reach the graphics card through textures of the
// texture pool (picture folders, live inputs). It guards the creation of
// the frame store with the media lock, shares one pixel-unpack buffer with
// every other pooled media and fills it as a ring, and uploads a stored
// frame into a texture for a clip.
//
// Each clip keeps its own pool textures (usage tag 2), one per frame offset
// it asks for (the slow-motion shader asks for three): an upload goes into
// the clip's texture, and a frame that is not there yet leaves the clip
// the picture it had (or the black texture before its first upload). The
// textures go back to the pool when the clip leaves the media
// (unregister_user) and when the media goes.
//
// The shared buffer lives with the GL objects of the program's share
// group: the first set-up of a pooled media makes it, a larger media makes
// it anew, and it goes with the last pooled media. Uploads map ranges of it
// unsynchronised; a fence per upload keeps a range from being written
// while the graphics card may still read it.
//
// Threads: GUI thread, which owns the GL context; get_cached_frame also
// from the compression and loader threads.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "media/cache/kvn_cached_media.h"

class kvn_pooledmedia : public kvn_cached_media {
public:
    explicit kvn_pooledmedia(kvn_config& config);
    ~kvn_pooledmedia() override;

    // Makes sure the shared buffer holds width x height x 16 bytes, then
    // the base set-up.
    bool setup_frames(int width, int height, unsigned frame_count, float frame_duration, bool alpha) override;
    // The base operation under the media lock.
    kvn_cachedmediaframe* get_cached_frame(unsigned index) override;
    // frame: the frame index in, the texture name out (the clip's texture
    // for offset, or the black texture).
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    // The clip's textures go back to the pool.
    void unregister_user(clip_ref clip) override;

    // A range of bytes of the shared buffer (bound to
    // GL_PIXEL_UNPACK_BUFFER by the caller), mapped for writing; offset
    // receives its start. Null when the mapping failed, and, with nothing
    // handed out, when the ring is smaller than bytes.
    static void* reserve_upload_range(std::uint64_t bytes, std::uint64_t& offset);
    // Deletes every upload fence without waiting.
    static void delete_upload_fences();

    // The shared buffer's state (tests and diagnostics).
    static GLuint upload_buffer();
    static std::uint64_t upload_buffer_size();
    static std::uint64_t upload_cursor();
    static std::size_t upload_fence_count();
    static int pooled_media_count();

    // The texture this media keeps for clip and offset, 0 when none.
    GLuint texture_of_clip(const clip_ref& clip, int offset) const;
    std::size_t clip_texture_count() const { return last_texture_by_clip.size(); }

private:
    struct clip_texture {
        GLuint texture = 0;  // a tag-2 pool texture, or the black texture
        int kind = -1;       // the pool kind and format it was taken with
        GLenum format = 0;
        int width = 0;  // the media's size when it was taken
        int height = 0;
    };
    using clip_key = std::pair<const void*, int>;  // clip identity, frame offset

    // The clip's pool texture of that kind and format (taken now when it
    // has none of that description); 0 when the pool gives none.
    GLuint texture_for_upload(const clip_key& key, int kind, GLenum format);
    // The textures of one clip, or of every clip.
    void release_clip_textures(const void* clip_identity, bool every_clip);

    std::map<clip_key, clip_texture> last_texture_by_clip;
};
