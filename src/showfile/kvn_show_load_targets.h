// kvn_show_load_targets: what the show loader (kvn_load_showfile) asks of
// the program: the set loads a set file, the show object a show file, a
// part that an old show list names loads its own file, the errors logged
// before a load are forgotten, and a load's issues are reported to the
// operator once it ends. The composition implements it.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include "showfile/kvn_show_parts.h"

class kvn_config;

class kvn_show_load_targets {
public:
    virtual ~kvn_show_load_targets() = default;

    // A set file (its name ends in "kvs") in place of the set's patches;
    // nothing while there is no set.
    virtual void load_set_file(const wxString& name) = 0;
    // A show file (its name ends in "kvn"); true when the show loaded.
    // Nothing while there is no show object (false).
    virtual bool load_show_file(const wxString& name) = 0;
    // The file of one part an old show list names (not the set, which
    // load_set_file loads); a part that does not exist logs that it is not
    // available and loads nothing.
    virtual void load_show_part_file(kvn_show_part part, const wxString& name) = 0;
    // Only the load's own errors are its issues.
    virtual void clear_last_error_text() = 0;
    // The load's issues; with_box: the error box may show them (not for a
    // load a remote peer asked for).
    virtual void report_loading_issues(bool with_box) = 0;
    // The settings store, whose default show a load without a name takes.
    virtual kvn_config& config() = 0;
};
