// Ring textures keeping recent frames by key: what consumers get before
// the first commit, trimming and lookup by key and distance, dropped
// frames that leave the keys alone, re-initialisation and destruction.
#include <set>

#include "media/kvn_ringtex_fixture.h"

namespace {

using namespace kvn_ringtex_test;

using RingTexture = ringtex_test;

constexpr int ring_width = 8;
constexpr int ring_height = 4;
// The frames are 32 pixels, so a four-byte frame is 128 bytes. The cast comes first so that the
// product is worked out in size_t, the type solid_frame gets its count in.
constexpr std::size_t ring_pixels = static_cast<std::size_t>(ring_width) * ring_height;

// Commits the frame of key (its own colour) and lets the GUI thread flip.
void commit_and_show(kvn_ringstreamtexture& ring, int key, int distance) {
    // The temporary frame lives until the end of this statement, so its pointer is good for the
    // upload call alone. A failed ASSERT_TRUE leaves this helper and not the calling test, which
    // then goes on with its next line.
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(key)).data(), 0, key, false)) << "key " << key;
    // This call takes the committed frame over and gives the producer a write buffer again;
    // without it the next upload fails. The distance also sizes the ring: 2 makes room for three.
    ring.get_texture(key, distance);
}

// An ordered set lets the tests compare the keys with a literal list, whatever order the table
// has.
std::set<int> keys_of(const kvn_ringstreamtexture::texture_table& table) {
    std::set<int> keys;
    for (const auto& [key, texture] : table) keys.insert(key);
    return keys;
}

// A first request at distance 0 gives a ring of one, and its placeholder is black. Larger rings
// answer with the transparent texture until a frame arrives.
TEST_P(RingTexture, BeforeTheFirstCommitARingOfOneGivesBlackALargerRingTransparent) {
    kvn_ringstreamtexture single;
    single.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    EXPECT_EQ(single.get_texture(0, 0), blacktex());
    EXPECT_EQ(single.get_ring_size(), 1u);

    kvn_ringstreamtexture ring;
    ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    // The sign of the distance does not count for the size: -2 gives 2 + 1 = 3 frames, and the
    // later request at distance 0 leaves that as it is.
    EXPECT_EQ(ring.get_texture(0, -2), transparent_texture());
    EXPECT_EQ(ring.get_ring_size(), 3u);
    EXPECT_EQ(ring.get_texture(0, 0), transparent_texture()) << "the ring does not shrink";
    EXPECT_EQ(ring.get_ring_size(), 3u);
    EXPECT_TRUE(ring.copy_table().empty());
}

TEST_P(RingTexture, ARingOfOneDeliversTheNewestFrameWhateverTheKey) {
    kvn_ringstreamtexture ring;
    ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    for (int key : {5, 6, 7}) {
        ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(key)).data(), 0, key, false));
        // Key 100 is not committed anywhere in this test and lies past the keys 5, 6 and 7, so
        // each pass must get the frame it has just uploaded.
        const GLuint texture = ring.get_texture(100, 0);
        EXPECT_TRUE(texture_is(texture, ring_width, ring_height, key_colour(key))) << "key " << key;
        EXPECT_EQ(ring.copy_table().at(key), texture);
    }
    EXPECT_LE(ring.copy_table().size(), 2u) << "ring size + 1 at most";
}

