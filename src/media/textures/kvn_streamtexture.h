// kvn_streamtexture: the hand-over point between a thread that produces
// pictures and the GUI thread that owns GL. The producer writes one frame
// straight into a mapped pixel buffer (get_write_buffer, then commit, or
// upload in one call); the GUI thread, when a consumer asks for the
// texture, unmaps that buffer, maps the other one for the next frame and
// copies the committed frame into the texture inside the driver.
//
// Hand-over: the write pointer is exchanged atomically. A producer writes
// only between obtaining a non-null pointer and commit; commit nulls it;
// the GUI thread flips only while it is null. At most one frame is in
// flight per flip; a producer that finds no write buffer drops its frame
// (the discarded count).
//
// Threads: construction, init, operator unsigned int, get_texture and
// destruction on the GUI thread; upload, commit and get_write_buffer on
// any thread; release_sync does nothing off the GUI thread.
#pragma once
#include <GL/glew.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

#include "foundation/system/kvn_instancecounted.h"

class kvn_streamtexture : public kvn_instancecounted<kvn_streamtexture> {
public:
    // init flags
    static constexpr int flag_bgra = 1;    // 4-byte BGRA pixels, else 3-byte BGR
    static constexpr int flag_planar = 2;  // rows = planar_rows(height)

    kvn_streamtexture();
    virtual ~kvn_streamtexture();
    kvn_streamtexture(const kvn_streamtexture&) = delete;
    kvn_streamtexture& operator=(const kvn_streamtexture&) = delete;

    // Texture and both pixel buffers for width x height pixels (GUI thread).
    virtual void init(int width, int height, int flags);
    // Copies (or, compressed, restores a slice stream of) length bytes into
    // the write buffer and commits it under key; a length of 0 means the
    // buffer size. False, with nothing committed, for null data, no write
    // buffer (counted as a discard), more bytes than the buffer holds, or a
    // slice stream that does not restore; in the last two cases the write
    // buffer stays with the producer. Any thread.
    virtual bool upload(const void* data, std::size_t length, int key, bool compressed);
    // Hands the filled write buffer to the GUI thread. Any thread, only
    // after a non-null get_write_buffer.
    virtual void commit(int key);
    // The mapped write buffer, or null while the GUI thread has not flipped
    // since the last commit. Any thread.
    virtual void* get_write_buffer();
    // The texture with the newest committed frame; blacktex before the
    // first commit; 0 before init (GUI thread).
    virtual explicit operator unsigned int();
    virtual GLuint get_texture();
    // Called at the start of every flip, GUI thread.
    virtual void on_buffer_flip();
    // Makes the GL server wait for the last upload's fence and deletes it.
    virtual bool release_sync();

    // Called after every commit on the committing thread. Set before any
    // producer runs.
    void set_wake_callback(std::function<void()> wake) { wake_callback = std::move(wake); }

    bool more_than_one_upload() const { return uploaded_count.load() > 1; }
    int get_uploaded_count() const { return uploaded_count.load(); }
    int get_discarded_count() const { return discarded_count.load(); }
    int get_width() const { return width; }
    int get_rows() const { return rows; }
    int get_bytes_per_pixel() const { return bytes_per_pixel; }
    bool is_planar() const { return planar; }
    std::size_t get_buffer_size() const { return buffer_size; }

    static int planar_rows(int height) { return ((height + 16) >> 4) * 6; }

protected:
    // A texture of this stream's size and format from the pool, cleared to
    // opaque black.
    GLuint acquire_cleared_texture() const;
    // The texture a committed frame is uploaded into next (the upload
    // covers all of it); get_texture by default.
    virtual GLuint texture_for_upload();

private:
    void release_gl_objects();
    void* map_write_buffer();
    void unmap_upload_buffer();
    void do_buffer_flip();
    void upload_committed_buffer();
    bool fill_write_buffer(void* target, const void* data, std::size_t length, bool compressed);

    std::atomic<void*> write_pointer{nullptr};
    std::atomic<int> uploaded_count{0};
    std::atomic<int> discarded_count{0};
    std::function<void()> wake_callback;
    GLsync upload_fence = nullptr;
    GLuint texture = 0;
    GLuint pixel_buffers[2] = {0, 0};
    int write_index = 1;  // which of pixel_buffers is the write buffer
    bool planar = false;
    int bytes_per_pixel = 3;
    int width = 0;
    int rows = 0;
    std::size_t buffer_size = 0;
};
