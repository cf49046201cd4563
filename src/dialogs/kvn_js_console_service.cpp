/*
 * Creates the console window on first need and keeps only a weak reference to it. Showing and
 * printing go through ensure_js_console, which fails while the host has no main frame; moving and
 * destroying act only on a window that already exists. When the frame deletes the console, the
 * reference turns null by itself and the next show or print makes a new one.
 */
#include "dialogs/kvn_js_console_service.h"

#include <wx/gdicmn.h>
#include <wx/intl.h>

#include "dialogs/kvn_js_console_host.h"
#include "foundation/report/kvn_report.h"

kvn_js_console_service::kvn_js_console_service(kvn_js_console_host& host) : host_(host) {}

kvn_js_console_service::~kvn_js_console_service() { destroy_js_console(); }

bool kvn_js_console_service::ensure_js_console() {
    if (console_) return true;
    wxWindow* frame = host_.console_parent();
    if (!frame) return false;
    console_ = new kvn_jsconsole(frame, wxID_ANY, wxGetTranslation("Javascript Console"));
    frame->SetFocus();
    return true;
}

void kvn_js_console_service::show_js_console(bool show) {
    if (!ensure_js_console()) return;
    console_->Show(show);
    if (!show) return;
    if (wxWindow* frame = host_.console_parent()) frame->SetFocus();
}

void kvn_js_console_service::show_js_console_at(const wxPoint& screen_point) {
    if (!console_) return;
    console_->Move(screen_point);
    if (console_->IsShownOnScreen()) console_->Raise();
}

void kvn_js_console_service::print_to_js_console(const std::string& text) {
    if (!ensure_js_console()) {
        KVN_INFO("Script: " + text);
        return;
    }
    console_->append_text(wxString::FromUTF8(text));
}

void kvn_js_console_service::destroy_js_console() {
    if (!console_) return;
    kvn_jsconsole* console = console_.get();
    // Released before Destroy so that console() is null at once: wxWidgets can put off deleting a
    // top-level window until idle time.
    console_.Release();
    console->Destroy();
}
