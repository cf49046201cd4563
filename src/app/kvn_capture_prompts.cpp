/*
 * Runs each prompt as a modal dialog through dialogs_ and turns its result into plain values:
 * UTF-8 text or a codec. An empty optional means that the user did not confirm. The codec is read
 * from the store before its dialog opens and written back after OK.
 */
#include "app/kvn_capture_prompts.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "dialogs/kvn_dialog_video_compression.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

void kvn_capture_prompts::show_message(const std::string& text) {
    dialogs_.show_message_box(nullptr, wxString::FromUTF8(text), "Message", wxOK | wxCENTRE, wxDefaultPosition);
}

std::optional<std::string> kvn_capture_prompts::ask_file(const std::string& proposed_name) {
    kvn_file_dialog_request request;
    request.message = "Avi file to write to";
    request.default_file = wxString::FromUTF8(proposed_name);
    request.wildcard = "*.avi";
    // New names may be typed.
    request.style = wxFD_SAVE;
    request.window_name = "filedlg";
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(nullptr, request);
    if (!answer.confirmed) return std::nullopt;
    // UTF-8 again, as proposed_name came in, so names with accents keep their characters.
    return answer.path.utf8_string();
}

std::optional<avi_codec> kvn_capture_prompts::choose_compression() {
    kvn_dialog_video_compression dialog(nullptr);
    dialog.set_codec(avi_codec_from_name(config_.get(kvn_settings::media_avi_codec)));
    // Leaving here keeps the stored codec as it was.
    if (dialogs_.show_modal_dialog(dialog) != wxID_OK) return std::nullopt;
    const avi_codec chosen = dialog.codec();
    config_.set(kvn_settings::media_avi_codec, std::string(avi_codec_name(chosen)));
    return chosen;
}
