/*
 * Ties the global media cache to the rest of the program. The constructor teaches the factory its
 * kinds of media, with callbacks that reach the dialogs, the render size and the cache threads.
 * The engine slot later makes the cache from that factory and deletes it again, while files,
 * frames and drops that arrive with no cache are ignored. The object also serves the media as
 * their interface to the editor, the widgets and the clips, looking up the current editor or clip
 * at each call rather than keeping it.
 */
#include "app/composition/kvn_media_cache_composition.h"

#include <utility>

#include <wx/dirdlg.h>

#include "app/composition/kvn_app_editor_shell.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "clips/kvn_clip.h"
#include "clips/kvn_render_size_source.h"
#include "dialogs/kvn_dialog_capture_properties.h"
#include "dialogs/kvn_dialog_compressionsettings.h"
#include "dialogs/kvn_show_ffmpegdialog.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_live_editor.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "media/cache/kvn_cached_pic.h"
#include "media/cache/kvn_cachedpicturefolder.h"
#include "media/cache/kvn_cachedtext.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg.h"
#include "media/hap/kvn_media_hap.h"
#include "media/kvn_audio_output.h"
#include "media/live/kvn_livecapture.h"
#include "media/pdf/kvn_mediaclasspdf.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace {

// The nearest widget of the registry (null: none) drawn under the mouse in
// the last frame, else empty.
kvn_wptr<kvn_widget> widget_drawn_under_mouse(kvn_widgetregistry* registry) {
    // Without a main canvas there is no drawn frame to search, and without a registry no id can be
    // turned into a widget.
    if (!kvn_shell::main_canvas() || !registry) return {};
    const auto [x, y] = get_mouse_position_clamped();
    for (std::uint32_t id : find_widgets_at_point(x, y)) {
        // The ids come from the last drawn frame, so a widget may have gone since. Its reference
        // is then empty and the search moves on to the next id instead of giving up.
        kvn_wptr<kvn_widget> widget = registry->get_widget(static_cast<std::int32_t>(id));
        if (widget) return widget;
    }
    return {};
}

}  // namespace

kvn_media_cache_composition::kvn_media_cache_composition(kvn_config& config, kvn_modal_dialogs& dialogs,
                                                         const kvn_built_engine_objects& built,
                                                         std::shared_ptr<kvn_audio_output> audio)
    : config_(config), dialogs_(dialogs), built_(built), cache_wiring_(config) {
    // Captures the dialogs themselves, which outlive this object, so the question can still be
    // asked long after the constructor has returned.
    const auto codec_question = [&dialogs](const wxString& full_name) {
        return kvn_show_ffmpegdialog(dialogs, full_name);
    };
    kvn_ffmpegmedia::register_kind(factory_, config_, std::move(audio), codec_question, *this, [] {
        return kvn_skin_load_texture("media", "audio", "800px-Volume_up_font_awesome");
    });
    kvn_cached_pic::register_kind(factory_, config_);
    // HAP movies: block formats as the driver of the current context has them.
    kvn_media_hap::register_kind(factory_, hap_pool_, *this, config_, &kvn_hap_codec::current_gl_support);
    // Text media: drawn at the program's render size of each frame.
    kvn_cachedtext::register_kind(factory_, config_, [this] {
        // Looked up at each call, so a source attached after this registration still counts. With
        // none attached the size is 0 x 0.
        if (!render_size_) return wxSize(0, 0);
        const auto [width, height] = render_size_->render_size();
        return wxSize(width, height);
    });
    kvn_mediaclasspdf::register_kind(factory_, config_);
    // Live cameras: the capture devices of the machine; their settings
    // show in the property dialog over the main frame.
    kvn_livecapture::register_kind(
        factory_, config_,
        [&dialogs](const std::string& caption, const std::vector<kvn_capture_control>& controls,
                   const std::function<int(std::uint32_t, std::int32_t)>& change) {
            kvn_dialog_capture_properties::show_pages(get_main_frame(), dialogs, caption, controls, change);
        });
    // A folder whose frame cache files are missing asks "Compress To
    // Hardware" and queues its chunks on the compression thread.
    kvn_cachedpicturefolder::register_kind(
        factory_, dialogs, config_, [this, &dialogs, &config](kvn_cached_media& folder) {
            return kvn_dialog_compressionsettings::check_folder_cache(
                folder, dialogs, config,
                [this](kvn_cached_media& media, std::int32_t frame) { cache_wiring_.queue_chunk(media, frame); });
        });
}

