/*
 * Sets up and tears down the cache of open media and does its periodic work under a memory budget.
 * The constructor prepares the texture pool before it starts the threads, and the destructor stops
 * those threads before it lets go of the media and the pool. update and collect_garbage both
 * measure the pressure through apply_memory_budget; the first returns textures and unused frames,
 * the second evicts cached frames and unloads cache chunks. Media displaced by a reload wait in
 * replaced_media until no clip holds them.
 */
#include "media/cache/kvn_globalmediacache.h"

#include <algorithm>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_freeimage.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_camera_filter_registration.h"
#include "foundation/system/kvn_heapmanager.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cache_chunk_collection.h"
#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_media_cache_thread.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_budget.h"

namespace {

constexpr int compression_thread_priority = 10;
constexpr int cache_loader_priority = 20;
// Heap blocks unused this long (engine time) are freed by the collection.
constexpr std::int32_t heap_block_age_ms = 3000;
constexpr std::int64_t collection_interval_ms = 1000;

wxString media_list_sort_name(const wxString& entry) { return wxFileName(entry).GetName().Lower(); }

bool media_is_held_by_clips(const kvn_cached_media& media) {
    return !media.get_users().empty() || media.get_active_user_count() > 0;
}

}  // namespace

// The bytes are taken unchanged, so keys are case-sensitive: Loop.avi and loop.avi are two
// entries. Callers that look for a live input sanitise the name first.
std::string media_map_key(const wxString& name) { return name.utf8_string(); }

kvn_globalmediacache::kvn_globalmediacache(kvn_media_drop_targets& targets, const kvn_media_factory& media_factory,
                                           kvn_folder_chooser& chooser, kvn_modal_dialogs& dialogs, kvn_config& config,
                                           kvn_media_cache_threads threads)
    : kvn_filesaveable(config, dialogs, "Footage", "Media files (*.jpg;*.avi;*.swf;*.*)|*.jpg;*.avi;*.swf;*.*",
                       translate("Open Media")),
      drop_targets(targets),
      factory(media_factory),
      config_(config),
      replacement_folders(chooser, config),
      compression_thread(std::move(threads.compression)),
      cache_loader(std::move(threads.loader)),
      cache_files(threads.files) {
    clear_texture_pool();
    get_max_texture_size();
    create_shared_textures();
    if (compression_thread) compression_thread->start(compression_thread_priority);
    if (cache_loader) cache_loader->start(cache_loader_priority);

    // The loader may already be running, so the rest of the set-up holds the lock.
    // open_known_live_devices and open_live_media lock it again on this thread, which works
    // because the mutex is recursive.
    std::lock_guard lock(cache_lock);
    FreeImage_Initialise(TRUE);
    // make_media_for recognises a request for new text by comparing it with the translated New
    // Subtitle and New Richtext, so these source strings must stay the same in both places.
    add_entries(subtitle_entries, {"New Subtitle", "Edit Subtitle"});
    add_entries(richtext_entries, {"New Richtext", "Edit Richtext"});
    // The AVI library needs no set-up on this system.
    if (config_.get_bool("/media/virtual/", "open", true)) register_camera_filter(true);
    if (config_.get_bool("/media/live/", "open", true)) open_known_live_devices();
}

kvn_globalmediacache::~kvn_globalmediacache() {
    // The threads are joined before cache_lock is taken: the loader takes that lock to copy the
    // map, and waiting for it with the lock held could deadlock.
    if (compression_thread) compression_thread->stop_and_wait();
    compression_thread.reset();
    if (cache_loader) cache_loader->stop_and_wait();
    cache_loader.reset();
    // Loaded cache files refer to the frames of the media: they go first.
    if (cache_files) {
        cache_files->registry.delete_all_cache_files();
        cache_files->loaded_chunks.clear_all();
    }

    std::lock_guard lock(cache_lock);
    // Clearing drops only the cache's own references; a media that someone else still shares lives
    // on past this point.
    media.clear();
    replaced_media.clear();
    register_camera_filter(false);
    // Neither the AVI library nor OLE has anything to end on this system.
    FreeImage_DeInitialise();
    clear_texture_pool();
    release_texture_pool_framebuffer();
}

