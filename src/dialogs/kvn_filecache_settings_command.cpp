/*
 * Runs the file cache dialog from stored settings and back: controls are loaded and the window is
 * placed before it is shown, and the results are written only when it ends with OK. The dialog
 * lives on the stack of run, so its controls can still be read after the modal loop.
 */
#include "dialogs/kvn_filecache_settings_command.h"

#include <wx/radiobox.h>

#include <algorithm>
#include <string>

#include "dialogs/kvn_dialogfilecache.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_window_geometry.h"

namespace {
constexpr const char* filecache_dialog_name = "Filecache";
}  // namespace

int kvn_filecache_settings_command::run(wxWindow* parent) {
    kvn_dialogfilecache dialog(parent, config_, dialogs_, media_cache_, wxID_ANY, "File Cache Settings");
    load_controls(dialog);
    dialog.Move(get_dialog_position(config_, filecache_dialog_name));
    const int answer = dialogs_.show_modal_dialog(dialog);
    if (answer == wxID_OK) store_controls(dialog);
    return answer;
}

void kvn_filecache_settings_command::load_controls(kvn_dialogfilecache& dialog) {
    wxRadioBox* mode = dialog.mode();
    const int stored = config_.get(kvn_settings::filecache_usecache);
    // A stored mode outside the list is pulled to the nearest entry: with three entries, 5 selects
    // 2 and -1 selects 0.
    mode->SetSelection(std::clamp(stored, 0, static_cast<int>(mode->GetCount()) - 1));
    // SetSelection sends no event, so the handler is called by hand to let the dialog follow the
    // new mode.
    wxCommandEvent changed(wxEVT_RADIOBOX, kvn_dialogfilecache::mode_id);
    dialog.on_cache_mode_changed(changed);
}

void kvn_filecache_settings_command::store_controls(const kvn_dialogfilecache& dialog) {
    namespace s = kvn_settings;
    const std::string section = s::dialog_position_section(filecache_dialog_name);
    const wxPoint position = dialog.GetPosition();
    // Only the key names come from the shared settings; the section is this dialog's own.
    config_.set_int(section, s::dialog_posx.key, position.x);
    config_.set_int(section, s::dialog_posy.key, position.y);
    config_.set(s::filecache_usecache, dialog.mode()->GetSelection());
}
