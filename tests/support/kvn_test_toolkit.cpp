// The one owner of the toolkit in a test process (see kvn_test_env.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/init.h>
#include <wx/log.h>

#include "support/kvn_test_env.h"

namespace kvn_test {

namespace {

// The GTK front end without its modal windows: a test run has nobody to
// answer them. The log goes to standard error unless a test records it,
// and a failed toolkit assertion fails the running test.
class test_traits : public wxGUIAppTraits {
public:
    wxLog* CreateLogTarget() override { return new wxLogStderr; }
    bool ShowAssertDialog(const wxString& message) override {
        ADD_FAILURE() << "toolkit assertion: " << message.utf8_string();
        return false;
    }
};

class test_app : public wxApp {
protected:
    wxAppTraits* CreateTraits() override { return new test_traits; }
};

wxAppConsole* started_app = nullptr;  // the application require_gui made

}  // namespace

bool require_gui() {
    if (started_app) return true;
    if (!std::getenv("DISPLAY")) return false;
    static int argc = 1;
    static char name[] = "kvn_tests";
    static char* argv[] = {name, nullptr};
    wxApp* app = new test_app();
    wxApp::SetInstance(app);
    // Starting the toolkit replaces (and deletes) the active log target; keep
    // a recorder that a test made before.
    wxLog* kept = wxLog::SetActiveTarget(nullptr);
    const bool started = wxEntryStart(argc, argv);
    wxLog::SetActiveTarget(kept);
    if (!started) return false;
    wxTheApp->CallOnInit();
    started_app = app;
    std::atexit([] {
        // The toolkit must go down before static destructors run.
        if (started_app && wxTheApp == started_app) wxEntryCleanup();
    });
    return true;
}

bool toolkit_is_intact() { return !started_app || wxApp::GetInstance() == started_app; }

}  // namespace kvn_test
