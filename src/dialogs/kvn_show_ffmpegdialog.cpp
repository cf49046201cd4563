/*
 * Turns the codec dialog's end into a choice. Any end other than internal_codec_id counts as not
 * internal, and the remember box is read whichever way the dialog ended.
 */
#include "dialogs/kvn_show_ffmpegdialog.h"

#include <wx/checkbox.h>

#include "dialogs/kvn_ffmpegdialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/system/kvn_shell_state.h"

kvn_ffmpeg_codec_choice kvn_show_ffmpegdialog(kvn_modal_dialogs& dialogs, const wxString& full_name) {
    kvn_ffmpegdialog dialog(kvn_shell::main_frame(), wxID_ANY, full_name);
    kvn_ffmpeg_codec_choice choice;
    choice.internal = dialogs.show_modal_dialog(dialog) == kvn_ffmpegdialog::internal_codec_id;
    choice.remember = dialog.remember_box()->GetValue();
    return choice;
}
