// kvn_filebrowser_drop_services: what dropping browser entries needs of the
// rest of the program. The composition implements it when it makes the file
// browser.
//
// Threads: every member is called on the GUI thread, inside the drop
// handling of a dragged entry. None is optional.
#pragma once
#include <set>
#include <string>

class kvn_filebrowser_drop_services {
public:
    virtual ~kvn_filebrowser_drop_services() = default;
    // Opens the media through the media cache and adds a clip for it to the
    // Live Editor (position -1); with on_track the clip is also placed on
    // the active track at the first free layer. False when the media does
    // not open.
    virtual bool add_live_clip(const std::string& path, bool on_track) = 0;
    // Hands the paths to the widget dropped on (its message handling).
    virtual void hand_paths(const std::set<std::string>& paths) = 0;
    // Asks a Yes/No question in the program's message box; true for Yes.
    virtual bool ask_yes_no(const std::string& question, const std::string& title) = 0;
};
