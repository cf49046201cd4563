// A clip's remote commands on a real movie opened through the media cache:
// the info reply (decoded with liblo) without media, with a movie and
// after "clear"; the old "clipinfo"; the preview JPEG; and which media
// names a remote peer may have opened.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "kvn_preview_fixture.h"
#include "media/kvn_moviemedia_fixture.h"
#include "render/kvn_effectmanager.h"
#include "support/kvn_fixed_effect_environment.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

// Messages are sent to this address, and the clip repeats it in its replies, where the tests look
// for it.
constexpr const char* clip_remote_address = "/kvn/track/1/layer/1/clip/";
constexpr std::int64_t clip_remote_clock = 4242;

// Services whose media cache is the test's.
class clip_remote_services : public kvn_test::clip_fake_services {
public:
    // The clip reaches the cache through its services, so a name sent to it opens in the same
    // cache that the test examines.
    kvn_globalmediacache* media_cache() override { return cache; }
    kvn_globalmediacache* cache = nullptr;
};

// Each test talks to one clip through send(). Info replies are caught by replier and preview
// pictures by sender, so a test can tell which way an answer went.
class ClipRemoteCommands : public movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        // A skip or a fatal failure in the base ends only the base's SetUp, so the rest stops here
        // instead of using a cache that may not have been made.
        if (IsSkipped() || HasFatalFailure()) return;
        remote_services.cache = cache.get();
        clip = new kvn_clip(remote_services);
        clips.push_back(clip);
    }

    // Sends the string arguments (after the id, when there is one) to the
    // clip; answers whether it handled them.
    bool send(std::initializer_list<std::string> arguments, const std::string& id = "") {
        // With an id, the message carries it as its first argument and receive_osc gets it
        // separately as well. For example, send({"clear"}, "req-9") builds the arguments "req-9",
        // "clear".
        const kvn_test::lo_received_message message(
            clip_remote_address,
            [&](lo_message m) {
                if (!id.empty()) lo_message_add_string(m, id.c_str());
                for (const std::string& argument : arguments) lo_message_add_string(m, argument.c_str());
            },
            &replier, &sender);
        return clip->receive_osc(message, id);
    }
    // At least one reply must have been caught, since back() on an empty list is undefined.
    kvn_test::decoded_reply last_reply() const { return kvn_test::decode_reply(replier.sent.back()); }
    // Only whole texts count, so a longer line that merely contains the text is not included.
    int times_logged(const std::string& text) const {
        const std::vector<std::string> texts = logged();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    clip_remote_services remote_services;
    kvn_test::lo_replier replier{clip_remote_clock};
    kvn_preview_test::catching_sender sender;
    kvn_clip* clip = nullptr;
};

// Frame count, width, height, frame duration; cache state and path.
void expect_clip_info(const kvn_test::decoded_reply& reply, const std::vector<std::int32_t>& numbers,
                      const std::string& cache_state, const std::string& path) {
    EXPECT_EQ(reply.path, "/kvn/reply");
    // The types are the address, a 64-bit integer, the four numbers and then the two texts. A
    // request with an id gets one more string in front.
    EXPECT_EQ(reply.types, "shiiiiss");
    EXPECT_EQ(reply.int32s, numbers);
    EXPECT_EQ(reply.strings, (std::vector<std::string>{clip_remote_address, cache_state, path}));
}

