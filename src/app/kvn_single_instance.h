// One running program per login. The lock is the toolkit's single-instance
// checker named "kvn-" + the login name, a lock file in the home folder
// that holds the locking process's id. When no checker can be made under
// that name, the toolkit's default name (application name + "-" + login)
// is tried.
//
// Threads: GUI thread.
#pragma once
#include <memory>

#include <wx/string.h>

class wxSingleInstanceChecker;

class kvn_single_instance {
public:
    kvn_single_instance();
    ~kvn_single_instance();  // releases the lock
    kvn_single_instance(const kvn_single_instance&) = delete;
    kvn_single_instance& operator=(const kvn_single_instance&) = delete;

    // Takes the lock. False when another process holds it: then
    // "Another program instance is already running, aborting." is logged at
    // the toolkit's error level (wxLOG_Error). True when this process holds
    // it, and also when no lock can be made at all (the program then runs
    // as if it were the only one). Called once.
    bool acquire();

    // Deletes the checker, which gives the lock back to a later instance.
    void release();

    // True while a checker is kept (after acquire, before release).
    bool has_checker() const { return checker_ != nullptr; }

    // "kvn-" + the login name.
    static wxString lock_name();

    static constexpr const char* another_instance_message = "Another program instance is already running, aborting.";

private:
    std::unique_ptr<wxSingleInstanceChecker> checker_;
};
