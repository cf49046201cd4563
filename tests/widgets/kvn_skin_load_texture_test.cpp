// Further skin pictures through a fake media cache: the paths asked for,
// one open per path, refused name parts and the bounded wait for decoding.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gldraw/kvn_media_frames.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace {

namespace fs = std::filesystem;

// A picture that reports width 1 for its first pending_looks looks at its
// width, then its size; frame 0 lives in texture texture_name.
class fake_skin_media : public kvn_media_frames {
public:
    // Takes the number of looks to answer with the placeholder width and the texture name to hand
    // out later.
    fake_skin_media(int pending_looks, int texture_name) : pending_(pending_looks), texture_(texture_name) {}
    // Each call uses up one look, which is why the counter is mutable: with pending_looks = 2 the
    // answers are 1, 1, 96.
    int frame_width() const override { return pending_-- > 0 ? 1 : 96; }
    int frame_height() const override { return 48; }
    // The first argument works both ways: the frame number 0 comes in and the texture name goes
    // out in its place.
    void loadFrameIntoTexture(unsigned& frame, kvn_wptr<kvn_clip> clip, int offset) override {
        EXPECT_EQ(frame, 0u);
        EXPECT_FALSE(clip);
        EXPECT_EQ(offset, 0);
        frame = static_cast<unsigned>(texture_);
    }

private:
    mutable int pending_;
    int texture_;
};

class fake_media_cache : public kvn_media_opener {
public:
    kvn_media_frames* open_media(const wxString& file_name, bool flag_a, bool flag_b) override {
        EXPECT_TRUE(flag_a);
        EXPECT_FALSE(flag_b);
        const std::string name = file_name.utf8_string();
        // Noted before the outcome is known, so opened counts failed attempts too. Repeated names
        // get the same object back, so only this list shows whether the loader asked again.
        opened.push_back(name);
        auto& media = media_by_name[name];
        // The name was appended just above, so the first picture gets texture 101, which is why
        // the tests expect more than 100. While pictures_open is false the slot stays null, and a
        // later request can still fill it.
        if (!media && pictures_open) media = std::make_unique<fake_skin_media>(pending_looks, 100 + int(opened.size()));
        // The map keeps ownership; the caller only borrows the picture.
        return media.get();
    }
    std::vector<std::string> opened;
    std::map<std::string, std::unique_ptr<fake_skin_media>> media_by_name;
    bool pictures_open = true;
    int pending_looks = 0;
};

class skin_load_texture_test : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        opener_installed.emplace(cache);
    }
    // Withdraws the opener while the cache it refers to still exists.
    void TearDown() override { opener_installed.reset(); }

    std::string full(const std::string& relative) const { return (folder / relative).string(); }

    kvn_test::temp_home home;
    // Resolves symbolic links, so that the paths built by full() match those formed from the
    // working directory.
    fs::path folder = fs::canonical(home.root()) / "program";
    // Members are initialised in the order of declaration, before SetUp runs, so the comma
    // expression creates the folder before the working directory moves into it.
    kvn_test::scoped_cwd cwd{(fs::create_directories(folder), folder)};
    fake_media_cache cache;
    std::optional<kvn_scoped_install<kvn_media_opener>> opener_installed;
};

TEST_F(skin_load_texture_test, parts_make_the_path_and_each_path_is_opened_once) {
    struct path_case {
        // A null part is left out of the path, even in the middle: the second case becomes
        // skin/keystone/grid.png. The third fills all eight places.
        std::vector<const char*> parts;
        std::string relative;
    };
    const path_case cases[] = {
        {{"media", "ndi", "ndi_256x256_delayed"}, "skin/media/ndi/ndi_256x256_delayed.png"},
        {{"keystone", nullptr, "grid"}, "skin/keystone/grid.png"},
        {{"a", "b", "c", "d", "e", "f", "g", "h"}, "skin/a/b/c/d/e/f/g/h.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        std::vector<const char*> p = c.parts;
        // Pads to the eight arguments of the call below with null pointers.
        p.resize(8, nullptr);
        const auto load = [&p] { return kvn_skin_load_texture(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]); };
        cache.opened.clear();
        const kvn_skin_texture first = load();
        const kvn_skin_texture second = load();
        // Two loads but a single entry: the second was answered without asking the opener.
        ASSERT_EQ(cache.opened, std::vector<std::string>{full(c.relative)});
        ASSERT_NE(first.media, nullptr);
        EXPECT_EQ(second.media, first.media);
        EXPECT_EQ(second.texture, first.texture);
        EXPECT_GT(first.texture, 100);
        EXPECT_EQ(first.width, 96.0);
        EXPECT_EQ(first.height, 48.0);
        EXPECT_EQ(first.scale_x, 1.0);
        EXPECT_EQ(first.scale_y, 1.0);
    }
}

TEST_F(skin_load_texture_test, refused_parts_and_unopened_pictures_give_zeros) {
    kvn_test::log_recorder log;
    // Refused are an empty part, either kind of slash and two dots in a row, which "x..y" shows to
    // count anywhere in the name.
    for (const char* part : {"", "a/b", "a\\b", "..", "x..y"}) {
        SCOPED_TRACE(part);
        // Starts the count afresh, so each refusal must log exactly one error of its own.
        log.clear();
        const kvn_skin_texture record = kvn_skin_load_texture("media", part);
        EXPECT_EQ(record.media, nullptr);
        EXPECT_EQ(record.texture, 0);
        EXPECT_EQ(record.width, 0.0);
        EXPECT_EQ(log.texts(wxLOG_Error).size(), 1u);
    }
    // The parts are checked before anything is opened.
    EXPECT_TRUE(cache.opened.empty());

    // A picture that cannot be opened is tried again on the next request.
    cache.pictures_open = false;
    EXPECT_EQ(kvn_skin_load_texture("unopenable").media, nullptr);
    cache.pictures_open = true;
    EXPECT_NE(kvn_skin_load_texture("unopenable").media, nullptr);
    // One failed and one successful attempt: a failure is not remembered.
    EXPECT_EQ(cache.opened.size(), 2u);
}

TEST_F(skin_load_texture_test, a_picture_still_decoding_is_waited_for_briefly_and_not_kept) {
    // Decoded within the wait: kept like any other.
    cache.pending_looks = 5;
    // Five looks answer 1 before 96 appears, so the loader has to look at the width repeatedly
    // before it gives up.
    EXPECT_EQ(kvn_skin_load_texture("soon").width, 96.0);
    kvn_skin_load_texture("soon");
    EXPECT_EQ(cache.opened.size(), 1u);

    // Never decoded: the placeholder after a short wait, opened again next time.
    cache.pending_looks = 1 << 30;
    const auto start = std::chrono::steady_clock::now();
    const kvn_skin_texture record = kvn_skin_load_texture("never");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(5));  // not the 100 s of a stalled GUI thread
    EXPECT_EQ(record.width, 1.0);
    EXPECT_NE(record.media, nullptr);
    EXPECT_GT(record.texture, 100);
    kvn_skin_load_texture("never");
    // One open for "soon" and two for "never", whose placeholder was not kept.
    EXPECT_EQ(cache.opened.size(), 3u);
}

}  // namespace