void kvn_globalmediacache::add_entries(wxArrayString& list, std::initializer_list<const char*> texts) {
    for (const char* text : texts) list.Add(translate(text));
    drop_targets.name_lists_changed();
}

void kvn_globalmediacache::sort_media_names(wxArrayString& names) {
    // The sort is stable, so names with equal keys keep their order: a/Loop.avi and b/loop.mov
    // both compare as loop and stay as they were added.
    std::stable_sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        return media_list_sort_name(a) < media_list_sort_name(b);
    });
}

bool kvn_globalmediacache::load_file_list(wxArrayString files) {
    // Files go where the mouse is; an empty choice makes an empty clip at
    // the Live Editor's default place.
    add_files(files, -1, -1);
    return true;
}

std::pair<int, int> kvn_globalmediacache::getTexSizeCached(GLenum target, GLuint texture) {
    return pooled_texture_size(target, texture);
}

void kvn_globalmediacache::apply_memory_budget(int& level, double& budget, std::int64_t& used) {
    const kvn_memory_pressure pressure = memory_budget.evaluate(config_, heap_frame_set.total());
    level = pressure.level;
    budget = pressure.budget;
    used = pressure.used;
}

void kvn_globalmediacache::update() {
    int level = 0;
    double budget = 0.0;
    std::int64_t used = 0;
    apply_memory_budget(level, budget, used);
    return_one_frame_textures(level);
    std::lock_guard lock(cache_lock);
    for (auto& [key, open] : media) open->release_unused_frames();
    // store_media tests replaced media only when something is stored, so this per-frame pass is
    // what frees one after its last clip lets go.
    drop_unheld_replaced_media();
}

void kvn_globalmediacache::collect_garbage() {
    const std::int64_t now = kvn_shell::engine_time_ms();
    // With the last pass at 4500, a call at 5400 returns (900 is below 1000) and one at 5500 runs.
    // The heap clean-up below then happens at any pressure level.
    if (now - last_collection_time < collection_interval_ms) return;
    last_collection_time = now;
    if (kvn_heapmanager* heap = kvn_heapmanager_acquire()) {
        heap->cleanup(heap_block_age_ms);
        kvn_heapmanager_release();
    }
    int level = 0;
    double budget = 0.0;
    std::int64_t used = 0;
    apply_memory_budget(level, budget, used);
    // Level 0 means no pressure, so cached frames and chunks stay in memory for reuse.
    if (level == 0) return;
    heap_frame_set.evict_cached_frames(static_cast<std::int64_t>(budget));
    if (!cache_files) return;
    std::lock_guard lock(cache_lock);
    std::vector<std::shared_ptr<kvn_cached_media>> frame_cached;
    for (const auto& [key, open] : media) {
        // This relies on the numeric order of kvn_media_kind: a new kind numbered up to
        // reserved_frame_cached becomes a candidate for unloading, a higher one does not.
        if (open->get_media_kind() <= kvn_media_kind::reserved_frame_cached) frame_cached.push_back(open);
    }
    // The amount comes from the figures measured at the start of this pass: 900 bytes used against
    // a budget of 700 asks for 200.
    kvn_cache_chunk_collection::unload(frame_cached, used - static_cast<std::int64_t>(budget), *cache_files);
}

// The copy holds shared owners, so a caller can walk it without the lock and its media stay alive
// even if the map drops them meanwhile.
kvn_globalmediacache::media_map kvn_globalmediacache::copy_media_map() const {
    std::lock_guard lock(cache_lock);
    return media;
}

std::size_t kvn_globalmediacache::replaced_media_count() const {
    std::lock_guard lock(cache_lock);
    return replaced_media.size();
}

void kvn_globalmediacache::drop_unheld_replaced_media() {
    // Callers hold cache_lock. The compression thread must forget a media before the erase gives
    // up the cache's reference to it.
    std::erase_if(replaced_media, [this](const std::shared_ptr<kvn_cached_media>& old) {
        if (media_is_held_by_clips(*old)) return false;
        if (compression_thread) compression_thread->remove_media(*old);
        return true;
    });
}
