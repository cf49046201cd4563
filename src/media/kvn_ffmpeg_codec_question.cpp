/*
 * Keeps one replaceable question for the whole process, which lets media ask without knowing the
 * dialog.
 */
#include "media/kvn_ffmpeg_codec_question.h"

#include <utility>

namespace {
kvn_ffmpeg_codec_question& installed_codec_question() {
    static kvn_ffmpeg_codec_question question;
    return question;
}
}  // namespace

void set_ffmpeg_codec_question(kvn_ffmpeg_codec_question question) { installed_codec_question() = std::move(question); }

kvn_ffmpeg_codec_choice ask_ffmpeg_codec(const wxString& full_name) {
    const kvn_ffmpeg_codec_question& question = installed_codec_question();
    // Calling an empty std::function would throw, so the default choice is returned instead.
    if (!question) return {};
    return question(full_name);
}
