// kvn_globalmediacache: the one owner of every open media. It opens a file
// at most once (open_media, through the media factory it is given) and hands the same
// media to every clip, preload and effect that names it; it keeps the name
// lists the program's combo boxes show; it owns the two frame-cache threads
// and fills and empties the texture pool with its shared textures; and it
// runs every media's per-frame housekeeping. As a kvn_filesaveable
// ("Footage") it owns the "Open Media" dialog, whose chosen files it adds
// through add_files; it saves and loads no file of its own.
//
// The composition owns it: the main canvas's engine slot makes it when its
// OpenGL starts and deletes it at shut-down, and the composition gives it
// its drop targets, its media factory, its folder chooser and the modal
// dialogs. In between the composition enters it into the application
// context as the widgets' media opener (and forgets the skin pictures kept
// from it before it goes), and hands it to the clips through their
// services.
//
// Ownership: the map holds the long-lived owning references. open_media and
// reload_media answer plain pointers that stay valid while the media is in
// the map; find_media and get_media_of_kind answer shared owners. A media
// that reload_media replaced stays alive while any clip still holds it.
// The cache never deletes a media on its own.
//
// Threads: GUI thread, unless an operation says otherwise. cache_lock (a
// recursive lock) guards the map, the lists and every open, reload and
// deletion; it is taken before loader_pass_lock.
#pragma once
#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "foundation/files/kvn_filesaveable.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_media_cache_threads.h"
#include "media/hap/kvn_heap_frame_set.h"
#include "media/kvn_media_drop_targets.h"
#include "media/kvn_media_factory.h"
#include "media/kvn_replacement_folders.h"
#include "media/textures/kvn_texture_pool_budget.h"
#include "media/textures/kvn_texture_pool_store.h"

class kvn_modal_dialogs;

class kvn_config;

class kvn_globalmediacache : public kvn_filesaveable, public kvn_media_opener {
public:
    using media_map = std::map<std::string, std::shared_ptr<kvn_cached_media>>;

    // Start-up: the texture pool with its shared textures, the cache threads
    // given (started here), the name lists and the virtual camera's
    // registration (when ("/media/virtual/", "open")). targets, the
    // factory that makes the media and the chooser that asks for the
    // folders of missing files must outlive the cache, and so must the
    // dialogs that the "Open Media" dialog is shown through and the settings
    // store.
    kvn_globalmediacache(kvn_media_drop_targets& targets, const kvn_media_factory& factory, kvn_folder_chooser& chooser,
                         kvn_modal_dialogs& dialogs, kvn_config& config, kvn_media_cache_threads threads = {});
    // Shut-down: the threads stop first, then the media go, then the pool.
    ~kvn_globalmediacache() override;

    // ---- opening -----------------------------------------------------------
    // The media for the name, opened now or already open; null (reported)
    // when it cannot be opened. internal: opened by the program for itself;
    // replace: build a new media that takes the name's place in the map.
    kvn_cached_media* open_media(const wxString& name, bool internal, bool replace) override;
    // open_media for a name that came by remote control, when
    // accept_remote_media_name lets it through.
    kvn_cached_media* open_remote_media(const wxString& name) override;
    int get_media_kind_for_file(const wxFileName& file) const;
    // True when path was replaced by the file in a replacement folder
    // (asking the operator for the folder once per missing folder).
    bool check_and_ask_for_alternative_path(wxString& path);

    // A media that can reload (PDF, picture, Flash) is opened anew in place
    // of the old one; the media now stored under the name is answered. Null
    // for a name not in the map and off the GUI thread.
    kvn_cached_media* reload_media(const wxString& name);
    // ---- live inputs -------------------------------------------------------
    // The live device of that name open in the map (now or already); false,
    // with the map unchanged, when it cannot be opened (reported).
    bool open_live_media(const wxString& device_name);
    // Whether the cache opens the device by itself: only known devices
    // while ("/media/live/", "ignoreunknown") is set.
    bool should_open_live_device(const wxString& device_name);
    // True for a device whose opening_state is "known" (and for the
    // program's own virtual camera).
    bool get_live_opening_state(const wxString& device_name);
    // True for a listed live device's name and for an open live input's
    // device name or key.
    bool names_live_input(const wxString& name) const;

    // A live input by its device name (the sanitised map key), else empty.
    std::shared_ptr<kvn_cached_media> find_media(const wxString& name) const;
    // Every media of that kind, in key order.
    std::vector<std::shared_ptr<kvn_cached_media>> get_media_of_kind(int kind) const;
    // Erases the media unless a clip uses it. True when it is gone or was
    // never open; false while it is in use, or when something failed (the
    // media then stays).
    bool delete_media_if_not_used_by_clips(const wxString& name);

