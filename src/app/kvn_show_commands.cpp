#include "app/kvn_show_commands.h"

#include <wx/defs.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "app/kvnFrame.h"
#include "app/kvn_shell_services.h"
#include "dialogs/kvn_show_configuration_check.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_shell.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "showfile/kvn_show_loading.h"
#include "widgets/kvn_widget.h"

namespace {

const char* const show_commands_recent_section = "/filesaving/lastfile/";
const char* const show_commands_recent_key_stem = "mru_showfile";
// The playlist starts playing when it receives this notification.
constexpr std::int32_t show_commands_playlist_start = 1016;

std::string show_commands_recent_key(unsigned position) {
    return show_commands_recent_key_stem + wxString::Format("%u", position).utf8_string();
}

void show_commands_not_available(const char* label) { KVN_INFO(wxString(label) + ": not available yet"); }

}  // namespace

kvn_show_commands::kvn_show_commands(kvnFrame& frame, kvn_config& config, kvn_modal_dialogs& dialogs)
    : frame_(frame), config_(config), dialogs_(dialogs) {
    // Oldest first, so that key 0 ends on top; with all ten keys set, the
    // value of key 9 falls off again.
    for (int n = recent_show_count; n >= 0; --n) {
        const std::string path =
            config_.get_string(show_commands_recent_section, show_commands_recent_key(static_cast<unsigned>(n)), "");
        if (!path.empty()) recent_shows_.AddFileToHistory(wxString::FromUTF8(path));
    }
}

// ---- menu commands ------------------------------------------------------------

bool kvn_show_commands::new_show() {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    if (!editor) {
        show_commands_not_available("New Show");
        return true;
    }
    kvn_messagebox question(dialogs_, config_, &frame_, wxGetTranslation("Do you want to save the current show?"),
                            wxGetTranslation("Save current show"),
                            wxYES_NO | wxCANCEL | wxCENTRE | wxICON_QUESTION | wxSTAY_ON_TOP);
    const int answer = question.ShowModal();
    if (answer == wxID_CANCEL) return false;
    // A cancelled or failed save goes on all the same.
    if (answer == wxID_YES) editor->save(true);
    editor->shell().set_show_name(wxString());
    return true;
}

void kvn_show_commands::load_show() {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    if (!editor) {
        show_commands_not_available("Load");
        return;
    }
    editor->open_with_dialog(false);
    // Also when the dialog was cancelled: the current show moves to the top.
    add_recent_show(editor->current_file().GetFullPath());
}

void kvn_show_commands::save_show() {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    if (!editor) {
        show_commands_not_available("Save");
        return;
    }
    editor->save(true);
}

void kvn_show_commands::save_show_as() {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    if (!editor) {
        show_commands_not_available("Save as..");
        return;
    }
    editor->save_as();
    add_recent_show(editor->current_file().GetFullPath());
}

void kvn_show_commands::load_recent_show(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= recent_shows_.GetCount()) return;
    // A copy: the list stays as it is, whatever the load does.
    const wxString path = recent_shows_.GetHistoryFile(static_cast<std::size_t>(position));
    if (!path.empty()) load_showfile(path);
}

void kvn_show_commands::load_old_show_list() {
    kvn_file_dialog_request request;
    request.message = wxGetTranslation("Load Showfile");
    request.wildcard = "*.kvnshowfile";
    request.style = wxFD_OPEN;
    request.position = wxDefaultPosition;
    request.window_name = "filedlg";
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(&frame_, request);
    if (answer.confirmed && !answer.path.empty()) load_showfile(answer.path);
}

void kvn_show_commands::show_old_show_list_message() {
    kvn_messagebox(dialogs_, config_, &frame_,
                   wxGetTranslation("Please use the new *.kvn showfiles. Simply save under a new name."),
                   wxGetTranslation("Please update your show"), wxOK)
        .ShowModal();
}

// ---- loading by name ------------------------------------------------------------

void kvn_show_commands::load_showfile(const wxString& name, kvn_show_request request, const wxString& sender) {
    const bool remote = request == kvn_show_request::remote;
    if (remote) {
        const wxString refusal = kvn_remote_show_refusal(name);
        if (!refusal.empty()) {
            KVN_ERROR("LS012: Refused to load show file by remote request, " + refusal + " (from " + sender + ")");
            return;
        }
    }
    if (!services_) return;
    const kvn_show_load_outcome outcome =
        services_->load_show(name, remote ? kvn_show_load_origin::remote : kvn_show_load_origin::local);
    // After the load's render block has ended: the outputs go on playing
    // while the operator answers the comparison.
    if (outcome == kvn_show_load_outcome::show) compare_show_configuration();
}

void kvn_show_commands::add_recent_show(const wxString& path) {
    // A show without a file yet has no place in the list.
    if (path.empty()) return;
    recent_shows_.AddFileToHistory(path);
    for (std::size_t i = 0; i < recent_shows_.GetCount(); ++i) {
        config_.set_string(show_commands_recent_section, show_commands_recent_key(static_cast<unsigned>(i)),
                           recent_shows_.GetHistoryFile(i).utf8_string());
    }
}

// ---- the show a playlist cell asks for ------------------------------------------

void kvn_show_commands::set_pending_show(const wxString& path, std::int32_t delay_ms) {
    pending_show_ = path;
    pending_delay_ = delay_ms;
}

void kvn_show_commands::per_frame_update() {
    if (pending_show_.empty()) return;
    // Taken before the load, so that a load that throws is not retried
    // every frame.
    const wxString path = pending_show_;
    const std::int32_t delay = pending_delay_;
    pending_show_.clear();
    pending_delay_ = no_delay;
    load_showfile(path);
    if (delay <= 0 || !services_) return;
    const kvn_wptr<kvn_widget> playlist = services_->playlist();
    if (!playlist) return;
    const long long start = static_cast<long long>(kvn_shell::engine_time_ms()) + delay;
    playlist->parse_condition("millis>" + wxString::Format("%lld", start), playlist, show_commands_playlist_start,
                              true);
}

// ---- configuration comparison ---------------------------------------------------

void kvn_show_commands::compare_show_configuration() {
    if (kvn_compare_show_configuration(config_, dialogs_, &frame_)) ask_restart();
}

void kvn_show_commands::ask_restart() {
    KVN_INFO("A setting that the loaded show changed takes effect when KVN is restarted");
    // No is the default: unattended, a show load never closes the program.
    kvn_messagebox question(dialogs_, config_, &frame_, wxGetTranslation("Please restart"),
                            wxGetTranslation("Please restart"), wxOK | wxCENTRE | wxNO_DEFAULT);
    // The program does not restart itself: the operator is asked to shut
    // it down.
    if (question.ShowModal() == wxID_YES) frame_.OnClose(true);
}
