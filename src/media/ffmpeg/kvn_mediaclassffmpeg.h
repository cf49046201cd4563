// kvn_ffmpegmedia: the media kind of movie and sound files that FFmpeg
// reads (kind 5). openVerifyInit opens and checks the file with a decoding
// core; every clip that shows the media then gets a decoder thread of its
// own (t_decoder), which follows the clip's position and hands its pictures
// to the clip as textures. Decoders prepared ahead of use wait in a small
// pool, so a clip starts without waiting for the file to open: the core
// that verified the file becomes the first of them. A file with sound and
// no picture shows a loudspeaker picture.
//
// Ownership: the media holds its decoders through shared pointers and
// stops each one (t_decoder::stop) before it lets go of it. A clip never
// has two decoders; a second activation keeps the one it has.
//
// Threads: GUI thread, except can_open_file, which may run on any thread
// (it then never asks the user).
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/gldraw/kvn_skin_texture.h"
#include "media/cache/kvn_cached_media.h"
#include "media/ffmpeg/kvn_ffmpeg_codec_question.h"
#include "media/ffmpeg/kvn_yuv_colours.h"

class kvn_audio_output;
class kvn_clip_syncmasters;
class kvn_config;
class kvn_ffmpeg_decoder_core;
class kvn_media_factory;
class t_decoder;

class kvn_ffmpegmedia : public kvn_cached_media {
public:
    // The loudspeaker picture (a skin picture), as the program loads it.
    using speaker_picture_loader = std::function<kvn_skin_texture()>;

    // Its decoders play their sound through output and follow the clips
    // that syncmasters finds (it must outlive the media); speaker_picture
    // loads the loudspeaker picture when none is kept.
    kvn_ffmpegmedia(kvn_config& config, std::shared_ptr<kvn_audio_output> output, kvn_clip_syncmasters& syncmasters,
                    const speaker_picture_loader& speaker_picture);
    ~kvn_ffmpegmedia() override;

    void register_user(clip_ref clip) override;
    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    void get_placeholder_texture(unsigned& texture) override;
    void set_user_active(bool active, clip_ref clip) override;
    void get_speed_range(float& lowest, float& highest) override;
    void set_speed(clip_ref clip, double& speed) override;
    void seek(clip_ref clip, std::int32_t frame, double& fraction) override;
    bool supports_play_mode(const wxString& mode) override;
    bool is_frame_ready(clip_ref clip) override;
    wxString get_info_text(clip_ref clip) override;
    bool has_audio() const override;
    void set_audio_mapping(clip_ref clip, const std::vector<int>& routing) override;
    bool supports_slow_motion_shader() const override;
    bool uses_yuv420_shader() const override;
    bool needs_conversion_shader() const override;
    wxString get_shader_name() const override;
    wxString get_slow_motion_shader_name() const override;
    void unregister_user(clip_ref clip) override;
    void create_preloaded_decoders() override;
    int get_preloaded_decoder_count() override;
    bool supports_preloaded_decoders() const override;

    // Whether the file opens as a movie: FFmpeg reads it and the codec
    // choice for it (stored, preferred or asked) is the external codec.
    // The question is asked the first time a file opens while external
    // decoding is not preferred. The choices are kept in config.
    static bool can_open_file(kvn_config& config, const wxFileName& file, const kvn_ffmpeg_codec_question& question);
    // Registers the kind's constructor (kind 5; its media play sound
    // through output and follow the clips syncmasters finds, which must
    // outlive the factory, and load the loudspeaker picture through
    // speaker_picture) and can_open_file with the question as the factory's
    // FFmpeg probe. The media and the probe read config (which outlives the
    // factory).
    static void register_kind(kvn_media_factory& factory, kvn_config& config, std::shared_ptr<kvn_audio_output> output,
                              kvn_ffmpeg_codec_question question, kvn_clip_syncmasters& syncmasters,
                              speaker_picture_loader speaker_picture);

    // The loudspeaker picture shared by every movie media (its texture and
    // size); loaded by the constructor when none is recorded yet or the
    // recorded texture is one of the cache's shared textures.
    static const kvn_skin_texture& loudspeaker_picture();

private:
    // Orders clips by their owner record, which stays put when a clip goes:
    // an entry whose clip has gone keeps its place and can be found.
    struct clip_order {
        bool operator()(const clip_ref& a, const clip_ref& b) const { return a.owner_record() < b.owner_record(); }
    };
    using decoder_ptr = std::shared_ptr<t_decoder>;

    bool open_and_verify(const wxString& name);
    void describe_video(const kvn_ffmpeg_decoder_core& core);
    void describe_audio(const kvn_ffmpeg_decoder_core& core);
    bool set_up_geometry(const kvn_ffmpeg_decoder_core& core);

    void add_decoder(const clip_ref& clip);
    void remove_decoder(const clip_ref& clip);
    void trim_pool(std::size_t count);
    decoder_ptr get_or_create_decoder();
    decoder_ptr create_decoder(std::unique_ptr<kvn_ffmpeg_decoder_core> core);
    std::unique_ptr<kvn_ffmpeg_decoder_core> make_core() const;
    t_decoder* decoder_for(const clip_ref& clip) const;
    static void stop_decoder(const decoder_ptr& decoder);

    std::shared_ptr<kvn_audio_output> audio_output;
    kvn_clip_syncmasters& syncmasters;
    std::vector<decoder_ptr> pool;
    std::map<clip_ref, decoder_ptr, clip_order> decoders;
    bool planar = false;
    // The matrix and range of the video's YCbCr samples.
    kvn_yuv_colours colours;
};
