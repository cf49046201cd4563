// The modal state of the GUI thread: the dialogs that run an event loop of
// their own inside ShowModal. Ending it cancels each such dialog; its
// caller's ShowModal returns once that loop has unwound, so work that must
// not run under a dialog's loop (a close that destroys the dialog's
// parent) waits until no loop other than the main loop is running.
//
// GUI thread only.
#pragma once

// Ends every modal dialog as if it were cancelled (wxID_CANCEL).
void kvn_end_modal_dialogs();

// True while an event loop other than the program's main loop runs (a
// modal dialog's, also one that is ending).
bool kvn_in_nested_event_loop();
