// Opening media: the factory builds a media of the name's kind, the media
// opens itself, and the cache stores it under the name.
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/cache/kvn_media_cache_thread.h"
#include "media/kvn_live_source_names.h"
#include "media/kvn_media_factory.h"
#include "media/kvn_remote_media_name.h"
#include "media/kvn_replacement_folders.h"

namespace {

// Names from show files and remote control are taken as they stand: no
// "$VAR", "%VAR%" or "~" is expanded.
constexpr int media_file_normalisation =
    wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT;

// The rich-text editor's answer when the operator made no text.
const wxString no_richtext_answer = "(kvn_no_richtext)";

bool is_missing_climbing_file(const wxFileName& file) {
    return file.HasExt() && file.GetPath().Contains("..") && !file.FileExists();
}

// Holds the cache's threads at their stop checks for the life of the
// scope (none: nothing held).
class cache_threads_paused {
public:
    cache_threads_paused(kvn_media_cache_thread* first, kvn_media_cache_thread* second) : threads{first, second} {
        for (kvn_media_cache_thread* thread : threads)
            if (thread) thread->pause_and_wait();
    }
    ~cache_threads_paused() {
        for (kvn_media_cache_thread* thread : threads)
            if (thread) thread->resume();
    }
    cache_threads_paused(const cache_threads_paused&) = delete;
    cache_threads_paused& operator=(const cache_threads_paused&) = delete;

private:
    kvn_media_cache_thread* threads[2];
};

// A file name (it has an extension) with neither a file nor a folder
// behind it.
bool names_missing_file(const wxFileName& file) {
    return file.HasExt() && !file.FileExists() && !wxFileName::DirExists(file.GetFullPath());
}

// The operator reads the missing file's full path in the log and in the
// status field.
void report_missing_file(const wxFileName& file, kvn_media_drop_targets& targets) {
    KVN_ERROR("ME009: File does not exist\n" + file.GetFullPath());
    targets.show_status("ME009: File does not exist " + file.GetFullPath());
}

bool names_new_richtext(const wxString& name) {
    return name == translate("New Richtext") || name == translate("New Richtext Do Not Show Dialog");
}

}  // namespace

int kvn_globalmediacache::get_media_kind_for_file(const wxFileName& file) const { return factory.kind_for_file(file); }

bool kvn_globalmediacache::check_and_ask_for_alternative_path(wxString& path) {
    return replacement_folders.check_and_ask_for_alternative_path(path);
}

kvn_cached_media* kvn_globalmediacache::open_remote_media(const wxString& name) {
    return accept_remote_media_name(*this, name) ? open_media(name, false, false) : nullptr;
}

kvn_cached_media* kvn_globalmediacache::open_media(const wxString& name, bool internal, bool replace) {
    if (name.IsSameAs("null", false)) return nullptr;
    wxString path = name;
    const bool replaced = check_and_ask_for_alternative_path(path);
    wxFileName file(path);
    if (is_missing_climbing_file(file)) {
        KVN_INFO("ME009: File does not exist\n" + file.GetFullPath());
        return nullptr;
    }
    file.Normalize(media_file_normalisation);
    std::lock_guard lock(cache_lock);
    return open_locked(name, file, replaced, internal, replace);
}

kvn_cached_media* kvn_globalmediacache::find_open(const wxString& name, const wxFileName& file) const {
    auto found = media.find(media_map_key(name));
    if (found == media.end()) found = media.find(media_map_key(file.GetFullPath()));
    return found == media.end() ? nullptr : found->second.get();
}

kvn_cached_media* kvn_globalmediacache::open_locked(wxString name, const wxFileName& file, bool replaced, bool internal,
                                                    bool replace) {
    if (!replace) {
        if (kvn_cached_media* open = find_open(name, file)) return open;
        if (kvn_cached_media* live = find_or_open_live(name)) return live;
    }
    std::unique_ptr<kvn_cached_media> made;
    try {
        made = make_media_for(name, file);
        if (!made) return nullptr;
        made->set_internal(internal);
        if (replaced) name = file.GetFullPath();
        made->set_opening(true);
        if (!made->openVerifyInit(name)) {
            report_failed_open(name, made.get());
            return nullptr;
        }
        made->set_opening(false);
    } catch (...) {
        KVN_ERROR(wxString::Format("Error opening %s\nNo media handler", name));
        return nullptr;
    }
    kvn_cached_media* stored = store_media(name, std::move(made));
    if (!internal && !replace) {
        try {
            media_names.Add(name);
            sort_media_names(media_names);
            drop_targets.name_lists_changed();
        } catch (...) {
            // The media is the map's now and stays open; only its entry in
            // the name list is missing.
            KVN_ERROR(wxString::Format("Error opening %s\nNo media handler", name));
        }
    }
    return stored;
}

