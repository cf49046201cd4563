// kvn_media_drop_targets: where the global media cache puts what it adds
// and cannot place itself, and who shows its name lists and status texts:
// an empty clip in the Live Editor, files for the widget under the mouse
// (or the one that takes files landing on no other widget, the editor),
// the lists the program's combo boxes show and the status field. The composition implements it and hands it to
// the cache when it builds the cache.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <set>

#include <wx/string.h>

class kvn_cached_media;

class kvn_media_drop_targets {
public:
    virtual ~kvn_media_drop_targets() = default;

    // A clip with that media (null: an empty clip) in the Live Editor at
    // (x, y) in canvas units ((-33, -33): where the pointer is); nothing
    // without an editor.
    virtual void add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y) = 0;
    // The files (each once) to the widget under the mouse, else to the
    // widget that takes files no other widget took; nothing when there is
    // none.
    virtual void drop_files(const std::set<wxString>& files) = 0;
    // The cache's name lists changed: whatever shows them shows them anew.
    virtual void name_lists_changed() = 0;
    // The text in the status field, when there is one.
    virtual void show_status(const wxString& text) = 0;
};
