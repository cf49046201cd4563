/*
 * Finds the pictures that belong to a numbered sequence and decides whether a picture opens as
 * one. sequence_pattern_of splits a name into head, digit places and tail, and
 * collect_sequence_files gathers the folder's files that fit. detect_image_sequence goes from
 * settings and an existing cache folder to the file count, then the stored answer, and asks the
 * user last. The answer is kept in the configuration per folder, so one answer covers every
 * sequence in that folder.
 */
#include "media/kvn_image_sequence.h"

#include <wx/dir.h>
#include <wx/msgdlg.h>

#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"

namespace {

// These words are stored in the configuration; after a change to them, answers stored earlier
// would no longer be recognised.
constexpr std::string_view answer_sequence = "read_as_img_sequence";
constexpr std::string_view answer_picture = "read_as_pic";
constexpr int fewest_sequence_pictures = 3;

// Counts back from the end to the first non-digit: "shot_0012" gives 4, "take2_b" gives 0.
int trailing_digit_count(const wxString& name) {
    int count = 0;
    for (size_t at = name.length(); at > 0; --at) {
        const wxUniChar character = name[at - 1];
        if (character < '0' || character > '9') break;
        ++count;
    }
    return count;
}

wxString dot_extension(const wxFileName& file) { return file.HasExt() ? "." + file.GetExt() : wxString(); }

bool cache_folder_exists(kvn_config& config, const wxFileName& file) {
    return wxDir::Exists(kvn_cached_media::get_cache_folder(config, file, kvn_media_kind::picture_folder).GetPath());
}

bool first_character_is_ascii(const wxFileName& file) {
    const wxString name = file.GetName();
    return !name.empty() && name[0] < 128;
}

// Writes the folder's path and answers the folder's stored answer.
std::string stored_answer_of(kvn_config& config, const wxFileName& file) {
    const std::string section = image_sequence_folder_section(file);
    config.set_string(section, kvn_settings::media_file_filename_key, file.GetPath(wxPATH_GET_VOLUME).utf8_string());
    const auto& codec = kvn_settings::media_file_codec;
    return config.get_string(section, codec.key, codec.fallback);
}

void store_answer(kvn_config& config, const wxFileName& file, std::string_view answer) {
    config.set_string(image_sequence_folder_section(file), kvn_settings::media_file_codec.key, answer);
}

bool ask_user(kvn_config& config, const wxFileName& file, int count, kvn_modal_dialogs& dialogs) {
    kvn_messagebox question(dialogs, config, kvn_shell::main_frame(), image_sequence_question_text(file, count),
                            translate("Image Sequence detected"), wxYES_NO | wxICON_QUESTION);
    // Closing the box without Yes counts as No, and that too is stored, so the folder is not asked
    // about again.
    const bool yes = question.ShowModal() == wxID_YES;
    store_answer(config, file, yes ? answer_sequence : answer_picture);
    return yes;
}

}  // namespace

// Lower-cased so that case makes no difference: "/Shots/Shot_0012.PNG" gives head "/shots/shot_",
// 4 places and tail ".png".
kvn_sequence_pattern sequence_pattern_of(const wxFileName& file) {
    kvn_sequence_pattern pattern;
    const wxString name = file.GetName();
    pattern.places = trailing_digit_count(name);
    const wxString folder = file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    pattern.head = (folder + name.Left(name.length() - static_cast<size_t>(pattern.places))).Lower();
    pattern.tail = dot_extension(file).Lower();
    return pattern;
}

int collect_sequence_files(const wxFileName& file, wxArrayString& output) {
    const kvn_sequence_pattern pattern = sequence_pattern_of(file);
    if (pattern.places == 0) return 0;
    wxDir folder(file.GetPath(wxPATH_GET_VOLUME));
    // The places are answered even though nothing was appended, so callers must look at the output
    // to learn whether pictures were found.
    if (!folder.IsOpened()) return pattern.places;
    kvn_traverser traverser(&output, pattern);
    // Without wxDIR_DIRS the walk stays in this folder and does not enter subfolders.
    folder.Traverse(traverser, wxEmptyString, wxDIR_FILES);
    return pattern.places;
}

std::string image_sequence_folder_section(const wxFileName& file) {
    return kvn_settings::media_file_settings_section(file.GetPath(wxPATH_GET_VOLUME).utf8_string());
}

wxString image_sequence_question_text(const wxFileName& file, int count) {
    const wxString name = file.GetName();
    const size_t places = static_cast<size_t>(trailing_digit_count(name));
    // One X for each digit: "shot_0012.png" is shown as "shot_XXXX.png".
    const wxString shown = name.Left(name.length() - places) + wxString('X', places) + dot_extension(file);
    return translate("Image Sequence of ") + wxString::Format("%d", count) + translate(" images found: ") + shown +
           "\n" + translate("Do You want to import this as a sequence?");
}

bool detect_image_sequence(kvn_config& config, const wxFileName& file, kvn_modal_dialogs& dialogs) {
    if (!config.get(kvn_settings::media_imagesequences_open)) return false;
    if (config.get(kvn_settings::io_translate_active_to_fixture_mode)) {
        KVN_INFO("ME024: Please do not use image sequences in fixture mode. Use e.g. HAP");
        return false;
    }
    // Comes before the scan and the stored answer, so a folder that already has a cache opens as a
    // sequence even if the stored answer says picture.
    if (cache_folder_exists(config, file)) return true;
    if (!first_character_is_ascii(file)) return false;
    wxArrayString files;
    collect_sequence_files(file, files);
    if (static_cast<int>(files.size()) < fewest_sequence_pictures) return false;
    const std::string answer = stored_answer_of(config, file);
    if (answer == answer_sequence) return true;
    if (answer == answer_picture) return false;
    // No message box can be shown from another thread. Nothing is stored here, so a later call on
    // the GUI thread can still ask.
    if (!kvn_shell::is_gui_thread_or_unrecorded()) return true;
    return ask_user(config, file, static_cast<int>(files.size()), dialogs);
}

std::optional<float> sequence_frame_duration(int frames_per_second_choice) {
    switch (frames_per_second_choice) {
        case 0: return 40.0f;
        case 1: return 1000.0f / 30.0f;
        case 2: return 20.0f;
        case 3: return 1000.0f / 60.0f;
        case 4: return 1000.0f / 75.0f;
        case 5: return 10.0f;
        // Answers nothing rather than a default rate, so the caller can report the bad setting.
        default: return std::nullopt;
    }
}
