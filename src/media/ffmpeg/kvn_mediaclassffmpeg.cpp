/*
 * Gives each clip that shows a movie a decoder of its own and passes the clip's requests on to it.
 * A decoder is asked for when the clip registers, becomes active or first loads a frame, and it is
 * given up when the clip is deactivated or unregistered. Requests look the clip up through
 * decoder_for and must cope with finding none. Decoders in use sit in the clip map and prepared
 * ones in the pool; both are stopped before the media goes. Whether the frames are planar decides
 * which shaders are named.
 */
#include "media/ffmpeg/kvn_mediaclassffmpeg.h"

#include <wx/log.h>

#include <algorithm>
#include <utility>

#include "foundation/report/kvn_translation.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/kvn_audio_output.h"
#include "media/kvn_media_factory.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

// One record for all movie media, made on first use and kept after the media that loaded it has
// gone.
kvn_skin_texture& ffmpeg_media_loudspeaker() {
    static kvn_skin_texture record;
    return record;
}

// Also when the texture pool that held it has gone (a new media cache).
bool ffmpeg_media_loudspeaker_missing() {
    const auto texture = static_cast<GLuint>(ffmpeg_media_loudspeaker().texture);
    return texture == 0 || texture == blacktex() || texture == transparent_texture() || !is_pooled_texture(texture);
}

void ffmpeg_media_log_debug(const char* function, const wxString& text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogger(wxLOG_Debug, "src/media/kvn_mediaclassffmpeg", __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

}  // namespace

kvn_ffmpegmedia::kvn_ffmpegmedia(kvn_config& config, std::shared_ptr<kvn_audio_output> output,
                                 kvn_clip_syncmasters& clip_syncmasters, const speaker_picture_loader& speaker_picture)
    : kvn_cached_media(config), audio_output(std::move(output)), syncmasters(clip_syncmasters) {
    if (ffmpeg_media_loudspeaker_missing()) ffmpeg_media_loudspeaker() = speaker_picture();
}

kvn_ffmpegmedia::~kvn_ffmpegmedia() {
    // Pool and clip decoders are all stopped before their pointers go, because only
    // t_decoder::stop deletes the ring texture; a decoder's destructor makes no GL call.
    trim_pool(0);
    for (auto& [clip, decoder] : decoders) stop_decoder(decoder);
    decoders.clear();
}

const kvn_skin_texture& kvn_ffmpegmedia::loudspeaker_picture() { return ffmpeg_media_loudspeaker(); }

void kvn_ffmpegmedia::register_kind(kvn_media_factory& factory, kvn_config& config,
                                    std::shared_ptr<kvn_audio_output> output, kvn_ffmpeg_codec_question question,
                                    kvn_clip_syncmasters& syncmasters, speaker_picture_loader speaker_picture) {
    // config and syncmasters are captured by reference and must outlive the factory; the output is
    // shared, and the loader is kept inside the lambda for every later construction.
    factory.register_constructor(
        kvn_media_kind::movie, [&config, output, &syncmasters, speaker_picture = std::move(speaker_picture)] {
            return std::make_unique<kvn_ffmpegmedia>(config, output, syncmasters, speaker_picture);
        });
    factory.ffmpeg_can_open = [&config, question = std::move(question)](const wxFileName& file) {
        return can_open_file(config, file, question);
    };
}

void kvn_ffmpegmedia::register_user(clip_ref clip) {
    if (!decoder_for(clip)) add_decoder(clip);
}

int kvn_ffmpegmedia::get_media_kind() const { return kvn_media_kind::movie; }

void kvn_ffmpegmedia::loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) {
    t_decoder* decoder = decoder_for(clip);
    // A clip without a decoder is given one here and shows black for this call; the frame is
    // looked up from the next call on.
    if (!decoder) {
        register_user(clip);
        frame = blacktex();
        return;
    }
    // Called even for a file without video, though its result is then replaced by the transparent
    // texture: the call also releases a decoder thread that waits for its texture to be taken.
    const unsigned texture = decoder->get_texture(static_cast<int>(frame), offset);
    frame = decoder->core_has_video() ? texture : transparent_texture();
}

