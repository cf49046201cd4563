// A real clip on a movie opened through the media cache, rendered through
// the effect manager: the frame read back matches the ffmpeg
// command's decode; a sound file's clip previews the loudspeaker.

#include <cstdlib>
#include <string>

#include "clips/kvn_effect_renderer.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/kvn_moviemedia_fixture.h"
#include "render/kvn_effectmanager.h"
#include "support/kvn_fixed_effect_environment.h"

namespace {

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

class clip_movie_render_test : public movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Each test has a GL context of its own: the state layer and the
        // linked programs start over.
        gl_shadow() = kvn_gl_shadow{};
        shader_program_cache().clear();
        glEnableClientState(GL_VERTEX_ARRAY);
        renderer =
            std::make_unique<kvn_effectmanager>(KVN_TEST_EFFECTS_FOLDER, render_size, dialogs, clip_services.config());
        clip_services.renderer = renderer.get();
        kvn_shell::reset_frame_counter();
    }
    void TearDown() override {
        clip_services.renderer = nullptr;
        renderer.reset();
        movie_media_test::TearDown();
    }

    // A clip at the movie's start (the engine clock stands still), once its
    // decoder has the frame.
    kvn_clip* clip_at_start(kvn_cached_media* movie) {
        kvn_clip* clip = clip_on(movie);
        clip->seek(0.0);
        EXPECT_TRUE(wait_until([&] {
            unsigned texture = 0;
            movie->loadFrameIntoTexture(texture, ref(clip), 0);
            return movie->is_frame_ready(ref(clip));
        }));
        return clip;
    }

    kvn_test::fixed_effect_environment render_size;
    kvn_toolkit_dialogs dialogs;
    std::unique_ptr<kvn_effectmanager> renderer;
};

// The movie's first frame as ffmpeg decodes it, bottom row first as the
// program keeps its textures.
std::vector<unsigned char> first_frame_rgba(const std::string& movie) {
    const std::string out =
        kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", movie, "-frames:v", "1", "-vf",
                                      "vflip", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"},
                                     true);
    return {out.begin(), out.end()};
}

TEST_F(clip_movie_render_test, MovieFrameComesOutOfTheClipAsDecoded) {
    kvn_cached_media* movie = cache->open_media(wxString::FromUTF8(media("movie.mp4")), false, false);
    ASSERT_NE(movie, nullptr);
    kvn_clip* clip = clip_at_start(movie);

    // As the program does, a frame at a time until the decoder has the
    // clip's frame (until then the pass shows nothing).
    EXPECT_TRUE(wait_until([&] {
        kvn_shell::advance_frame_counter();
        clip->render_effects();
        return clip->get_output_texture() != transparent_texture();
    }));
    const GLuint out = clip->get_output_texture();
    ASSERT_NE(out, 0u);
    ASSERT_NE(out, blacktex());
    const kvn_test::picture got = kvn_test::read_texture(out);
    ASSERT_EQ(got.width, 64);
    ASSERT_EQ(got.height, 48);
    const std::vector<unsigned char> expected = first_frame_rgba(media("movie.mp4"));
    ASSERT_EQ(expected.size(), got.bytes.size());
    double difference = 0.0;
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) difference += std::abs(int{got.bytes[i + c]} - int{expected[i + c]});
        EXPECT_EQ(got.bytes[i + 3], 255) << "pixel " << i / 4;
    }
    EXPECT_LT(difference / (64.0 * 48.0 * 3.0), 6.0) << "mean difference per channel";
    EXPECT_EQ(clip->get_display_texture(), out);
}

TEST_F(clip_movie_render_test, SoundFileClipPreviewsTheLoudspeaker) {
    kvn_cached_media* sound = cache->open_media(wxString::FromUTF8(media("stereo48k.wav")), false, false);
    ASSERT_NE(sound, nullptr);
    kvn_clip* clip = clip_at_start(sound);
    kvn_shell::advance_frame_counter();
    clip->update_preview({40, 30}, false);
    const GLuint speaker = static_cast<GLuint>(kvn_ffmpegmedia::loudspeaker_picture().texture);
    EXPECT_EQ(clip->get_display_texture(), speaker);
    ASSERT_TRUE(clip->has_preview_texture());
    const kvn_test::picture preview = kvn_test::read_texture(clip->get_preview_texture());
    ASSERT_EQ(preview.width, 40);
    int white = 0;
    int clear = 0;
    for (std::size_t i = 0; i < preview.bytes.size(); i += 4) {
        if (preview.bytes[i] > 200 && preview.bytes[i + 1] > 200 && preview.bytes[i + 3] > 200) ++white;
        if (preview.bytes[i + 3] == 0) ++clear;
    }
    EXPECT_GT(white, 40) << "the loudspeaker's white shapes";
    EXPECT_GT(clear, 200) << "its transparent ground";
}

}  // namespace
