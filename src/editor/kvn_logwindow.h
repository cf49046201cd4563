// The program's log target: the toolkit's log window (a frame with a
// read-only text area, hidden until the operator opens it) that stays the
// active log target for the whole run.
//
// Every record that passes the toolkit's level filter:
//   error or worse (level below wxLOG_Warning)  its text goes to the last
//       error sink (the application keeps it as its last error text);
//   up to wxLOG_Info  appended to the window's text with the toolkit's time
//       stamp, and written with the same time stamp to standard error;
//   more verbose (debug, trace)  written to standard error only.
// Standard error sees every line the window shows, so journals, scripts and
// tests can follow the log. An error's text that begins with "Error:" is
// shown without it: the toolkit writes that prefix itself. The standard-error target is one toolkit target
// made on first use and kept until the program ends.
//
// Threads: the toolkit collects records of other threads and delivers them
// on the GUI thread (at its next idle time or wxLog::FlushActive), so
// DoLogRecord runs on the GUI thread only. Construct, show_error_box and
// destroy on the GUI thread.
#pragma once
#include <functional>

#include <wx/log.h>
#include <wx/string.h>

class wxWindow;

class kvn_logwindow : public wxLogWindow {
public:
    using error_sink = std::function<void(const wxString& text)>;
    // Shows a modal message box (text, caption, toolkit style flags).
    using box_shower = std::function<void(const wxString& text, const wxString& caption, long style)>;

    // The toolkit part makes the window the active log target (remembering
    // the previous one) and creates the frame; the frame is then placed at
    // (50, 50) with the size 600 x 400, and passing records to the previous
    // target is switched off whatever pass_to_old asked. shower: how
    // show_error_box shows its box; empty: wxMessageBox.
    kvn_logwindow(wxWindow* parent, const wxString& title, bool show, bool pass_to_old, error_sink last_error_sink,
                  box_shower shower = {});
    ~kvn_logwindow() override;

    // When (/stability/, open_error_message_boxes) is set, a modal box with
    // the text, the caption "Error" and the error icon, with no parent;
    // otherwise nothing.
    void show_error_box(const wxString& text);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

private:
    error_sink last_error_sink_;
    box_shower shower_;
};

// Creates the log window as the program does at start-up: no parent (the
// main frame does not exist yet), title "KVN Log Window" in the UI
// language, not shown, passing to the previous target requested (and then
// switched off by the window). Then the program's time stamp format is set
// and the toolkit's global log level becomes wxLOG_Status, so info, debug
// and trace records are dropped before they reach any target.
// shower: as for the window's constructor.
kvn_logwindow* kvn_create_log_window(kvn_logwindow::error_sink last_error_sink, kvn_logwindow::box_shower shower = {});
