// Numbered pictures in one folder (shot_0001.png, shot_0002.png, ...) that
// play as one picture folder media: how a sequence is found, whether a
// dropped picture opens as one (asking the user once per folder), and the
// frame rates a sequence can play at.
//
// Threads: collect_sequence_files and sequence_frame_duration on any
// thread; detect_image_sequence asks only on the GUI thread.
#pragma once
#include <optional>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "media/kvn_traverser.h"

class kvn_config;
class kvn_modal_dialogs;

// The sequence pattern of a picture: its name's trailing digits stand for
// any character. places is 0 when the name has no trailing digits.
kvn_sequence_pattern sequence_pattern_of(const wxFileName& file);

// Appends the pictures of file's folder that follow its pattern (in the
// order the folder lists them) and answers the count of number places;
// 0, and nothing appended, when the name ends in no digit.
int collect_sequence_files(const wxFileName& file, wxArrayString& output);

// Whether the picture is to open as a picture folder. Stores the folder in
// the configuration and, for a folder not decided before, asks the user
// with the program's message box through dialogs (on the GUI thread only;
// elsewhere an undecided folder counts as a sequence) and keeps the answer.
bool detect_image_sequence(kvn_config& config, const wxFileName& file, kvn_modal_dialogs& dialogs);

// The text of the question for a sequence of count pictures like file.
wxString image_sequence_question_text(const wxFileName& file, int count);

// The configuration section that keeps a folder's answer.
std::string image_sequence_folder_section(const wxFileName& file);

// Milliseconds per frame of a "/compression/" "framespersecond" choice
// (0..5: 25, 30, 50, 60, 75 and 100 frames a second); nothing for any
// other value.
std::optional<float> sequence_frame_duration(int frames_per_second_choice);
