// kvn_show_loading: the one entry that loads a show by file name, for the
// show named on the command line (or the configured default show), a show
// dropped on the program and the OSC command that loads a show. A name
// ending in "kvs" is a set file, which the set loads in place of its
// patches (the show takes its name; a file that does not load leaves the
// set as it was); one ending in "kvn" is a show file, which the editor's
// show object loads. Rendering is blocked while it runs.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

// An empty name stands for "/windows/misc/" "defaultshowfile"; when that is
// empty too, nothing is loaded. Other names load nothing: the loaders
// report their own failures.
void kvn_load_showfile(const wxString& name);

// Installs the shell's start-up and show-file hooks.
void kvn_install_show_loading();
