// kvn_show_loading: the one entry that loads a show, a set or an old show
// list by file name. A name ending in "kvs" is a set file, which the set
// loads in place of its patches (the show takes its name; a file that does
// not load leaves the set as it was); one ending in "kvn" is a show file,
// which the editor's show object loads (a show whose archive or any part
// would not load is refused whole); any other name is an old show list
// ("*.kvnshowfile", kvn_show_list_file.h), whose named parts load one
// after the other. Rendering is blocked while it runs.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_show_load_targets;

// Who asked for a load: the operator at the machine (the command line, the
// default show, a dropped file, the menu) or a remote peer.
enum class kvn_show_load_origin { local, remote };

// What a load by name loaded.
enum class kvn_show_load_outcome { nothing, set, show, show_list };

// An empty name stands for "/windows/misc/" "defaultshowfile"; when that is
// empty too, nothing is loaded. The loaders report their own failures. A
// name that is no readable file is refused with "LS012" and changes
// nothing: a load by name never asks for a file; so is each file of an old
// show list, which is skipped. The load's issues are reported to the
// operator once it ends (targets.report_loading_issues), for a remote load
// without the error box. Answers show only when a show file loaded.
kvn_show_load_outcome kvn_load_showfile(kvn_show_load_targets& targets, const wxString& name,
                                        kvn_show_load_origin origin = kvn_show_load_origin::local);

// Why a remote peer may not have name loaded: it must be an existing
// regular file whose name ends in ".kvn", ".kvs" or ".kvnshowfile". Empty
// when it may.
wxString kvn_remote_show_refusal(const wxString& name);
