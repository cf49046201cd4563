// kvn_media_opener: opening media by file name, as code above the media
// uses the process's media cache, which implements it. The composition
// enters the cache into the application context for the cache's lifetime
// (kvn_app_media_opener.h).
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
    // The media of a name that came by remote control, opened only when
    // the opener accepts such a name (null, and the refusal reported,
    // otherwise). An opener that does not check names refuses them all.
    virtual kvn_media_frames* open_remote_media(const wxString& /*file_name*/) { return nullptr; }
};
