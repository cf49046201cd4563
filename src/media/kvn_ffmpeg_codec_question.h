// The question a movie file asks the user the first time it is opened when
// external decoding is not preferred: decode it with the program's internal
// codec or with the external one, and whether to remember the choice for
// the file. The media ask through this hook; the application installs the
// dialog that answers it.
//
// Threads: GUI thread (the media ask only there).
#pragma once
#include <functional>

#include <wx/string.h>

struct kvn_ffmpeg_codec_choice {
    bool internal = false;  // "Internal Codec" chosen; else external
    bool remember = false;  // store the choice for the file
};

// Asked with the file's full name.
using kvn_ffmpeg_codec_question = std::function<kvn_ffmpeg_codec_choice(const wxString& full_name)>;

// Installs the question (empty: none).
void set_ffmpeg_codec_question(kvn_ffmpeg_codec_question question);
// The installed question's answer; without one the external codec, not
// remembered, as when the user closes the dialog.
kvn_ffmpeg_codec_choice ask_ffmpeg_codec(const wxString& full_name);