    // ---- adding clips ------------------------------------------------------
    // The default clip when its file exists, else an empty clip at (x, y)
    // in Live Editor canvas units ((-33, -33): where the pointer is).
    void open_default_clip(std::int32_t x, std::int32_t y);
    // Files: to the drop targets' widget under the mouse, duplicates once.
    // No files: an empty Live Editor clip at (x, y).
    void add_files(const wxArrayString& names, std::int32_t x, std::int32_t y);
    wxString get_default_clip_path() const;

    // ---- textures and per-frame work ---------------------------------------
    static std::pair<int, int> getTexSizeCached(GLenum target, GLuint texture);
    // Once per drawn frame: one-frame textures back to the pool, every
    // media's release_unused_frames.
    void update();
    // The memory budget in bytes, the bytes in use (cached frames and the
    // texture pool) and the pressure level 0..4.
    void apply_memory_budget(int& level, double& budget, std::int64_t& used);
    // At most once per 1000 ms of engine time: heap blocks unused for 3 s
    // are freed; from half the budget on, memory-held frames are evicted
    // until their bytes are below the budget.
    void collect_garbage();
    // The memory-held frames of every media the cache made.
    kvn_heap_frame_set& get_heap_frame_set() { return heap_frame_set; }

    // ---- lists and locks ---------------------------------------------------
    const wxArrayString& get_media_names() const { return media_names; }
    const wxArrayString& get_live_media_names() const { return live_media_names; }
    const wxArrayString& get_subtitle_entries() const { return subtitle_entries; }
    const wxArrayString& get_richtext_entries() const { return richtext_entries; }
    const wxArrayString& get_live_device_names() const { return live_device_names; }
    std::recursive_mutex& get_cache_lock() const { return cache_lock; }
    std::mutex& get_loader_pass_lock() const { return loader_pass_lock; }
    // A copy of the map, taken under the cache lock (any thread).
    media_map copy_media_map() const;
    // Media that reload_media replaced and that clips still hold.
    std::size_t replaced_media_count() const;

    // The name order of the lists: file names without folder and
    // extension, lower case.
    static void sort_media_names(wxArrayString& names);

protected:
    // The files chosen in the "Open Media" dialog.
    bool load_file_list(wxArrayString files) override;

private:
    // open_media's work under the cache lock.
    kvn_cached_media* open_locked(wxString name, const wxFileName& file, bool replaced, bool internal, bool replace);
    // The unopened media of the name's kind; null when the name is no media
    // or its kind makes none (reported here, except for a request the
    // operator withdrew).
    std::unique_ptr<kvn_cached_media> make_media_for(wxString& name, const wxFileName& file);
    std::unique_ptr<kvn_cached_media> make_kind_or_report(int kind, const wxString& name);
    kvn_cached_media* find_open(const wxString& name, const wxFileName& file) const;
    kvn_cached_media* store_media(const wxString& name, std::unique_ptr<kvn_cached_media> media);
    void report_failed_open(const wxString& name, kvn_cached_media* media);
    void drop_unheld_replaced_media();
    void add_entries(wxArrayString& list, std::initializer_list<const char*> texts);
    // Start-up: every live device listed (later duplicates numbered with
    // "|" and a count), the ones the settings mark opened.
    void open_known_live_devices();
    // The live input a media name names: an open one by its device name or
    // its key, or a listed device opened now; null for any other name.
    kvn_cached_media* find_or_open_live(const wxString& name);

    // The texture pool of the GL share group: the cache owns it and
    // registers it for its life (made before and gone after everything
    // else the cache holds).
    kvn_texture_pool_store texture_pool;
    kvn_texture_pool_registration texture_pool_registration{texture_pool};
    // The frames every media holds in memory and the bytes of cached frames
    // and loaded frame cache files (any thread); the memory budget reads
    // it. Made before and gone after the media.
    kvn_heap_frame_set heap_frame_set;
    kvn_media_drop_targets& drop_targets;
    const kvn_media_factory& factory;
    kvn_config& config_;
    kvn_replacement_folders replacement_folders;
    wxArrayString media_names;
    wxArrayString live_media_names;
    wxArrayString subtitle_entries;
    wxArrayString richtext_entries;
    wxArrayString live_device_names;

    media_map media;
    std::vector<std::shared_ptr<kvn_cached_media>> replaced_media;
    mutable std::recursive_mutex cache_lock;
    mutable std::mutex loader_pass_lock;
    std::unique_ptr<kvn_compression_thread> compression_thread;
    std::unique_ptr<kvn_media_cache_thread> cache_loader;
    kvn_cache_files* cache_files = nullptr;  // frame cache files, not owned
    std::int64_t last_collection_time = 0;
    kvn_texture_pool_budget memory_budget;
};

// The map key of a name: its UTF-8 bytes.
std::string media_map_key(const wxString& name);
