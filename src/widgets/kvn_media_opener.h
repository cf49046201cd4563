// kvn_media_opener: opening media by file name, as the widgets use the
// global media cache. The cache registers itself at start-up.
//
// Threads: GUI thread.
#pragma once
#include <wx/string.h>

class kvn_media_frames;

class kvn_media_opener {
public:
    virtual ~kvn_media_opener() = default;

    // The media of that file, opened now or already open; null when it
    // cannot be opened (the cache reports that itself). internal: opened by
    // the program for itself (skin pictures); replace: build a new media in
    // place of an open one.
    virtual kvn_media_frames* open_media(const wxString& file_name, bool internal, bool replace) = 0;
    // Whether open_media can open still pictures (a picture kind exists).
    virtual bool opens_pictures() const { return false; }
};

// Registers the process's media cache (null: none). It must outlive its
// registration.
void set_media_opener(kvn_media_opener* cache);
// The registered cache, or null.
kvn_media_opener* media_opener();
