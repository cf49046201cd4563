// Names of live sources: the map key of a live input (its device name with
// every character outside A-Z, a-z and 0-9 made "_") and the prefixes by
// which a media name is known to name a live source ("NDI_" and the like,
// registered by the live-input kind), so that opening such a name as a file
// is no "Unknown media" error.
//
// Threads: any; the prefix set is guarded.
#pragma once
#include <wx/string.h>

// "NDI: Studio (Cam 1)" -> "NDI__Studio__Cam_1_" (the case is kept).
wxString sanitize_live_device_name(const wxString& name);

// Adds a prefix (the live kind registers its own at start-up).
void register_live_source_prefix(const wxString& prefix);
// Empties the prefix set. For tests.
void forget_live_source_prefixes();
// True when the lower-case name contains the lower-case form of any
// registered prefix.
bool is_live_source_name(const wxString& name);
