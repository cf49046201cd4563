// kvn_cached_pic: the media kind of one still picture in any format the
// picture library reads (kind 2); skin and effect pictures open as this
// kind too, marked internal. Opening checks the setting and the file and
// starts a loader thread; the thread decodes the picture into bottom-up
// BGRA rows (DXT5 blocks when the picture is larger than
// /media/images/ image_maxbytes_for_static_texture and not internal). The
// first frame a clip draws after that turns the pixels into a pooled
// texture; until then, and for a picture that failed, clips get black.
//
// A plain picture keeps its texture (usage tag 2) until the media goes; a
// DXT5 picture keeps its blocks and uploads them into a one-frame texture
// every frame it is drawn (a texture it never remembers). A picture wider or higher than GL's largest
// texture gets an error text and nothing is allocated for it.
//
// At most one loader per processor decodes at a time (a counting semaphore
// shared by the live picture media).
//
// Threads: the GUI thread makes, opens, draws and destroys the media; the
// loader thread only decodes and hands over its result once (publish with
// release, read with acquire); the size becomes the media's on the GUI
// thread when it takes the result (at the next per-frame housekeeping or
// draw, whichever comes first).
#pragma once
#include <wx/thread.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/system/kvn_instancecounted.h"
#include "media/cache/kvn_cached_media.h"

class kvn_config;
class kvn_media_factory;

class kvn_cached_pic : public kvn_cached_media, public wxThread, public kvn_instancecounted<kvn_cached_pic> {
public:
    explicit kvn_cached_pic(kvn_config& config);
    ~kvn_cached_pic() override;

    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    // The picture's texture (black while loading or after a failure); the
    // frame index and offset play no part.
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    bool supports_reload() const override;
    // The per-frame housekeeping takes the loader's result, so the media
    // has its size from the frame after loading, drawn or not.
    void release_unused_frames() override;

    // Registers the kind's constructor (kind 2) in the factory; its media
    // read the store (which outlives the factory).
    static void register_kind(kvn_media_factory& factory, kvn_config& config);
    // The most loaders that decoded at the same time since the last reset.
    static int most_decodes_at_once();
    static void reset_most_decodes_at_once();

protected:
    ExitCode Entry() override;

private:
    enum class load_state : int { loading, loaded, failed };

    // The loader's result: width x height x 4 bytes, or null with
    // load_error set. Runs on the loader thread.
    std::unique_ptr<unsigned char[]> load_picture();
    bool needs_dxt5_compression(std::uint64_t bgra_bytes) const;
    bool needs_dxt5_compression() const;
    // Takes the loader's result once it is there: the size becomes the
    // media's, a failure's text its error text. GUI thread.
    void take_loader_result();
    // The DXT5 blocks in a texture of this frame only.
    unsigned upload_dxt5_blocks();
    void upload_plain_pixels();
    void fail_loading(const wxString& text);

    unsigned picture_texture = 0;
    std::unique_ptr<unsigned char[]> loaded_pixels;

    // Written by the loader before it publishes state; read by the GUI
    // thread after it sees loaded or failed.
    std::unique_ptr<unsigned char[]> loader_pixels;
    int loader_width = 0;
    int loader_height = 0;
    wxString load_error;
    std::atomic<load_state> state{load_state::loading};
    bool result_taken = false;

    // Read on the GUI thread before the loader starts.
    std::uint64_t max_static_bytes = 0;
    int max_texture_side = 0;
    bool thread_started = false;
};