TEST_P(RingTexture, ARingOfOneGivesItsKeysFrameAndHoldsBackAFrameUploadedAhead) {
    kvn_ringstreamtexture ring;
    ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    const auto shows = [&](GLuint texture, int key) {
        return texture_is(texture, ring_width, ring_height, key_colour(key));
    };
    // The first frame shows whatever its key, rather than black.
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(3)).data(), 0, 3, false));
    EXPECT_TRUE(shows(ring.get_texture(0, 0), 3));
    // The next frame put up ahead of its time waits for its key.
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(4)).data(), 0, 4, false));
    // A ring of one still has two frames in its table here, 3 and 4, which is what lets a consumer
    // go on with key 3 while 4 waits.
    EXPECT_TRUE(shows(ring.get_texture(3, 0), 3)) << "the frame of key 3, not the newest";
    EXPECT_TRUE(shows(ring.get_texture(4, 0), 4));
    EXPECT_TRUE(shows(ring.get_texture(3, 0), 3)) << "still held";
    EXPECT_TRUE(shows(ring.get_texture(7, 0), 4)) << "the newest frame's time span may hold a later key";
    // A jump back: a frame already shown stays until the new key's frame
    // comes (4, the farther from 1, made room for it).
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(1)).data(), 0, 1, false));
    // The last request showed frame 4, which has been trimmed: from the new key 1 it is 3 away and
    // frame 3 only 2. Key 0 has no frame, and the new frame 1 is held back for its own key.
    EXPECT_TRUE(shows(ring.get_texture(0, 0), 3));
    EXPECT_TRUE(shows(ring.get_texture(1, 0), 1));
    // The table held two frames for most of this test, but the ring size counts one less than
    // that.
    EXPECT_EQ(ring.get_ring_size(), 1u);
}

TEST_P(RingTexture, TrimmingKeepsTheFramesNearestTheNewestAndLooksThemUpByKey) {
    kvn_ringstreamtexture ring;
    ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    // Asking at distance 2 before any upload sets the ring to three, so the table can hold four
    // frames from the first commit on.
    ring.get_texture(0, 2);
    for (int key = 10; key <= 14; ++key) commit_and_show(ring, key, 2);
    const kvn_ringstreamtexture::texture_table table = ring.copy_table();
    // Key 14 is the fifth frame and one has to go: 10 is 4 away from it, farther than 11, 12 or
    // 13.
    EXPECT_EQ(keys_of(table), (std::set<int>{11, 12, 13, 14}));
    EXPECT_TRUE(every_key_shows_its_frame(ring, ring_width, ring_height));

    const GLuint twelve = ring.get_texture(12, 2);
    EXPECT_EQ(twelve, table.at(12));
    // At distance 2 a key past the newest does not bring up the newest frame, unlike in a ring of
    // one, so the answer is still 12 and not 14.
    EXPECT_EQ(ring.get_texture(99, 2), twelve) << "a key the ring lacks leaves the frame last shown";
    EXPECT_EQ(ring.get_texture(14, 0), table.at(14));

    // Keys going backwards (a clip playing in reverse): the far end is the
    // larger keys now.
    for (int key = 9; key >= 7; --key) commit_and_show(ring, key, 2);
    // Key 9 pushes out 14, key 8 pushes out 13 and key 7 pushes out 12, each time the key farthest
    // from the newest. There is no 10 because key 14 had already trimmed it.
    EXPECT_EQ(keys_of(ring.copy_table()), (std::set<int>{7, 8, 9, 11}));
    commit_and_show(ring, 6, 2);
    EXPECT_EQ(keys_of(ring.copy_table()), (std::set<int>{6, 7, 8, 9}));
}

TEST_P(RingTexture, ADroppedFrameDoesNotTakeTheKey) {
    kvn_ringstreamtexture ring;
    ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    commit_and_show(ring, 1, 1);
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(2)).data(), 0, 2, false));
    // Frame 2 has not been flipped yet, so the producer has no buffer to write frame 3 into.
    EXPECT_FALSE(ring.upload(solid_frame(ring_pixels, 4, key_colour(3)).data(), 0, 3, false)) << "no write buffer";
    const bytes oversize = solid_frame(ring_pixels + 1, 4, key_colour(4));
    // This flip takes frame 2 and frees a write buffer, so the next two refusals come from the
    // data itself: 33 pixels where 32 fit, and a null pointer.
    ring.get_texture(2, 1);
    EXPECT_FALSE(ring.upload(oversize.data(), oversize.size(), 4, false)) << "refused";
    EXPECT_FALSE(ring.upload(nullptr, 0, 5, false));
    // Had one of the refused uploads left its key behind, this flip is where it would enter the
    // table.
    ring.get_texture(2, 1);

    const kvn_ringstreamtexture::texture_table table = ring.copy_table();
    EXPECT_EQ(keys_of(table), (std::set<int>{1, 2}));
    EXPECT_TRUE(texture_is(table.at(2), ring_width, ring_height, key_colour(2)));
    EXPECT_EQ(ring.get_texture(3, 1), table.at(2)) << "the dropped key was never shown";
}

