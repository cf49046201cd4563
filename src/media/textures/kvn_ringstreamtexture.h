// kvn_ringstreamtexture: a stream texture that keeps the textures of its
// recent frames by key (a frame or page number), so clips that show one
// media with a frame offset still find an older frame. Consumers asking
// with a distance grow the ring to distance + 1 frames; it never shrinks
// while the object lives. Every stream texture the program makes is one.
//
// A key's texture shows that key's frame: the key of an upload counts only
// when the frame is committed, and each flip remembers the key of the frame
// it takes over, so a commit that follows the flip at once cannot relabel
// the frame being uploaded.
//
// Locks: texture_lock serialises consumers (GUI thread), upload_lock the
// producers' upload and commit against the trim. Order: texture_lock, then
// upload_lock; both re-entrant.
#pragma once
#include <map>
#include <mutex>

#include "media/textures/kvn_streamtexture.h"

class kvn_ringstreamtexture : public kvn_streamtexture {
public:
    using texture_table = std::map<int, GLuint>;

    // newest_only: its consumers never ask for a frame behind the newest
    // one without a distance (a live source), so a ring of one may upload
    // each frame into the texture of the frame it replaces.
    explicit kvn_ringstreamtexture(bool newest_only = false);
    ~kvn_ringstreamtexture() override;

    void init(int width, int height, int flags) override;
    bool upload(const void* data, std::size_t length, int key, bool compressed) override;
    void commit(int key) override;
    // The texture of the frame the last flip took over, made (starting with
    // the picture last delivered) when missing. GUI thread.
    GLuint get_texture() override;
    // The texture of key after uploading a pending frame. When the ring
    // does not hold key: a ring of one gives the newest frame unless that
    // is ahead of key (a producer may upload the next frame before it is
    // due), larger rings and a newest frame ahead of key the frame last
    // delivered. Before the first commit: blacktex for a ring of one, else
    // transparent_texture. GUI thread.
    GLuint get_texture(int key, int distance);
    // Trims the ring to its size (GUI thread, at every flip).
    void on_buffer_flip() override;

    texture_table copy_table();
    unsigned int get_ring_size();

protected:
    // A newest-only ring of one frame uploads each frame into the texture
    // of the frame it replaces (the upload covers all of it), so nothing is
    // cleared or copied for it; other rings as get_texture.
    GLuint texture_for_upload() override;

private:
    void trim_to(unsigned int size);
    GLuint nearest_texture() const;
    // The texture last delivered is a frame (not the stand-in of an empty
    // ring).
    bool shows_a_frame() const;

    std::recursive_mutex texture_lock;
    std::recursive_mutex upload_lock;
    texture_table textures;
    GLuint delivered_texture = 0;
    int last_key = 0;     // key of the last committed frame
    int flipped_key = 0;  // key of the frame the last flip took over
    unsigned int ring_size = 1;
    const bool newest_only;
};
