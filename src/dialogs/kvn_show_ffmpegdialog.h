// Asks the codec question of a movie file with kvn_ffmpegdialog over the
// main frame, through the modal-dialog seam. The composition gives it to
// the movie kind as its codec question at start-up.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include "media/kvn_ffmpeg_codec_question.h"

kvn_ffmpeg_codec_choice kvn_show_ffmpegdialog(const wxString& full_name);
