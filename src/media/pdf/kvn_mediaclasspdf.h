// kvn_mediaclasspdf: the media kind of a PDF document (kind 9), one page a
// frame, a page a second at speed 1. Opening renders every page once at
// /media/pdf/ pdf_render_resolution_dpi into a page cache file (LZ4 slice
// streams of BGRA pages, rows bottom first) in the local data folder's
// "kvn_pdfcache", or reuses the file an earlier run left when it still fits
// the document. While playing, a page task maps one page's bytes from the
// cache file and hands them to the drawing clip's ring texture; until the
// cache is ready, and when making it failed, clips get the checker texture.
//
// Threads: the GUI thread opens, draws and destroys the media. At most one
// page task runs per media; it holds its own reference to the page table,
// the media holds the task's ring until the GUI thread has joined the task
// (a clip's ring can go while the task writes into it), and the destructor
// waits for it.
#pragma once
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "foundation/system/kvn_instancecounted.h"
#include "media/cache/kvn_cached_media.h"

class kvn_config;
class kvn_media_factory;
class kvn_pdf_document;
class kvn_ringstreamtexture;

class kvn_mediaclasspdf : public kvn_cached_media, public kvn_instancecounted<kvn_mediaclasspdf> {
public:
    // Page index -> offset of the page's stream in the cache file; the entry
    // under the page count holds the file's length.
    using page_table = std::map<int, std::int64_t>;

    static constexpr int header_bytes = 588;
    static constexpr int first_record = 589;
    static constexpr int path_field_offset = 52;
    static constexpr int path_field_bytes = 512;

    explicit kvn_mediaclasspdf(kvn_config& config);
    ~kvn_mediaclasspdf() override;

    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    void set_user_active(bool active, clip_ref clip) override;
    void set_speed(clip_ref clip, double& speed) override;
    bool supports_slow_motion_shader() const override;
    bool supports_reload() const override;

    static wxString get_cache_folder();
    int get_render_dpi() const;
    // The page's size in pixels at the render resolution; 0 where unknown.
    std::pair<int, int> get_page_size_px(const kvn_pdf_document& document, int page) const;
    wxString cache_file_name() const;

    bool is_cache_failed() const { return cache_failed.load(); }
    float get_cache_progress() const { return cache_progress.load(); }
    // Pages rendered by openings since the start (reuse renders none).
    static int pages_rendered();
    // Ring textures held for clips now.
    std::size_t clip_texture_count() const { return clip_textures.size(); }
    // Waits until no page task runs (GUI thread).
    void wait_for_page_task();

    // Registers the kind's constructor (kind 9) in the factory; its media
    // read the store (which outlives the factory).
    static void register_kind(kvn_media_factory& factory, kvn_config& config);

private:
    // Builds or verifies the page cache of the open document and closes it.
    void render_page_cached(kvn_pdf_document& document);
    // Walks an existing cache file: true (page table filled) when it fits.
    bool verify_cache_file(const wxString& path, int page_count);
    // Writes a new cache file; false when it could not be made.
    bool build_cache_file(const wxString& path, kvn_pdf_document& document);
    void start_page_task(int page, std::shared_ptr<kvn_ringstreamtexture> ring);

    std::atomic<bool> render_busy{false};
    std::atomic<bool> cache_failed{false};
    std::atomic<bool> shutting_down{false};
    std::atomic<float> cache_progress{0.0f};
    std::shared_ptr<const page_table> page_offsets;
    std::map<clip_ref, std::shared_ptr<kvn_ringstreamtexture>> clip_textures;
    // The running (or ended, not yet joined) page task's ring.
    std::shared_ptr<kvn_ringstreamtexture> task_ring;
    std::thread page_task;
};