TEST_P(RingTexture, ATrimmedFrameThatWasDeliveredIsReplacedByTheNearestKept) {
    kvn_ringstreamtexture ring;
    ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
    commit_and_show(ring, 1, 1);
    commit_and_show(ring, 2, 1);
    // Distance 1 gives a ring of two with up to three frames in the table, so frame 1 is still
    // there beside frame 2.
    const GLuint first = ring.get_texture(1, 1);
    ASSERT_TRUE(texture_is(first, ring_width, ring_height, key_colour(1)));
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(3)).data(), 0, 3, false));
    EXPECT_EQ(ring.get_texture(1, 1), first) << "trimmed only at the next flip";
    // Frame 4 trims frame 1, the one this consumer was shown; its texture
    // goes back to the pool, where anyone may take and draw into it.
    ASSERT_TRUE(ring.upload(solid_frame(ring_pixels, 4, key_colour(4)).data(), 0, 4, false));
    const GLuint shown = ring.get_texture(1, 1);
    EXPECT_FALSE(ring.copy_table().count(1));
    EXPECT_NE(shown, first);
    EXPECT_EQ(shown, ring.copy_table().at(3));
    EXPECT_TRUE(texture_is(shown, ring_width, ring_height, key_colour(3)));
}

TEST_P(RingTexture, InitAndDestructionReturnEveryRingTextureToThePool) {
    // The table lives outside the block so that the texture names outlast the ring and can be
    // looked up in the pool afterwards.
    kvn_ringstreamtexture::texture_table before;
    {
        kvn_ringstreamtexture ring;
        ring.init(ring_width, ring_height, kvn_streamtexture::flag_bgra);
        for (int key = 1; key <= 3; ++key) commit_and_show(ring, key, 2);
        before = ring.copy_table();
        ASSERT_EQ(before.size(), 3u);

        // The second init doubles the width to 16 and drops the BGRA flag, so the next frame has
        // 64 pixels of three bytes.
        ring.init(ring_width * 2, ring_height, 0);
        EXPECT_TRUE(ring.copy_table().empty()) << "frames of the former size are gone";
        ASSERT_TRUE(ring.upload(solid_frame(ring_pixels * 2, 3, key_colour(4)).data(), 0, 4, false));
        const GLuint fresh = ring.get_texture(4, 2);
        EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, fresh), std::make_pair(ring_width * 2, ring_height));
        EXPECT_TRUE(texture_is(fresh, ring_width * 2, ring_height, key_colour(4)));
        // The fresh texture joins the three from before the second init, so the loop below covers
        // both ways back to the pool: re-initialisation for keys 1 to 3, destruction for key 4.
        before.emplace(4, fresh);
    }
    // The textures differ in width, 8 for the first three and 16 for key 4, so the check asks the
    // pool for the width.
    for (const auto& [key, texture] : before) {
        EXPECT_TRUE(is_pooled_texture(texture)) << "key " << key;
        EXPECT_TRUE(
            texture_is(texture, pooled_texture_size(GL_TEXTURE_2D, texture).first, ring_height, rgba{0, 0, 0, 255}))
            << "cleared on its way back, key " << key;
    }
}

// Every test above runs twice, once for each value of gl_paths listed here.
INSTANTIATE_TEST_SUITE_P(GlPaths, RingTexture, ::testing::Values(gl_paths::driver, gl_paths::fallback), gl_paths_name);

}  // namespace
