// Which media names remote control may open. A name that came by OSC is
// opened only when it is an existing regular file whose kind the media
// cache's factory knows, or the name of a live source or of a live device
// the cache lists or has open; anything else (a
// folder, a FIFO, a device, a missing file, a file of no known kind) is
// refused before the cache sees it, so a peer can neither block the
// program on a special file nor make it ask the operator for a folder.
// A refusal is logged once per name:
// "IO026: Refused to open media by remote request: <name>".
//
// Threads: GUI thread (the OSC dispatch runs there).
#pragma once
#include <wx/string.h>

class kvn_globalmediacache;

// True when the cache may open the name for a remote request; false (and
// the refusal logged) otherwise.
bool accept_remote_media_name(const kvn_globalmediacache& cache, const wxString& name);
