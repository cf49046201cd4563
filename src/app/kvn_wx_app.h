// kvn_wx_app: the toolkit's application object of KVN. It owns the
// composition (kvn_composition) and the kvnApp, has the composition install
// the subsystems and hands it to the kvnApp, forwards start-up and exit to
// it, runs every event handler inside a
// catch-all (an exception thrown by a handler is dropped and the event loop
// goes on), drops the end-of-session event while the program shuts down,
// and turns SIGTERM and SIGINT into the main frame's normal close.
#pragma once
#include <memory>

#include <wx/app.h>

#include "app/kvnApp.h"
#include "platform/kvn_ndi_null_runtime.h"

class kvn_composition;
class kvn_signal_close_watcher;
class kvn_ndi_source_discovery_thread_t;
class kvn_outwin_composition;

class kvn_wx_app : public wxApp {
public:
    kvn_wx_app();
    ~kvn_wx_app() override;

    bool OnInit() override;
    int OnExit() override;
    void HandleEvent(wxEvtHandler* handler, wxEventFunction function, wxEvent& event) const override;
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;

private:
    std::unique_ptr<kvn_composition> composition_;
    // Made with the composition, whose settings store it is handed.
    std::unique_ptr<kvnApp> app_;
    std::unique_ptr<kvn_outwin_composition> outwin_;
    std::unique_ptr<kvn_signal_close_watcher> signal_watcher_;
    // The system's NDI runtime (none here) and the discovery that runs on it.
    kvn_ndi_null_runtime ndi_runtime_;
    std::unique_ptr<kvn_ndi_source_discovery_thread_t> ndi_discovery_;
};

// True when the event must not reach its handler: the end of the desktop
// session while the program already shuts down.
bool kvn_drop_event(const wxEvent& event, bool shutting_down);

// The command line's show as the program finds it after moving to its own
// folder: a relative name is taken from the folder it was started in.
wxString kvn_show_argument(const wxString& argument, const wxString& started_in);
