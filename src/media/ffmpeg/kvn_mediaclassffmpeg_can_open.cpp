// Whether a file opens as a movie: FFmpeg must read it, and the codec
// choice for the file must be the external codec (the program's own
// decoding). The choice is stored per file; the first time, it follows
// the preference for external decoding or, on the GUI thread, the user.
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/ffmpeg/kvn_ffmpeg_codec_question.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg.h"

namespace {

// Under "/media/mediafilesettings/" and the file's key, as
// get_codec_preference reads it.
void store_ffmpeg_codec_choice(kvn_config& config, const wxFileName& file, std::string_view choice) {
    config.set_string(kvn_settings::media_file_settings_section(file.GetLongPath().utf8_string()),
                      kvn_settings::media_file_codec.key, choice);
}

// The choice for a file seen for the first time.
bool first_ffmpeg_codec_choice(kvn_config& config, kvn_ffmpeg_decoder_core& core, const wxFileName& file,
                               const kvn_ffmpeg_codec_question& question) {
    const std::string_view external = kvn_settings::media_file_codec_external;
    if (config.get_bool("/media/ffmpeg/", "prefer_external", true)) {
        store_ffmpeg_codec_choice(config, file, external);
        return true;
    }
    if (!kvn_shell::is_gui_thread_or_unrecorded()) return true;
    core.decode_next_video();
    if (core.get_audio_codec_context() && !core.get_video_codec_context()) {
        store_ffmpeg_codec_choice(config, file, external);
        return true;
    }
    const kvn_ffmpeg_codec_choice choice = question ? question(file.GetFullPath()) : kvn_ffmpeg_codec_choice{};
    if (choice.remember)
        store_ffmpeg_codec_choice(config, file, choice.internal ? kvn_settings::media_file_codec_internal : external);
    return !choice.internal;
}

}  // namespace

bool kvn_ffmpegmedia::can_open_file(kvn_config& config, const wxFileName& file,
                                    const kvn_ffmpeg_codec_question& question) {
    kvn_ffmpeg_decoder_core core(file.GetFullPath().utf8_string());
    if (core.open() != kvn_ffmpeg_code::ok) return false;
    wxString preference;
    wxString key;
    get_codec_preference(config, file, preference, key);
    if (preference == kvn_settings::media_file_codec_external.data()) return true;
    if (preference == kvn_settings::media_file_codec_internal.data()) return false;
    if (preference != kvn_settings::media_file_codec.fallback.data()) return true;
    return first_ffmpeg_codec_choice(config, core, file, question);
}