kvn_media_cache_composition::~kvn_media_cache_composition() {
    // Null when install was never called: there is no slot to empty.
    if (!objects_) return;
    objects_->clear(kvn_engine_object::media_cache);
}

void kvn_media_cache_composition::install(kvn_engine_objects& objects) {
    objects_ = &objects;
    objects.install(kvn_engine_object::media_cache, {[this] { make_cache(); }, [this] { delete_cache(); }, {}});
}

void kvn_media_cache_composition::make_cache() {
    // The cache gets this object twice, once as its drop targets and once as its folder chooser.
    // It must therefore be deleted before this object's other members, which is why it is the last
    // one declared.
    cache_ =
        std::make_unique<kvn_globalmediacache>(*this, factory_, *this, dialogs_, config_, cache_wiring_.make_threads());
    // Only now can the wiring and the application context learn of the cache, as both take its
    // finished address.
    cache_wiring_.set_cache(cache_.get());
    kvn_app_context::current().install(static_cast<kvn_media_opener*>(cache_.get()));
}

void kvn_media_cache_composition::delete_cache() {
    // Takes the cache out in steps: first nobody can open media through the context, then the
    // wiring loses its pointer, and the cache itself is deleted last. The cast names which service
    // is emptied, which a bare nullptr could not.
    kvn_app_context::current().install(static_cast<kvn_media_opener*>(nullptr));
    cache_wiring_.set_cache(nullptr);
    // The kept skin pictures are media of the cache.
    forget_skin_textures();
    cache_.reset();
}

void kvn_media_cache_composition::update_cache() {
    // The frame loop may call this before the slot has made the cache or after it was deleted.
    if (!cache_) return;
    cache_->update();
    cache_->collect_garbage();
}

void kvn_media_cache_composition::add_files(const wxArrayString& files) {
    // The marker given for both coordinates stands for the pointer's place instead of a fixed
    // position.
    if (cache_) cache_->add_files(files, kvn_live_editor::pointer_place, kvn_live_editor::pointer_place);
}

void kvn_media_cache_composition::add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y) {
    // Without a shell or an editor the clip is not added and nobody is told.
    if (kvn_editor* editor = editor_shell_ ? editor_shell_->editor() : nullptr) editor->add_live_clip(media, x, y);
}

void kvn_media_cache_composition::drop_files(const std::set<wxString>& files) {
    // The targets are tried from the most specific to the most general, each only if the one
    // before was empty. Files dropped on an ImGui window that lies over a drawn widget thus go to
    // the ImGui window's widget. With no target at all the drop is ignored.
    kvn_wptr<kvn_widget> target = imgui_widget_under_mouse();
    if (!target) target = widget_drawn_under_mouse(built_.widget_registry());
    if (!target) target = editor_drop_target();
    if (target) target->drop_files(files);
}

void kvn_media_cache_composition::name_lists_changed() { kvn_combo::refresh_all(); }

void kvn_media_cache_composition::show_status(const wxString& text) { show_in_status_field(text); }

kvn_wptr<kvn_widget> kvn_media_cache_composition::editor_drop_target() const {
    kvn_editor* editor = editor_shell_ ? editor_shell_->editor() : nullptr;
    // A weak reference is given out only for an editor that somebody holds: at a strong count of 0
    // the result is empty, from 1 on it is the editor.
    if (!editor || editor->strong_count() < 1) return {};
    return kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(editor));
}

std::optional<wxString> kvn_media_cache_composition::choose_folder(const wxString& title, const wxString& start) {
    wxDirDialog dialog(get_main_frame(), title, start);
    // Cancelling gives no value rather than an empty path, so the caller can tell it from a
    // choice.
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetPath();
}

kvn_syncmaster* kvn_media_cache_composition::syncmaster_of(const kvn_wptr<kvn_clip>& clip) { return clip.target(); }

double kvn_media_cache_composition::speed_of(const kvn_wptr<kvn_clip>& clip) {
    const kvn_clip* target = clip.target();
    // A clip that has gone counts as running at speed 1.0, so a decoder that outlives its clip
    // still gets a usable number.
    return target ? target->get_speed() : 1.0;
}
