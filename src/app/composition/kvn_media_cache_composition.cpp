#include "app/composition/kvn_media_cache_composition.h"

#include <utility>

#include <wx/dirdlg.h>

#include "app/composition/kvn_editor_engine_slots.h"
#include "app/kvnApp.h"
#include "app/kvn_engine_objects.h"
#include "clips/kvn_clip.h"
#include "dialogs/kvn_show_ffmpegdialog.h"
#include "editor/kvn_editor.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "media/kvn_audio_output.h"
#include "media/kvn_globalmediacache.h"
#include "media/kvn_media_cache_hooks.h"
#include "media/kvn_mediaclassffmpeg.h"

kvn_media_cache_composition::kvn_media_cache_composition() {
    kvn_ffmpegmedia::register_kind(factory_, kvn_make_null_audio_output(), kvn_show_ffmpegdialog, *this);
}

kvn_media_cache_composition::~kvn_media_cache_composition() {
    if (!objects_) return;
    objects_->clear(kvn_engine_object::media_cache);
    // The render size asks this object: it goes with it.
    media_cache_hooks().render_size = {};
}

void kvn_media_cache_composition::install(kvn_engine_objects& objects) {
    objects_ = &objects;
    objects.install(kvn_engine_object::media_cache,
                    {[this] { cache_ = std::make_unique<kvn_globalmediacache>(*this, factory_, *this); },
                     [this] { cache_.reset(); },
                     {}});

    media_cache_hooks().render_size = [this] { return application_render_size(); };
}

void kvn_media_cache_composition::update_cache() {
    if (!cache_) return;
    cache_->update();
    cache_->collect_garbage();
}

void kvn_media_cache_composition::add_files(const wxArrayString& files) {
    if (cache_) cache_->add_files(files, -1);
}

void kvn_media_cache_composition::add_live_clip(kvn_cached_media* media, int position) {
    if (kvn_editor* editor = engine_editor()) editor->add_live_clip(media, position);
}

// The editor as a drop target; empty while it does not exist or has no
// owner yet.
kvn_wptr<kvn_widget> kvn_media_cache_composition::fallback_drop_target() {
    kvn_editor* editor = engine_editor();
    if (!editor || editor->strong_count() < 1) return {};
    return kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(editor));
}

std::optional<wxString> kvn_media_cache_composition::choose_folder(const wxString& title, const wxString& start) {
    wxDirDialog dialog(get_main_frame(), title, start);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetPath();
}

std::pair<int, int> kvn_media_cache_composition::application_render_size() const {
    if (!app) return {0, 0};
    const wxSize size = app->get_render_size();
    return {size.x, size.y};
}

kvn_syncmaster* kvn_media_cache_composition::syncmaster_of(const kvn_wptr<kvn_clip>& clip) { return clip.target(); }
