/*
 * Runs the shader dialog and, after OK only, has the effects scanned again. The dialog object
 * outlives its modal run, so it can still be called before the scan.
 */
#include "dialogs/kvn_shader_settings_command.h"

#include "dialogs/kvn_dialog_shaders2.h"
#include "dialogs/kvn_effect_files.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

int kvn_shader_settings_command::run(wxWindow* parent) {
    kvn_dialog_shaders2 dialog(parent, config_, dialogs_, effects_, kvn_dialog_shaders2::default_download_source(),
                               wxID_ANY, "Shaders");
    const int answer = dialogs_.show_modal_dialog(dialog);
    if (answer != wxID_OK) return answer;
    dialog.load_download_sources();
    effects_.rescan_effects();
    return answer;
}
