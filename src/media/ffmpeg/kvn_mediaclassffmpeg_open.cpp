// Opening and verifying a movie or sound file.
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

#include "foundation/report/kvn_translation.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The frame timing of a file without pictures: 30 frames a second.
constexpr double ffmpeg_media_sound_frames_per_second = 30.0;
// In milliseconds: 1000 / 30, to match the rate above.
constexpr float ffmpeg_media_sound_frame_duration = 33.333332f;

// The media's name for an FFmpeg pixel format; null for formats it leaves
// undescribed.
const char* ffmpeg_media_pixel_format_name(int format) {
    // The numbers are values of FFmpeg's AVPixelFormat and have to agree with the headers the
    // program is built with.
    switch (format) {
        case 0: return "YUV420p";
        case 1: return "YUYV422";
        case 2: return "RGB24";
        case 4: return "YUV422p";
        case 5: return "YUV444p";
        case 6: return "YUV410p";
        case 7: return "YUV411p";
        case 15: return "UYVY422";
        case 16: return "UYYVYY411";
        case 31: return "YUV440p";
        default: return nullptr;
    }
}

}  // namespace

bool kvn_ffmpegmedia::openVerifyInit(const wxString& name) {
    // make_core builds later decoders from this member, while open_and_verify opens the name it is
    // given.
    set_filename(wxFileName(name));
    // Goes in before the attempt, so that the reason open_and_verify appends reads on from it;
    // set_up_geometry replaces the whole text instead.
    error_text += "FFMPEG Media/openVerifyInit: Cannot open Video " + get_name() + ":";
    return open_and_verify(name);
}

bool kvn_ffmpegmedia::open_and_verify(const wxString& name) {
    auto core = std::make_unique<kvn_ffmpeg_decoder_core>(wxFileName(name).GetFullPath().utf8_string());
    try {
        if (core->open() != kvn_ffmpeg_code::ok) {
            error_text += "cannot open video";
            return false;
        }
    } catch (const std::exception&) {
        error_text += "exception during opening";
        return false;
    }
    // The result is not looked at: a sound file has no picture to give, and the codec contexts
    // decide below. A picture decoded here stays in the core, and the unpacker queues it first
    // when its thread starts.
    core->decode_next_video();
    if (!core->get_video_codec_context() && !core->get_audio_codec_context()) {
        error_text += "neither video nor audio codec";
        return false;
    }
    describe_video(*core);
    describe_audio(*core);
    // Has to come before create_decoder, which passes on the planar flag set here, and before the
    // core is moved away.
    if (!set_up_geometry(*core)) return false;
    // The opened core is reused for the first pooled decoder. If that decoder cannot be made, the
    // media still counts as open, and get_or_create_decoder tries again with a new core.
    if (decoder_ptr decoder = create_decoder(std::move(core))) pool.push_back(std::move(decoder));
    return true;
}

void kvn_ffmpegmedia::describe_video(const kvn_ffmpeg_decoder_core& core) {
    const AVCodecContext* video = core.get_video_codec_context();
    if (!video) return;
    if (video->codec) video_info = wxString::FromUTF8(video->codec->name);
    bit_rate = static_cast<std::int32_t>(video->bit_rate);
    // A format without a name leaves pixel_format_info as it was.
    if (const char* format = ffmpeg_media_pixel_format_name(video->pix_fmt)) pixel_format_info = translate(format);
}

void kvn_ffmpegmedia::describe_audio(const kvn_ffmpeg_decoder_core& core) {
    const AVCodecContext* audio = core.get_audio_codec_context();
    if (!audio) return;
    if (audio->codec) audio_info = wxString::FromUTF8(audio->codec->long_name);
    audio_channels = audio->ch_layout.nb_channels;
    audio_sample_rate = audio->sample_rate;
    audio_bit_rate = static_cast<std::int32_t>(audio->bit_rate);
}

bool kvn_ffmpegmedia::set_up_geometry(const kvn_ffmpeg_decoder_core& core) {
    const AVCodecContext* video = core.get_video_codec_context();
    int picture_width = 0;
    int picture_height = 0;
    unsigned frames = 0;
    float duration = 0.0f;
    if (video) {
        // Only format 0 (YUV420p) goes to the ring texture as three separate planes; the decoder
        // has pictures of the other formats converted to BGRA.
        planar = video->pix_fmt == 0;
        alpha = video->bits_per_coded_sample == 32;
        picture_width = core.video_width();
        picture_height = core.video_height();
        colours = kvn_yuv_colours::of_stream(video->colorspace, video->color_range, video->pix_fmt, picture_height);
        const double rate = core.frame_rate();
        // Rounds to the nearest whole frame: 10.01 s at 25 frames a second is 250.25, so 250
        // frames of 40 ms each.
        frames = static_cast<unsigned>(std::floor(core.duration_seconds() * rate + 0.5));
        duration = static_cast<float>(1000.0 / rate);
    } else {
        planar = false;
        alpha = false;
        // A file without pictures takes its size from the loudspeaker picture, so setup_frames
        // gets real dimensions here too.
        const kvn_skin_texture& speaker = loudspeaker_picture();
        picture_width = static_cast<int>(speaker.width);
        picture_height = static_cast<int>(speaker.height);
        // Half a second is added before the fraction is cut off: 2 s of sound gives 75 frames, not
        // 60, and a length of zero still gives 15.
        frames = static_cast<unsigned>((core.duration_seconds() + 0.5) * ffmpeg_media_sound_frames_per_second);
        duration = ffmpeg_media_sound_frame_duration;
        if (frames == 0) {
            error_text = "Please remove album art from sound files";
            return false;
        }
    }
    if (!setup_frames(picture_width, picture_height, frames, duration, false)) {
        error_text = "setDimensions failed";
        return false;
    }
    return true;
}
