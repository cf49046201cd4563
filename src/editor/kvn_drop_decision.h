// What a file drop on the main frame or the main canvas does.
//
// Exactly one file whose extension is exactly ".kvn" (case-sensitive, the
// whole extension) is loaded as a show. Anything else (several files, or
// one file of another kind, such as "list.kvnplaylist", "a.kvn.bak" or
// "x.KVN") goes to the media cache as one list, with the drop point turned
// to GL orientation (y counted up from the bottom of the canvas). Any thread.
#pragma once
#include <wx/arrstr.h>
#include <wx/gdicmn.h>

enum class kvn_drop_kind { load_show, add_media };

struct kvn_drop_decision {
    kvn_drop_kind kind;
    wxArrayString files;  // the dropped names, in the order delivered
    wxPoint point;        // (x, canvas_height - y); used by add_media
};

// True for a file name whose extension is exactly ".kvn".
bool kvn_is_show_file_name(const wxString& name);

kvn_drop_decision kvn_decide_drop(const wxArrayString& files, wxPoint drop_point, int canvas_height);
