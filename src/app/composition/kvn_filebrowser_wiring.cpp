/*
 * Connects the file browser panel to the rest of the program. The engine slot makes and destroys
 * the panel, which receives this object as its services and calls back with UTF-8 paths and texts.
 * Those calls are turned into wxString and passed on to the media cache, editor, tracks, message
 * box or main frame, each looked up at the time of the call because it may not exist yet.
 */
#include "app/composition/kvn_filebrowser_wiring.h"

#include <wx/msgdlg.h>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_make_registered.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "browser/kvn_filebrowser.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_editor.h"
#include "foundation/desktop/kvn_folder_explorer.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/files/kvn_app_folders.h"
#include "media/cache/kvn_globalmediacache.h"

// The composition is still under construction here, as this object is one of its earlier members,
// so the reference is only stored.
kvn_filebrowser_wiring::kvn_filebrowser_wiring(kvn_composition& composition) : composition_(composition) {}

kvn_filebrowser_wiring::~kvn_filebrowser_wiring() = default;

void kvn_filebrowser_wiring::install(kvn_engine_objects& objects) {
    objects.install(kvn_engine_object::file_browser, {[this] { create_panel(); }, [this] { destroy_panel(); },
                                                      [this] { return static_cast<kvn_widget*>(panel()); }});
}

void kvn_filebrowser_wiring::uninstall(kvn_engine_objects& objects) { objects.clear(kvn_engine_object::file_browser); }

void kvn_filebrowser_wiring::create_panel() {
    panel_ =
        kvn_make_registered<kvn_filebrowser>(composition_.config(), *this, get_fileinfo_cache_folder().utf8_string());
    if (layout_host_) layout_host_->set_right_panel_member(kvn_right_panel::file_browser, panel_.target(), panel_);
}

void kvn_filebrowser_wiring::destroy_panel() {
    // The layout host lets go of the panel before it is deleted, so it is not left with a pointer
    // to a dead widget.
    if (layout_host_) layout_host_->set_right_panel_member(kvn_right_panel::file_browser, nullptr);
    panel_.destroy_target();
}

bool kvn_filebrowser_wiring::add_live_clip(const std::string& path, bool on_track) {
    kvn_globalmediacache* cache = composition_.media_composition().cache();
    kvn_editor* editor = composition_.editor();
    // Both are checked before opening, so no media is opened that no editor could take.
    if (!cache || !editor) return false;
    kvn_cached_media* media = cache->open_media(wxString::FromUTF8(path), false, false);
    if (!media) return false;
    const kvn_wptr<kvn_clip> clip = editor->add_live_clip(media, -1, -1);
    if (on_track && clip) {
        if (kvn_trackmanager* tracks = composition_.track_manager()) tracks->place_clip(clip, -33, -33);
    }
    // The result tells only whether the live clip was made: without a track manager the clip is
    // not placed, yet this still returns true.
    return static_cast<bool>(clip);
}

bool kvn_filebrowser_wiring::ask_yes_no(const std::string& question, const std::string& title) {
    kvn_messagebox box(composition_.modal_dialogs(), composition_.config(), app_ ? app_->main_frame() : nullptr,
                       wxString::FromUTF8(question), wxString::FromUTF8(title), wxYES_NO);
    // Any result other than wxID_YES counts as no.
    return box.ShowModal() == wxID_YES;
}

void kvn_filebrowser_wiring::load_show(const std::string& path) {
    // Loading goes through the main frame; with no application or frame the request is dropped
    // silently.
    if (kvnFrame* frame = app_ ? app_->main_frame() : nullptr) frame->load_showfile(wxString::FromUTF8(path));
}

void kvn_filebrowser_wiring::open_folder(const std::string& path) { open_folder_in_explorer(wxString::FromUTF8(path)); }
