#include "editor/kvn_logwindow.h"

#include <utility>

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"

namespace {

// A standard-error target whose formatting the window calls directly: the
// record has already passed the toolkit's repeat counting and got its
// system-error suffix on the way to the window.
class stderr_target : public wxLogStderr {
public:
    void write(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) {
        wxLogStderr::DoLogRecord(level, text, info);
    }
};

// Made on first use and kept until the program ends (never deleted: a
// record may still arrive while static objects are destroyed).
stderr_target& standard_error() {
    static stderr_target* const target = new stderr_target;
    return *target;
}

// The text as the toolkit should format it: an error's text that already
// begins with "Error:" (as the program's coded errors do) loses it, since
// the toolkit's formatting writes "Error: " before every error itself.
wxString without_error_prefix(wxLogLevel level, const wxString& text) {
    wxString rest;
    if (level != wxLOG_Error || !text.StartsWith("Error:", &rest)) return text;
    return rest.StartsWith(" ") ? rest.Mid(1) : rest;
}

void show_message_box(const wxString& text, const wxString& caption, long style) {
    wxMessageBox(text, caption, style, nullptr);
}

}  // namespace

kvn_logwindow::kvn_logwindow(wxWindow* parent, const wxString& title, bool show, bool pass_to_old,
                             error_sink last_error_sink, box_shower shower)
    : wxLogWindow(parent, title, show, pass_to_old),
      last_error_sink_(std::move(last_error_sink)),
      shower_(shower ? std::move(shower) : box_shower(show_message_box)) {
    GetFrame()->SetSize(50, 50, 600, 400);
    PassMessages(false);
}

// The toolkit part deletes the frame and makes the previous target active.
kvn_logwindow::~kvn_logwindow() = default;

void kvn_logwindow::DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) {
    if (level < wxLOG_Warning && last_error_sink_) last_error_sink_(text);
    const wxString shown = without_error_prefix(level, text);
    if (level <= wxLOG_Info) wxLogWindow::DoLogRecord(level, shown, info);
    standard_error().write(level, shown, info);
}

void kvn_logwindow::show_error_box(const wxString& text) {
    if (!message_boxes_on()) return;
    shower_(text, "Error", wxOK | wxICON_ERROR);
}

kvn_logwindow* kvn_create_log_window(kvn_logwindow::error_sink last_error_sink, kvn_logwindow::box_shower shower) {
    auto* window = new kvn_logwindow(nullptr, wxGetTranslation("KVN Log Window"), false, true,
                                     std::move(last_error_sink), std::move(shower));
    wxLog::SetTimestamp(kvn_log_time_stamp_format);
    wxLog::SetLogLevel(wxLOG_Status);
    return window;
}