std::unique_ptr<kvn_cached_media> kvn_globalmediacache::make_kind_or_report(int kind, const wxString& name) {
    std::unique_ptr<kvn_cached_media> made = factory.make(kind);
    if (!made) {
        report_failed_open(name, nullptr);
        return made;
    }
    made->attach_heap_frame_set(&heap_frame_set);
    made->attach_cache_files(cache_files);
    return made;
}

std::unique_ptr<kvn_cached_media> kvn_globalmediacache::make_media_for(wxString& name, const wxFileName& file) {
    const int kind = factory.kind_for_file(file);
    switch (kind) {
        case kvn_media_kind::picture: {
            const bool sequence = factory.detect_image_sequence && factory.detect_image_sequence(file);
            return make_kind_or_report(sequence ? kvn_media_kind::picture_folder : kvn_media_kind::picture, name);
        }
        case kvn_media_kind::flash:
        case kvn_media_kind::movie:
        case kvn_media_kind::text:
        case kvn_media_kind::richtext:
        case kvn_media_kind::hap:
        case kvn_media_kind::pdf: return make_kind_or_report(kind, name);
        default: break;
    }
    if (name == translate("New Subtitle")) return make_kind_or_report(kvn_media_kind::text, name);
    if (names_new_richtext(name)) {
        std::unique_ptr<kvn_cached_media> made = make_kind_or_report(kvn_media_kind::richtext, name);
        if (!made) return nullptr;
        if (!factory.open_richtext_editor) {
            report_failed_open(name, nullptr);
            return nullptr;
        }
        name = factory.open_richtext_editor(*made, name);
        if (name == no_richtext_answer) return nullptr;
        return made;
    }
    if (!is_live_source_name(name) && kvn_shell::is_gui_thread_or_unrecorded()) {
        if (names_missing_file(file))
            report_missing_file(file, drop_targets);
        else
            KVN_ERROR("ME021: Unknown media " + name);
    }
    return nullptr;
}

void kvn_globalmediacache::report_failed_open(const wxString& name, kvn_cached_media* failed) {
    wxString text = wxString::Format("Cannot open %s", name);
    if (failed && !failed->error_text.empty())
        text += "\n\n" + failed->error_text;
    else
        text += "\n\nME016: Unknown media or unknown error";
    KVN_ERROR(text);
    if (failed && compression_thread) compression_thread->remove_media(*failed);
}

kvn_cached_media* kvn_globalmediacache::store_media(const wxString& name, std::unique_ptr<kvn_cached_media> made) {
    std::shared_ptr<kvn_cached_media>& slot = media[media_map_key(name)];
    // A media that a reload replaces stays alive while clips still hold it.
    if (slot) replaced_media.push_back(std::move(slot));
    drop_unheld_replaced_media();
    slot = std::shared_ptr<kvn_cached_media>(std::move(made));
    return slot.get();
}

kvn_cached_media* kvn_globalmediacache::reload_media(const wxString& name) {
    // A picture folder reloads while the compression thread and the cache
    // loader hold still; they are paused before the cache lock is taken
    // (the loader takes it to copy the media map).
    bool folder = false;
    if (kvn_shell::is_gui_thread_or_unrecorded()) {
        std::lock_guard lock(cache_lock);
        const auto found = media.find(media_map_key(name));
        folder = found != media.end() && found->second->get_media_kind() == kvn_media_kind::picture_folder;
    }
    const cache_threads_paused paused(folder ? compression_thread.get() : nullptr,
                                      folder ? cache_loader.get() : nullptr);
    std::lock_guard lock(cache_lock);
    const auto found = media.find(media_map_key(name));
    if (found == media.end()) return nullptr;
    if (!kvn_shell::is_gui_thread_or_unrecorded()) return nullptr;
    if (found->second->supports_reload()) open_media(name, false, true);
    const auto now = media.find(media_map_key(name));
    return now == media.end() ? nullptr : now->second.get();
}