void kvn_ffmpegmedia::get_placeholder_texture(unsigned& texture) {
    // The first clip's decoder answers for the whole media. With no decoder, or with video, the
    // caller's texture stays as it was.
    if (decoders.empty() || decoders.begin()->second->core_has_video()) return;
    texture = static_cast<unsigned>(ffmpeg_media_loudspeaker().texture);
}

void kvn_ffmpegmedia::set_user_active(bool active, clip_ref clip) {
    if (active)
        add_decoder(clip);
    else
        remove_decoder(clip);
    // Comes last because it moves the clip away, which the decoder calls above still need.
    kvn_cached_media::set_user_active(active, std::move(clip));
}

void kvn_ffmpegmedia::get_speed_range(float& lowest, float& highest) {
    lowest = 0.0f;
    highest = 1.0f;
}

void kvn_ffmpegmedia::set_speed(clip_ref clip, double& speed) {
    // The caller's value is changed too, even without a decoder: 1.5 comes back as 1.0 and -0.5 as
    // 0.0.
    speed = std::clamp(speed, 0.0, 1.0);
    if (t_decoder* decoder = decoder_for(clip)) decoder->set_speed(speed);
}

// The clip keeps the position it asked for (fraction is left as it is):
// the decoder lands on that frame.
void kvn_ffmpegmedia::seek(clip_ref clip, std::int32_t frame, double& /*fraction*/) {
    t_decoder* decoder = decoder_for(clip);
    if (!decoder) return;
    // frame_duration is in milliseconds: frame 50 at 40 ms gives 2000. The cast below drops the
    // fraction, so 333.67 becomes 333.
    const float target_ms = static_cast<float>(frame) * frame_duration;
    decoder->seek(static_cast<std::int64_t>(target_ms));
}

bool kvn_ffmpegmedia::supports_play_mode(const wxString& mode) {
    // Modes are compared in their translated form, so mode must be the text in the current
    // language, not the English key.
    for (const char* refused : {"bounce", "jitter", "random"})
        if (mode == translate(refused)) return false;
    return true;
}

bool kvn_ffmpegmedia::is_frame_ready(clip_ref clip) {
    t_decoder* decoder = decoder_for(clip);
    return decoder && decoder->has_frame();
}

wxString kvn_ffmpegmedia::get_info_text(clip_ref /*clip*/) { return {}; }

bool kvn_ffmpegmedia::has_audio() const { return audio_channels > 0; }

void kvn_ffmpegmedia::set_audio_mapping(clip_ref clip, const std::vector<int>& routing) {
    if (t_decoder* decoder = decoder_for(clip)) {
        decoder->set_audio_mapping(routing);
        return;
    }
    ffmpeg_media_log_debug("kvn_ffmpegmedia::set_audio_mapping",
                           "warn: kvn_ffmpegmedia::set_audio_mapping no decoder found");
}

bool kvn_ffmpegmedia::supports_slow_motion_shader() const { return true; }

bool kvn_ffmpegmedia::uses_yuv420_shader() const { return planar; }

bool kvn_ffmpegmedia::needs_conversion_shader() const { return true; }

// Planar frames reach the pass as the stream's YCbCr samples: the pass of
// the stream's matrix and range. Packed frames are RGB already (the core's
// scaler followed the stream's colours).
wxString kvn_ffmpegmedia::get_shader_name() const {
    return uses_yuv420_shader() ? colours.planar_shader_name(false) : "sys_FFMpegBGRA";
}

wxString kvn_ffmpegmedia::get_slow_motion_shader_name() const {
    return planar ? colours.planar_shader_name(true) : "sys_FFMpegBGRASlowMotion";
}

void kvn_ffmpegmedia::unregister_user(clip_ref clip) { remove_decoder(clip); }

// Counts the pool alone; decoders held in the clip map are left out.
int kvn_ffmpegmedia::get_preloaded_decoder_count() { return static_cast<int>(pool.size()); }

bool kvn_ffmpegmedia::supports_preloaded_decoders() const { return true; }
