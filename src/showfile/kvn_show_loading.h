// kvn_show_loading: the one entry that loads a show by file name, for the
// show named on the command line (or the configured default show), a show
// dropped on the program and the OSC command that loads a show. A name
// ending in "kvs" is a set file, which the set loads in place of its
// patches (the show takes its name; a file that does not load leaves the
// set as it was); one ending in "kvn" is a show file, which the editor's
// show object loads (a show whose archive or any part would not load is
// refused whole). Rendering is blocked while it runs.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_show_load_targets;

// Who asked for a load: the operator at the machine (the command line, the
// default show, a dropped file) or a remote peer.
enum class kvn_show_load_origin { local, remote };

// An empty name stands for "/windows/misc/" "defaultshowfile"; when that is
// empty too, nothing is loaded. Other names load nothing: the loaders
// report their own failures. A name that is no readable file is refused
// with "LS012" and changes nothing: a load by name never asks for a file.
// The load's issues are reported to the operator once it ends
// (targets.report_loading_issues), for a remote load without the error box.
void kvn_load_showfile(kvn_show_load_targets& targets, const wxString& name,
                       kvn_show_load_origin origin = kvn_show_load_origin::local);
