// kvn_media_cache_composition: the global media cache in the application.
// It owns the media factory, with the movie and picture folder kinds (and
// the sequence question) registered when it is made, and the cache, which its engine slot makes (after the overlay text
// renderer) and deletes (after the skin atlas); it runs the cache's
// per-frame work after the OSC pump, gives it the files dropped on the main
// window, and is the cache's drop targets (the editor's Live Editor list;
// for files the widget of the ImGui window under the mouse, else the
// nearest widget drawn there, else the editor; the combo boxes that show
// the cache's name lists) and its
// folder chooser (the directory dialog over the main frame), and finds
// the clips that movie decoders follow and the speeds HAP movies decode
// ahead at. It owns the worker pool that HAP movies unpack their frames on.
//
// GUI thread only.
#pragma once
#include <memory>
#include <set>
#include <utility>

#include <wx/arrstr.h>

#include "app/kvn_media_cache_wiring.h"
#include "foundation/refs/kvn_wptr.h"
#include "media/hap/kvn_hap_decode_pool.h"
#include "media/kvn_audio_output.h"
#include "media/kvn_clip_speeds.h"
#include "media/kvn_clip_syncmasters.h"
#include "media/kvn_folder_chooser.h"
#include "media/kvn_media_drop_targets.h"
#include "media/kvn_media_factory.h"

class kvn_app_editor_shell;
class kvn_built_engine_objects;
class kvn_modal_dialogs;
class kvn_config;
class kvn_engine_objects;
class kvn_globalmediacache;
class kvn_widget;

class kvn_render_size_source;

class kvn_config;

class kvn_media_cache_composition final : public kvn_media_drop_targets,
                                          public kvn_folder_chooser,
                                          public kvn_clip_syncmasters,
                                          public kvn_clip_speeds {
public:
    // config: the settings store; dialogs: the program's modal dialogs,
    // which the media ask the user with; built: the engine objects whose
    // widget registry finds the widget under the mouse (all three outlive
    // this object); audio: the movie media's sound output.
    kvn_media_cache_composition(kvn_config& config, kvn_modal_dialogs& dialogs, const kvn_built_engine_objects& built,
                                std::shared_ptr<kvn_audio_output> audio = kvn_make_null_audio_output());
    ~kvn_media_cache_composition() override;
    // The render size the text media draw at (0 x 0 while none is attached).
    void attach_render_size(kvn_render_size_source* source) { render_size_ = source; }
    kvn_media_cache_composition(const kvn_media_cache_composition&) = delete;
    kvn_media_cache_composition& operator=(const kvn_media_cache_composition&) = delete;

    // Fills the media cache's engine slot (emptied again by the destructor).
    void install(kvn_engine_objects& objects);

    // The cache while the engine slot has it made, else null.
    kvn_globalmediacache* cache() const { return cache_.get(); }
    // Once per drawn frame: the cache's update and garbage collection.
    void update_cache();
    // Dropped files to the cache (nothing without one); they go to the
    // widget under the pointer.
    void add_files(const wxArrayString& files);

    // The shell that knows the editor, whose Live Editor takes dropped
    // media (null: no editor).
    void attach_editor_shell(const kvn_app_editor_shell* shell) { editor_shell_ = shell; }

    // The factory the cache makes its media with.
    kvn_media_factory& factory() { return factory_; }
    // Frame cache files: their threads and where their status goes.
    kvn_media_cache_wiring& cache_wiring() { return cache_wiring_; }

    void add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y) override;
    void drop_files(const std::set<wxString>& files) override;
    void name_lists_changed() override;
    void show_status(const wxString& text) override;
    std::optional<wxString> choose_folder(const wxString& title, const wxString& start) override;
    kvn_syncmaster* syncmaster_of(const kvn_wptr<kvn_clip>& clip) override;
    double speed_of(const kvn_wptr<kvn_clip>& clip) override;

private:
    // The engine slot's work: the cache is made and entered into the
    // application context as its media opener, and taken out and deleted.
    void make_cache();
    void delete_cache();
    // The editor as a drop target; empty while it does not exist or has no
    // owner yet.
    kvn_wptr<kvn_widget> editor_drop_target() const;

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    const kvn_built_engine_objects& built_;
    kvn_hap_decode_pool hap_pool_{
        [this] { return kvn_hap_decode_pool::configured_worker_count(config_); }};  // outlives cache_
    kvn_media_factory factory_;
    kvn_render_size_source* render_size_ = nullptr;
    kvn_media_cache_wiring cache_wiring_;  // outlives cache_
    kvn_engine_objects* objects_ = nullptr;
    const kvn_app_editor_shell* editor_shell_ = nullptr;
    std::unique_ptr<kvn_globalmediacache> cache_;
};
