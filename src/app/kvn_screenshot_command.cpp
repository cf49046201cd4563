/*
 * Decides whether a screenshot can be requested, asking for a folder only while the services hold
 * none. The choice goes both to the services, which later runs consult, and to the configuration,
 * which only seeds the chooser.
 */
#include "app/kvn_screenshot_command.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "app/kvn_shell_services.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"

void kvn_screenshot_command::run(wxWindow* parent) {
    if (services_.screenshot_directory().empty() && !choose_directory(parent)) return;
    // Without a master output there is no folder and nothing to take.
    if (services_.screenshot_directory().empty()) return;
    // Checked after the folder step, so a folder chosen just now stays set and stored even when
    // this refuses the picture.
    if (!config_.get(kvn_settings::media_virtual_open)) {
        KVN_ERROR("C002: Virtual camera disabled (Settings->Media->Virtual), cannot create screenshots.");
        return;
    }
    services_.request_screenshot();
}

bool kvn_screenshot_command::choose_directory(wxWindow* parent) {
    kvn_file_dialog_request request;
    request.folder = true;
    request.message = _("Select directory for screenshot");
    request.default_dir = wxString::FromUTF8(config_.get(kvn_settings::render_screenshot_directory));
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(parent, request);
    if (!answer.confirmed || answer.path.empty()) return false;
    const wxString folder = with_separator(answer.path);
    services_.set_screenshot_directory(folder);
    config_.set(kvn_settings::render_screenshot_directory, folder.utf8_string());
    return true;
}

wxString kvn_screenshot_command::with_separator(const wxString& folder) {
    const wxString separator = wxFileName::GetPathSeparator();
    // On Linux "/shots" becomes "/shots/" and "/shots/" stays as is; an empty folder would become
    // "/", which choose_directory prevents by rejecting empty answers.
    return folder.EndsWith(separator) ? folder : folder + separator;
}
