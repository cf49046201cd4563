// Movie media tests: the global media cache with the movie kind and the
// picture kind for the skin pictures (fake cache threads), run from the
// program folder so the loudspeaker picture is found, with media made by
// the ffmpeg command at test time and clips of the program as the users.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_fixture.h"
#include "media/cache/kvn_cached_pic.h"
#include "media/ffmpeg/kvn_ffmpeg_codec_question.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/kvn_clip_syncmasters.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "media/kvn_media_cache_fixture.h"
#include "media/textures/kvn_texture_pool.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace kvn_moviemedia_test {

namespace fs = std::filesystem;

// Movies beside the decoding core's ones: a packed (RGB) movie.
inline void make_packed_movie(const fs::path& folder) {
    kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=32x24:rate=25:duration=1", "-c:v", "rawvideo", "-pix_fmt", "rgb24",
                                  (folder / "packed_rgb24.nut").string()});
}

inline fs::path packed_movie() {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_moviemedia_media_v2", "packed_rgb24.nut", make_packed_movie);
    return folder / "packed_rgb24.nut";
}

// Polls until done answers true or about three seconds have passed.
inline bool wait_until(const std::function<bool()>& done) {
    for (int poll = 0; poll < 300; ++poll) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The composition's way from a clip reference to the clip's sync interface.
class clip_syncmasters : public kvn_clip_syncmasters {
public:
    kvn_syncmaster* syncmaster_of(const kvn_wptr<kvn_clip>& clip) override { return clip.target(); }
};

class movie_media_test : public kvn_media_cache_test::media_cache_test {
protected:
    void SetUp() override {
        media_cache_test::SetUp();
        if (IsSkipped()) return;
        program_folder = std::make_unique<kvn_test::scoped_cwd>(KVN_TEST_PROGRAM_FOLDER);
        forget_skin_textures();  // kept from an earlier test's texture pool
        factory = {};
        kvn_ffmpegmedia::register_kind(
            factory, **config, kvn_make_null_audio_output(), [this](const wxString& name) { return ask_codec(name); },
            syncmasters, &speaker_picture);
        // Skin pictures (the loudspeaker) open as pictures.
        kvn_cached_pic::register_kind(factory, **config);
        decoders_at_start = t_decoder::live_count();
        make_cache();
    }

    void TearDown() override {
        drop_clips();
        media_cache_test::TearDown();
        program_folder.reset();
    }

    kvn_ffmpegmedia* open(const std::string& file) {
        return dynamic_cast<kvn_ffmpegmedia*>(cache->open_media(wxString::FromUTF8(file), false, false));
    }

    // A clip of the program (owned by the registry) showing the media.
    kvn_clip* clip_on(kvn_cached_media* media) {
        auto* clip = new kvn_clip(clip_services);
        clip->set_media(media, true);
        clips.push_back(clip);
        return clip;
    }

    // The clips leave their media and go (the registry lets go of its
    // widgets without deleting them).
    void drop_clips() {
        for (kvn_clip* clip : clips) {
            clip->set_media(nullptr, false);
            delete clip;
        }
        clips.clear();
    }

    static kvn_wptr<kvn_clip> ref(kvn_clip* clip) { return kvn_wptr<kvn_clip>(clip); }

    // The loudspeaker picture as the program loads it. A request waits only
    // briefly for the picture's decoding, which a loaded machine may not
    // finish in time: the fixture asks again (up to 10 s) until the picture
    // is there, as a later request of the program would.
    static kvn_skin_texture speaker_picture() {
        kvn_skin_texture picture;
        for (int request = 0; request < 50; ++request) {
            picture = kvn_skin_load_texture("media", "audio", "800px-Volume_up_font_awesome");
            if (picture.width != 1) break;
        }
        return picture;
    }

    // Stopped decoders end with their threads.
    bool decoders_back_to(int extra) const {
        return wait_until([&] { return t_decoder::live_count() == decoders_at_start + extra; });
    }

    std::unique_ptr<kvn_test::scoped_cwd> program_folder;
    clip_syncmasters syncmasters;
    kvn_test::clip_fake_services clip_services;
    // The codec question the movie kind asks (empty: the external codec).
    kvn_ffmpeg_codec_question codec_question;
    kvn_ffmpeg_codec_choice ask_codec(const wxString& name) {
        return codec_question ? codec_question(name) : kvn_ffmpeg_codec_choice{};
    }
    std::vector<kvn_clip*> clips;
    int decoders_at_start = 0;
};

}  // namespace kvn_moviemedia_test
