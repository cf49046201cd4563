// What a movie media answers about itself: a sound file with the
// loudspeaker, the speed range and clamping, the play modes it refuses and
// its shaders for planar and packed movies.
#include <cmath>

#include "foundation/report/kvn_translation.h"
#include "kvn_moviemedia_fixture.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/textures/kvn_texture_pool.h"

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

TEST_F(movie_media_test, SoundFileShowsTheLoudspeaker) {
    kvn_ffmpegmedia* sound = open(media("stereo48k.wav"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->get_media_kind(), kvn_media_kind::movie);

    kvn_ffmpeg_decoder_core core(media("stereo48k.wav"));
    ASSERT_EQ(core.open(), kvn_ffmpeg_code::ok);
    core.decode_next_video();
    EXPECT_EQ(sound->get_frame_count(), static_cast<unsigned>((core.duration_seconds() + 0.5) * 30.0));
    EXPECT_EQ(sound->get_frame_count(), 60u);  // 1.5 s of sound
    EXPECT_EQ(sound->get_frame_duration(), 33.333332f);
    EXPECT_EQ(sound->get_width(), 800);
    EXPECT_FALSE(sound->uses_yuv420_shader());
    float lowest = -1.0f;
    float highest = -1.0f;
    sound->get_speed_range(lowest, highest);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 1.0f);

    // Without a clip the placeholder stays; a clip's picture is the
    // placeholder and the placeholder is the loudspeaker.
    unsigned placeholder = 77;
    sound->get_placeholder_texture(placeholder);
    EXPECT_EQ(placeholder, 77u);
    kvn_clip* clip = clip_on(sound);
    unsigned frame = 0;
    sound->loadFrameIntoTexture(frame, ref(clip), 0);
    EXPECT_EQ(frame, transparent_texture());
    sound->get_placeholder_texture(placeholder);
    const GLuint speaker = static_cast<GLuint>(kvn_ffmpegmedia::loudspeaker_picture().texture);
    ASSERT_NE(speaker, 0u);
    EXPECT_EQ(placeholder, speaker);

    // White loudspeaker on a transparent ground (rows bottom-up).
    const kvn_test::picture pixels = kvn_test::read_texture(speaker);
    ASSERT_EQ(pixels.width, 800);
    ASSERT_EQ(pixels.height, 600);
    EXPECT_EQ(pixels.at(130, 300), (kvn_test::rgba{255, 255, 255, 255}));  // the box
    EXPECT_EQ(pixels.at(520, 300), (kvn_test::rgba{255, 255, 255, 255}));  // the first wave
    EXPECT_EQ(pixels.at(10, 10)[3], 0);
    EXPECT_EQ(pixels.at(450, 300)[3], 0);  // between cone and wave
}

TEST_F(movie_media_test, SpeedIsClampedAndHandedToTheDecoder) {
    kvn_ffmpegmedia* movie = open(media("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    kvn_clip* clip = clip_on(movie);
    for (const auto& [asked, kept] : {std::pair{1.7, 1.0}, {-0.2, 0.0}, {0.5, 0.5}, {1.0, 1.0}}) {
        double speed = asked;
        movie->set_speed(ref(clip), speed);
        EXPECT_EQ(speed, kept) << asked;
    }
    // A clip without decoder: clamped all the same, nothing else.
    double speed = 3.0;
    movie->set_speed(kvn_wptr<kvn_clip>(), speed);
    EXPECT_EQ(speed, 1.0);
}

TEST_F(movie_media_test, RefusesBounceJitterAndRandomPlay) {
    kvn_ffmpegmedia* movie = open(media("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    for (const char* mode : {"bounce", "jitter", "random"})
        EXPECT_FALSE(movie->supports_play_mode(translate(mode))) << mode;
    for (const char* mode : {"loop", "oneshot"}) EXPECT_TRUE(movie->supports_play_mode(translate(mode))) << mode;
}

TEST_F(movie_media_test, ShadersFollowThePictureLayout) {
    struct shader_case {
        std::string file;
        bool planar;
        const char* shader;
        const char* slow_motion;
        const char* pixel_format;
    };
    const shader_case cases[] = {
        {media("movie.mp4"), true, "sys_yuv420bgra", "sys_yuv420bgra_slomo", "YUV420p"},
        {packed_movie().string(), false, "sys_FFMpegBGRA", "sys_FFMpegBGRASlowMotion", "RGB24"},
    };
    for (const shader_case& c : cases) {
        SCOPED_TRACE(c.file);
        kvn_ffmpegmedia* movie = open(c.file);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->uses_yuv420_shader(), c.planar);
        EXPECT_EQ(movie->get_shader_name(), c.shader);
        EXPECT_EQ(movie->get_slow_motion_shader_name(), c.slow_motion);
        EXPECT_EQ(movie->pixel_format_info, c.pixel_format);
        EXPECT_TRUE(movie->needs_conversion_shader());
        EXPECT_TRUE(movie->supports_slow_motion_shader());
    }
}

TEST_F(movie_media_test, MovieGeometryAndDescription) {
    kvn_ffmpegmedia* movie = open(media("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->get_width(), 64);
    EXPECT_EQ(movie->get_height(), 48);
    EXPECT_EQ(movie->get_frame_count(), 50u);  // 2 s at 25 frames a second
    EXPECT_FLOAT_EQ(movie->get_frame_duration(), 40.0f);
    EXPECT_EQ(movie->video_info, "h264");
    EXPECT_EQ(movie->audio_channels, 2);
    EXPECT_EQ(movie->audio_sample_rate, 48000);
    EXPECT_FALSE(movie->audio_info.empty());
    EXPECT_TRUE(movie->has_audio());
    EXPECT_TRUE(movie->get_info_text({}).empty());
}

// The Audio tab offers the fader and the routing only for media that carry
// sound; a picture-only movie shows "No Audio".
TEST_F(movie_media_test, HasAudioOnlyWithASoundStream) {
    const std::pair<std::string, bool> cases[] = {
        {media("movie.mp4"), true}, {media("stereo48k.wav"), true}, {packed_movie().string(), false}};
    for (const auto& [file, sound] : cases) {
        kvn_ffmpegmedia* movie = open(file);
        ASSERT_NE(movie, nullptr) << file;
        EXPECT_EQ(movie->has_audio(), sound) << file;
    }
}

TEST_F(movie_media_test, FilesThatAreNoMovieDoNotOpen) {
    // Neither readable by FFmpeg nor a movie kind's file.
    EXPECT_EQ(open(media("notmedia.txt")), nullptr);
    // Opened directly, the reasons land in the error text.
    kvn_ffmpegmedia direct(**config, kvn_make_null_audio_output(), syncmasters, &speaker_picture);
    EXPECT_FALSE(direct.openVerifyInit(wxString::FromUTF8(media("coveronly.mp4"))));
    EXPECT_TRUE(direct.error_text.StartsWith("FFMPEG Media/openVerifyInit: Cannot open Video "));
    EXPECT_TRUE(direct.error_text.EndsWith("cannot open video")) << direct.error_text;
    EXPECT_EQ(direct.get_preloaded_decoder_count(), 0);
}
