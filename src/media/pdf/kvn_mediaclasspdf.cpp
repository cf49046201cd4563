/*
 * Shows a PDF as a media of still frames. Opening measures page 0, makes that size the frame size
 * for the whole document, and has the page cache verified or built before it returns; the document
 * is closed by then, so drawing works from the cache file. Each draw looks up the clip's ring
 * texture, starts a page task when the ring lacks the page and no task runs, and meanwhile shows
 * what the ring can deliver.
 */
#include "media/pdf/kvn_mediaclasspdf.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_app_folders.h"
#include "media/kvn_media_factory.h"
#include "media/pdf/kvn_pdf_document.h"
#include "media/textures/kvn_ringstreamtexture.h"
#include "media/textures/kvn_streamtexture.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

constexpr float pdf_page_duration = 1000.0f;
constexpr double pdf_lowest_speed = -5.0;
constexpr double pdf_highest_speed = 5.0;

}  // namespace

kvn_mediaclasspdf::kvn_mediaclasspdf(kvn_config& config) : kvn_cached_media(config) {}

kvn_mediaclasspdf::~kvn_mediaclasspdf() {
    shutting_down = true;
    // The join comes before members are torn down: the task writes through a raw ring pointer and
    // clears render_busy in this object as its last step.
    wait_for_page_task();
    clip_textures.clear();
    page_offsets.reset();
}

void kvn_mediaclasspdf::register_kind(kvn_media_factory& factory, kvn_config& config) {
    factory.register_constructor(kvn_media_kind::pdf,
                                 [&config] { return std::make_unique<kvn_mediaclasspdf>(config); });
}

int kvn_mediaclasspdf::get_media_kind() const { return kvn_media_kind::pdf; }

bool kvn_mediaclasspdf::supports_slow_motion_shader() const { return true; }

bool kvn_mediaclasspdf::supports_reload() const { return true; }

wxString kvn_mediaclasspdf::get_cache_folder() { return get_local_data_subfolder("kvn_pdfcache"); }

int kvn_mediaclasspdf::get_render_dpi() const {
    return config_.get_int("/media/pdf/", "pdf_render_resolution_dpi", 96);
}

std::pair<int, int> kvn_mediaclasspdf::get_page_size_px(const kvn_pdf_document& document, int page) const {
    const auto [width_points, height_points] = document.page_size_points(page);
    const double dpi = get_render_dpi();
    const auto to_pixels = [dpi](double points) {
        // A point is 1/72 inch: 612 x 792 points at 96 dpi give 816 x 1056 pixels.
        const double pixels = points / 72.0 * dpi;
        // The negated test also catches NaN, and the upper bound keeps the cast below within int.
        if (!(pixels > 0.0) || pixels > 1.0e9) return 0;
        return static_cast<int>(pixels);
    };
    return {to_pixels(width_points), to_pixels(height_points)};
}

wxString kvn_mediaclasspdf::cache_file_name() const {
    // The name depends on the path alone, so after a resolution change the old file is found again
    // and rejected by its pixel size.
    const std::string key = sanitize_config_key(get_filename().GetFullPath().utf8_string());
    return get_cache_folder() + wxString::FromUTF8(key) + ".kvn_pdf_cache";
}

bool kvn_mediaclasspdf::openVerifyInit(const wxString& name) {
    set_filename(wxFileName(name));
    kvn_pdf_document document;
    if (!document.open(get_filename().GetFullPath())) {
        error_text = "kvn_mediaclasspdf::openVerifyInit: cannot open pdf document " + name;
        return false;
    }
    if (!document.page_loads(0)) {
        error_text = "kvn_mediaclasspdf::openVerifyInit: cannot open first pdf page " + name;
        return false;
    }
    const auto [width, height] = get_page_size_px(document, 0);
    const std::uint64_t packed =
        static_cast<std::uint32_t>(width) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(height)) << 32);
    setup_frames_packed(packed, static_cast<unsigned>(document.page_count()), pdf_page_duration, true);
    wxBeginBusyCursor();
    // Runs after the frame setup because the cache is checked against frame_width() and
    // frame_height(). A failed cache does not fail the opening.
    render_page_cached(document);
    wxEndBusyCursor();
    return true;
}

void kvn_mediaclasspdf::set_speed(clip_ref /*clip*/, double& speed) {
    if (!(speed >= pdf_lowest_speed)) speed = pdf_lowest_speed;  // NaN too
    if (speed > pdf_highest_speed) speed = pdf_highest_speed;
}

void kvn_mediaclasspdf::set_user_active(bool active, clip_ref clip) {
    // Erased before clip is moved from below. A task still writing into this ring keeps it alive
    // through task_ring.
    if (!active) clip_textures.erase(clip);
    kvn_cached_media::set_user_active(active, std::move(clip));
}

// frame is both input and output: the page number comes in, the texture name goes out.
void kvn_mediaclasspdf::loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) {
    const int page = static_cast<int>(frame);
    // An ended task is joined and its ring let go of here.
    if (task_ring && !render_busy.load()) wait_for_page_task();
    if (shutting_down || cache_failed || cache_progress.load() < 1.0f || !page_offsets) {
        frame = checker_texture();
        return;
    }
    std::shared_ptr<kvn_ringstreamtexture>& ring = clip_textures[clip];
    if (!ring) {
        ring = std::make_shared<kvn_ringstreamtexture>();
        ring->init(frame_width(), frame_height(), kvn_streamtexture::flag_bgra);
    }
    // Requests made while a task runs are not queued; a later draw finds the page missing and asks
    // again.
    if (!render_busy.load() && page >= 0 && page < static_cast<int>(get_frame_count())) {
        const kvn_ringstreamtexture::texture_table held = ring->copy_table();
        if (held.find(page) == held.end()) start_page_task(page, ring);
    }
    frame = ring->get_texture(page, std::max(offset, 0));
}
