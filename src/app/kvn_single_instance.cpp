/*
 * Keeps one instance per login by holding a wxSingleInstanceChecker, whose lifetime is that of the
 * lock.
 */
#include "app/kvn_single_instance.h"

#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

kvn_single_instance::kvn_single_instance() = default;

kvn_single_instance::~kvn_single_instance() { release(); }

wxString kvn_single_instance::lock_name() { return "kvn-" + wxGetUserId(); }

bool kvn_single_instance::acquire() {
    checker_ = std::make_unique<wxSingleInstanceChecker>();
    if (!checker_->Create(lock_name())) {
        // The second try gets a fresh checker, as the first one's Create has failed.
        checker_ = std::make_unique<wxSingleInstanceChecker>();
        if (!checker_->CreateDefault()) {
            checker_.reset();
            return true;  // no lock at all: go on as the only instance
        }
    }
    if (checker_->IsAnotherRunning()) {
        wxLogError("%s", another_instance_message);
        // The checker is kept, so has_checker is true here too.
        return false;
    }
    return true;
}

void kvn_single_instance::release() { checker_.reset(); }
