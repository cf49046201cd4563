// kvn_globalmediacache: opening media by file name, as the widgets use the
// global media cache. The cache registers itself at start-up.
//
// Threads: GUI thread.
#pragma once
#include <wx/string.h>

class kvn_cached_media;

class kvn_globalmediacache {
public:
    virtual ~kvn_globalmediacache() = default;

    // The media of that file, opened now or already open; null when it
    // cannot be opened (the cache reports that itself). The skin loader
    // passes true and false for the two flags.
    virtual kvn_cached_media* open_media(const wxString& file_name, bool flag_a, bool flag_b) = 0;
};

// Registers the process's media cache (null: none). It must outlive its
// registration.
void set_global_media_cache(kvn_globalmediacache* cache);
// The registered cache, or null.
kvn_globalmediacache* global_media_cache();