TEST_F(ClipRemoteCommands, InfoWithoutMediaWithAMovieAndAfterClear) {
    ASSERT_TRUE(send({"info"}));
    // Without media the numbers are zero, and both the state and the path read "empty".
    expect_clip_info(last_reply(), {0, 0, 0, 0}, "empty", "empty");

    const std::string movie = media("movie.mp4");
    // A string that is no command is taken as a media name. The clip opens it and answers with the
    // same info reply.
    ASSERT_TRUE(send({movie}));
    ASSERT_NE(clip->get_media(), nullptr);
    const kvn_cached_media& opened = *clip->get_media();
    ASSERT_GT(opened.get_frame_count(), 0u);
    // How far the cache has got depends on the decoder's speed, so the expected state is asked of
    // the media instead of being fixed.
    expect_clip_info(last_reply(), {static_cast<std::int32_t>(opened.get_frame_count()), 64, 48, 40},
                     opened.is_cache_complete() ? "cachecomplete" : "notcachecomplete", movie);

    ASSERT_TRUE(send({"clear"}, "req-9"));
    EXPECT_EQ(clip->get_media(), nullptr);
    const kvn_test::decoded_reply cleared = last_reply();
    EXPECT_EQ(cleared.types, "sshiiiiss");
    EXPECT_EQ(cleared.strings, (std::vector<std::string>{"req-9", clip_remote_address, "empty", "empty"}));
    EXPECT_EQ(cleared.int32s, (std::vector<std::int32_t>{0, 0, 0, 0}));
    // Each of the three messages got exactly one reply.
    EXPECT_EQ(replier.sent.size(), 3u);
}

TEST_F(ClipRemoteCommands, ClipinfoStillAnswersAndNotesItIsDeprecated) {
    ASSERT_TRUE(send({media("movie.mp4")}));
    // Opening the movie has already sent a reply, which must not count as the answer to
    // "clipinfo".
    replier.sent.clear();
    ASSERT_TRUE(send({"clipinfo"}));
    ASSERT_EQ(replier.sent.size(), 1u);
    // Index 1 is the width, after the frame count.
    EXPECT_EQ(last_reply().int32s.at(1), 64);
    EXPECT_EQ(times_logged("IO017: OSC query command clipinfo is deprecated please use info"), 1);
    EXPECT_NE(clip->get_media(), nullptr) << "the command is no media name";
}

TEST_F(ClipRemoteCommands, PreviewSendsA128JpegOfTheMovie) {
    // The recorded GL state and the linked programs outlive a test and would describe an earlier
    // GL context, so both start empty before the effect manager is built.
    gl_shadow() = kvn_gl_shadow{};
    shader_program_cache().clear();
    glEnableClientState(GL_VERTEX_ARRAY);
    kvn_test::fixed_effect_environment render_size;
    kvn_toolkit_dialogs dialogs;
    // The renderer is declared after the size and the dialogs it is given, so it is destroyed
    // before them.
    kvn_effectmanager renderer(KVN_TEST_EFFECTS_FOLDER, render_size, dialogs, remote_services.config());
    remote_services.renderer = &renderer;
    kvn_shell::reset_frame_counter();

    ASSERT_TRUE(send({media("movie.mp4")}));
    kvn_cached_media* movie = clip->get_media();
    ASSERT_NE(movie, nullptr);
    clip->seek(0.0);
    // Each round asks for the frame again and then looks whether the decoder has delivered it.
    ASSERT_TRUE(wait_until([&] {
        unsigned texture = 0;
        movie->loadFrameIntoTexture(texture, ref(clip), 0);
        return movie->is_frame_ready(ref(clip));
    }));
    // As the program does, a frame at a time until the clip shows the movie.
    ASSERT_TRUE(wait_until([&] {
        // Each round counts as a new frame of the program, so the clip renders again instead of
        // the loop waiting on one frame.
        kvn_shell::advance_frame_counter();
        clip->render_effects();
        return clip->get_output_texture() != transparent_texture();
    }));
    replier.sent.clear();
    ASSERT_TRUE(send({"preview"}, "p1"));
    // The picture goes out through the sender, so the replier stays empty.
    EXPECT_TRUE(replier.sent.empty()) << "no info reply";
    ASSERT_EQ(sender.sent.size(), 1u);
    const kvn_test::decoded_reply reply = kvn_test::decode_reply(sender.sent[0]);
    // The id, the address, a 64-bit integer and then the JPEG as a blob.
    EXPECT_EQ(reply.types, "sshb");
    const kvn_preview_test::decoded_jpeg image = kvn_preview_test::decode_jpeg(reply.blobs.at(0));
    // The preview is square whatever the shape of the media: this movie is 64 by 48.
    EXPECT_EQ(image.width, 128u);
    EXPECT_EQ(image.height, 128u);
    const auto& c = image.colours;
    // The check fails only if all four sampled colours are equal.
    EXPECT_FALSE(c[0] == c[1] && c[1] == c[2] && c[2] == c[3]) << "the movie's test picture, not a plain one";
    EXPECT_EQ(clip->get_media(), movie);
    // The clip gives up its media while the renderer still exists. The services then drop their
    // pointer to the renderer, which is local to this test.
    clip->set_media(nullptr, true);
    remote_services.renderer = nullptr;
}

