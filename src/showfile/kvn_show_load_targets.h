// kvn_show_load_targets: what the show loader (kvn_load_showfile) asks of
// the program: the set loads a set file, the show object a show file, the
// errors logged before a load are forgotten, and a load's issues are
// reported to the operator once it ends. The composition implements it.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_show_load_targets {
public:
    virtual ~kvn_show_load_targets() = default;

    // A set file (its name ends in "kvs") in place of the set's patches;
    // nothing while there is no set.
    virtual void load_set_file(const wxString& name) = 0;
    // A show file (its name ends in "kvn"); nothing while there is no show
    // object.
    virtual void load_show_file(const wxString& name) = 0;
    // Only the load's own errors are its issues.
    virtual void clear_last_error_text() = 0;
    // The load's issues; with_box: the error box may show them (not for a
    // load a remote peer asked for).
    virtual void report_loading_issues(bool with_box) = 0;
};
