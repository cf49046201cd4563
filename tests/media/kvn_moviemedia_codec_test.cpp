// Which codec a movie file opens with: the stored choice, the preference
// for external decoding and the question to the user, as a table; the
// factory refuses files that go to the internal codec.
#include <thread>

#include "foundation/config/kvn_settings_paths.h"
#include "kvn_moviemedia_fixture.h"
#include "media/ffmpeg/kvn_ffmpeg_codec_question.h"

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

namespace {

struct movie_codec_case {
    const char* name;
    const char* file;
    const char* stored;  // before; "unknown": never chosen
    bool prefer_external;
    bool gui_thread;
    // First whether the internal codec is chosen, then whether to remember it: {true, false}
    // refuses the file this once and leaves the stored text at "unknown". Rows that expect no
    // question but carry {true, true} would show a wrongly asked one in the count.
    kvn_ffmpeg_codec_choice answer;  // the user's, when asked
    bool opens;
    bool asked;
    const char* stored_after;
};

// Reads through the media class's own lookup, so the table compares what the program would see for
// the file; the key it also returns is not needed.
std::string stored_codec(kvn_config& config, const std::string& file) {
    wxString preference;
    wxString key;
    kvn_cached_media::get_codec_preference(config, wxFileName(wxString::FromUTF8(file)), preference, key);
    return preference.utf8_string();
}

// Writes straight into the section named by the file's long path, which has to be the one
// get_codec_preference reads, or the stored rows would have no effect.
void store_codec(kvn_config& config, const std::string& file, const char* choice) {
    config.set_string(
        kvn_settings::media_file_settings_section(wxFileName(wxString::FromUTF8(file)).GetLongPath().utf8_string()),
        kvn_settings::media_file_codec.key, choice);
}

}  // namespace

TEST_F(movie_media_test, CodecChoicePaths) {
    const std::string movie = media("movie.mp4");
    const movie_codec_case cases[] = {
        {"preferred external, first time", "movie.mp4", "unknown", true, true, {}, true, false, "external"},
        {"asked, internal remembered", "movie.mp4", "unknown", false, true, {true, true}, false, true, "internal"},
        {"asked, internal once", "movie.mp4", "unknown", false, true, {true, false}, false, true, "unknown"},
        {"asked, external remembered", "movie.mp4", "unknown", false, true, {false, true}, true, true, "external"},
        {"asked, external once", "movie.mp4", "unknown", false, true, {false, false}, true, true, "unknown"},
        {"sound only is never asked", "stereo48k.wav", "unknown", false, true, {true, true}, true, false, "external"},
        {"off the GUI thread", "movie.mp4", "unknown", false, false, {true, true}, true, false, "unknown"},
        {"stored internal", "movie.mp4", "internal", true, true, {}, false, false, "internal"},
        {"stored external", "movie.mp4", "external", false, true, {true, true}, true, false, "external"},
        {"other stored text", "movie.mp4", "hardware", false, true, {true, true}, true, false, "hardware"},
        {"no media", "notmedia.txt", "unknown", true, true, {}, false, false, "unknown"},
    };
    for (const movie_codec_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = media(c.file);
        // Rows share one config and mostly the same movie, so each sets both the stored choice and
        // the preference. Without this the "external" left by the first row would keep the second
        // from asking.
        store_codec(**config, file, c.stored);
        (*config)->set_bool("/media/ffmpeg/", "prefer_external", c.prefer_external);
        int asked = 0;
        wxString asked_name;
        // Replaced in every row because it captures that row's counter, name and answer by
        // reference.
        codec_question = [&](const wxString& name) {
            ++asked;
            asked_name = name;
            return c.answer;
        };
        bool opens = false;
        const wxFileName name(wxString::FromUTF8(file));
        if (c.gui_thread) {
            kvn_shell::forget_gui_thread();
            opens = kvn_ffmpegmedia::can_open_file(**config, name, codec_question);
        } else {
            // Records this thread as the GUI thread, so the call from the second thread is off it.
            // That row expects the file to open unasked with nothing stored. The join comes before
            // the checks, so opens and asked are final when they are read.
            kvn_shell::record_gui_thread();
            std::thread([&] { opens = kvn_ffmpegmedia::can_open_file(**config, name, codec_question); }).join();
            // Otherwise the recorded thread would carry over into whatever runs next.
            kvn_shell::forget_gui_thread();
        }
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked_name, name.GetFullPath());
        }
        // Tells a remembered answer from a single one, and also shows that text such as "hardware"
        // is left as it was.
        EXPECT_EQ(stored_codec(**config, file), c.stored_after);
    }
}

TEST_F(movie_media_test, FactoryRefusesFilesForTheInternalCodec) {
    const std::string movie = media("movie.mp4");
    store_codec(**config, movie, "internal");
    // With "internal" stored, both the kind lookup and the actual open must turn the file away.
    EXPECT_EQ(factory.kind_for_file(wxFileName(wxString::FromUTF8(movie))), kvn_media_kind::not_a_media);
    EXPECT_EQ(cache->open_media(wxString::FromUTF8(movie), false, false), nullptr);

    // Chosen in the dialog without remembering: refused now, asked again.
    store_codec(**config, movie, "unknown");
    (*config)->set_bool("/media/ffmpeg/", "prefer_external", false);
    int asked = 0;
    codec_question = [&](const wxString&) {
        ++asked;
        return kvn_ffmpeg_codec_choice{true, false};
    };
    EXPECT_EQ(cache->open_media(wxString::FromUTF8(movie), false, false), nullptr);
    // A lower bound, since one open may put the question more than once.
    EXPECT_GE(asked, 1);

    // Preferring the external codec opens it as a movie without asking.
    asked = 0;
    (*config)->set_bool("/media/ffmpeg/", "prefer_external", true);
    // The answer above was not remembered, so the stored text is still "unknown" and the
    // preference decides. As in the table's first row, opening this way also stores "external".
    kvn_cached_media* opened = cache->open_media(wxString::FromUTF8(movie), false, false);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->get_media_kind(), kvn_media_kind::movie);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(stored_codec(**config, movie), "external");
}
