// The question a movie file asks the user the first time it is opened when
// external decoding is not preferred: decode it with the program's internal
// codec or with the external one, and whether to remember the choice for
// the file. The movie kind is given the question when it is registered; the
// application gives the dialog that answers it.
//
// Threads: GUI thread (the media ask only there).
#pragma once
#include <functional>

#include <wx/string.h>

struct kvn_ffmpeg_codec_choice {
    bool internal = false;  // "Internal Codec" chosen; else external
    bool remember = false;  // store the choice for the file
};

// Asked with the file's full name. An empty question answers the external
// codec, not remembered, as when the user closes the dialog.
using kvn_ffmpeg_codec_question = std::function<kvn_ffmpeg_codec_choice(const wxString& full_name)>;
