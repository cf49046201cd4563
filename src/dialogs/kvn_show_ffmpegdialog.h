// Asks the codec question of a movie file with kvn_ffmpegdialog over the
// main frame, through the modal-dialog seam. Installed as the media's codec
// question (set_ffmpeg_codec_question) at start-up.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include "media/kvn_ffmpeg_codec_question.h"

kvn_ffmpeg_codec_choice kvn_show_ffmpegdialog(const wxString& full_name);
