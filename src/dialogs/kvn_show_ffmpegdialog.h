// Asks the codec question of a movie file with kvn_ffmpegdialog over the
// main frame, through the modal dialogs given. The composition gives it to
// the movie kind as its codec question at start-up.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include "media/ffmpeg/kvn_ffmpeg_codec_question.h"

class kvn_modal_dialogs;

kvn_ffmpeg_codec_choice kvn_show_ffmpegdialog(kvn_modal_dialogs& dialogs, const wxString& full_name);
