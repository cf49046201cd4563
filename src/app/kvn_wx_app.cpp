/*
 * Builds the program's objects at start-up, ends them at exit and guards event dispatch. OnInit
 * makes the composition first, then the objects that borrow its settings and dialogs, links them
 * with each other and last hands the command line to kvnApp. Both dispatch overrides put events
 * through the same drop test and a catch-all.
 */
#include "app/kvn_wx_app.h"

#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_outwin_composition.h"
#include "app/kvn_signal_close_watcher.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "platform/signals/kvn_termination_signals.h"
#include "startup/kvn_ndi_source_discovery_thread_t.h"

bool kvn_drop_event(const wxEvent& event, bool shutting_down) {
    return shutting_down && event.GetEventType() == wxEVT_END_SESSION;
}

wxString kvn_show_argument(const wxString& argument, const wxString& started_in) {
    wxFileName name(argument);
    // An empty argument must stay empty, as MakeAbsolute would turn it into the folder itself.
    // Started in /home/u, shows/a becomes /home/u/shows/a, while /data/a stays as it is.
    if (argument.empty() || name.IsAbsolute()) return argument;
    name.MakeAbsolute(started_in);
    return name.GetFullPath();
}

kvn_wx_app::kvn_wx_app() = default;

// outwin_ is declared after composition_ and so is destroyed before it; without this call the
// wiring would keep a pointer to the destroyed windows.
kvn_wx_app::~kvn_wx_app() {
    // The output windows go first: the keystone editor lets go of them.
    if (composition_) composition_->keystone_wiring().attach_outputs(nullptr);
}

bool kvn_wx_app::OnInit() {
    // Signals first: a SIGTERM during start-up still ends the program
    // through the normal close once the event loop runs.
    const wxString started_in = wxGetCwd();
    // The starting folder had to be read before this call changes it.
    kvnApp::set_working_directory();
    kvn_termination_signals::install();
    composition_ = std::make_unique<kvn_composition>();
    // NDI senders are looked for from the start; the search waits until
    // start-up is over.
    ndi_discovery_ = kvn_make_ndi_source_discovery(ndi_runtime_, composition_->config());
    app_ =
        std::make_unique<kvnApp>(composition_->config(), composition_->modal_dialogs(), composition_->undo_history());
    // The close uses app_, so the watcher comes after it here and goes before it in OnExit.
    signal_watcher_ = std::make_unique<kvn_signal_close_watcher>([this] { app_->close_on_signal(); });
    signal_watcher_->start();
    outwin_ = std::make_unique<kvn_outwin_composition>(*app_, composition_->master_output_wiring(),
                                                       composition_->config(), composition_->modal_dialogs());
    composition_->keystone_wiring().attach_outputs(outwin_.get());
    composition_->attach(app_.get());
    composition_->install_subsystems();
    app_->attach(*composition_);
    std::vector<wxString> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    // Only the first argument is taken as a show name; the others pass unchanged.
    if (!arguments.empty()) arguments.front() = kvn_show_argument(arguments.front(), started_in);
    if (!app_->on_init(arguments)) {
        // wxWidgets does not call OnExit when OnInit returns false, so the watcher and the
        // discovery are ended here.
        signal_watcher_.reset();
        ndi_discovery_.reset();
        return false;
    }
    return true;
}

int kvn_wx_app::OnExit() {
    signal_watcher_.reset();
    if (app_) app_->on_exit();
    ndi_discovery_.reset();
    return wxApp::OnExit();
}

void kvn_wx_app::HandleEvent(wxEvtHandler* handler, wxEventFunction function, wxEvent& event) const {
    if (kvn_drop_event(event, kvn_shell::is_shutting_down())) return;
    try {
        wxApp::HandleEvent(handler, function, event);
    } catch (...) {
        // A failing handler ends only itself.
        static kvn_caught_fault_report report("kvn_wx_app: an event handler");
        report.report_current_exception();
    }
}

// The base class passes functors that hold a handler method on to HandleEvent, where their
// exceptions are already caught; this catch serves the other functors, such as lambdas.
void kvn_wx_app::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
    if (kvn_drop_event(event, kvn_shell::is_shutting_down())) return;
    try {
        wxApp::CallEventHandler(handler, functor, event);
    } catch (...) {
        // A failing handler ends only itself.
        static kvn_caught_fault_report report("kvn_wx_app: an event functor");
        report.report_current_exception();
    }
}