TEST_F(ClipRemoteCommands, RemoteMediaNamesOpenOnlyKnownRegularFilesAndLiveSources) {
    namespace fs = std::filesystem;
    const fs::path home = std::getenv("HOME");
    const fs::path fifo = home / "clip_remote.fifo";
    // Opening a pipe for reading normally blocks until something writes to it, so such a name must
    // be refused before anything opens it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The folder carries a movie's extension, so the name alone cannot decide.
    const fs::path folder = home / "clip_remote_folder.mp4";
    fs::create_directories(folder);
    const std::string missing = (home / "gone" / "missing.mp4").string();
    (*config)->set_bool("/media/general/", "check_and_ask_for_alternative_path", true);
    int folder_questions = 0;
    // The chooser counts how often it is asked and declines. The setting above allows the
    // question, so a count of zero shows that the remote path itself avoids it.
    folder_chooser.answer = [&](const wxString&, const wxString&) -> std::optional<wxString> {
        ++folder_questions;
        return std::nullopt;
    };
    // The prefix marks the name as a live source, so it is not looked for as a file and not
    // refused as a missing one.
    register_live_source_prefix("NDI_");
    const std::string text = media("notmedia.txt");
    // Whether a text file counts as media is the cache's decision, so the expected result for that
    // case is worked out from its answer.
    const bool text_kind_known =
        cache->get_media_kind_for_file(wxFileName(wxString::FromUTF8(text))) != kvn_media_kind::not_a_media;

    // opens: 1 a media, 0 none, -1 whatever the cache makes of it.
    struct name_case {
        std::string name;
        bool refused;
        int opens;
    };
    const name_case cases[] = {
        {media("movie.mp4"), false, 1},
        {fifo.string(), true, 0},
        {folder.string(), true, 0},
        {missing, true, 0},
        {text, !text_kind_known, text_kind_known ? -1 : 0},
        // A live source the cache does not hold yet: asked for, not opened.
        {"NDI_Stage_Cam", false, 0},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the movie open. A name that opens nothing must therefore empty the
        // clip, not leave the old movie showing.
        ASSERT_TRUE(send({media("movie.mp4")}));
        ASSERT_NE(clip->get_media(), nullptr);
        replier.sent.clear();
        // The name is part of the logged text, so each case counts only its own refusals.
        const std::string refusal = "IO026: Refused to open media by remote request: " + c.name;
        ASSERT_TRUE(send({c.name}));
        EXPECT_EQ(times_logged(refusal), c.refused ? 1 : 0);
        ASSERT_EQ(replier.sent.size(), 1u) << "the clip answers with its info either way";
        if (c.opens >= 0) {
            EXPECT_EQ(clip->get_media() != nullptr, c.opens == 1);
            // The last string of the reply is the path, or "empty" when the clip has no media.
            EXPECT_EQ(last_reply().strings.back(), c.opens == 1 ? c.name : "empty");
        }
        // A refusal is logged once per name.
        ASSERT_TRUE(send({c.name}));
        EXPECT_EQ(times_logged(refusal), c.refused ? 1 : 0);
    }
    EXPECT_EQ(folder_questions, 0) << "a remote name never asks the operator for a folder";
    fs::remove(fifo);

    // Without media, "preview" is a name like any other.
    ASSERT_TRUE(send({"clear"}));
    replier.sent.clear();
    ASSERT_TRUE(send({"preview"}));
    // The same word was a command while the clip had a movie. Here it goes through the check for
    // media names and is refused, and no picture is sent.
    EXPECT_EQ(times_logged("IO026: Refused to open media by remote request: preview"), 1);
    EXPECT_TRUE(sender.sent.empty());
    ASSERT_EQ(replier.sent.size(), 1u);
    EXPECT_EQ(last_reply().strings.back(), "empty");
}

}  // namespace
