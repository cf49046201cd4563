// The memory budget over loaded cache chunks: media nobody plays lose all,
// media in use keep the chunks their clips will reach while the excess
// lasts, and a gone clip leaves the active users.
#include "media/cache/kvn_cache_chunk_collection.h"
#include "kvn_cache_file_fixture.h"

using namespace kvn_test;

namespace {

class ChunkCollectionTest : public CacheFileTest {
protected:
    // A failed ASSERT_TRUE leaves only load_all, not the calling test, which then goes on with
    // fewer chunks loaded.
    void load_all(cache_test_media& media) {
        for (const int first : {0, 50, 100}) {
            cache_file_spec spec;
            // A default media has 120 frames, so its chunks start at 0, 50 and 100, and the last
            // one holds 120 - 100 = 20 frames.
            spec.frame_count = spec.records = first == 100 ? 20 : 50;
            cache_write_file(media.chunk_path(first), cache_file_bytes(spec));
            ASSERT_TRUE(kvn_readcache(media, first, files));
        }
    }
    // A user for the media (the lookup stands in for its clip).
    static void add_user(cache_test_media& media) {
        // The set of active users is touched only while the media's user lock is held.
        std::lock_guard<std::mutex> hold(media.get_user_lock());
        media.active_users_locked().insert(kvn_cached_media::clip_ref{});
    }
    // Keeps the order chunks_of gives, so the expected lists in the tests check order as well as
    // content.
    std::vector<std::int32_t> loaded(const cache_test_media& media) const {
        std::vector<std::int32_t> firsts;
        for (const kvn_loaded_chunk& chunk : files.loaded_chunks.chunks_of(&media)) firsts.push_back(chunk.first_frame);
        return firsts;
    }
};

}  // namespace

TEST_F(ChunkCollectionTest, UnplayedMediaLoseAllAndPlayedMediaKeepWhatTheirClipsNeed) {
    auto idle = std::make_shared<cache_test_media>(**cfg, set, files, picture("idle_0000.png"));
    // With 200 frames this media has a fourth chunk at 150, which the default spec below fills
    // with its 50 records.
    auto played = std::make_shared<cache_test_media>(**cfg, set, files, picture("played_0000.png"), 200);
    load_all(*idle);
    load_all(*played);
    cache_file_spec last;
    cache_write_file(played->chunk_path(150), cache_file_bytes(last));
    ASSERT_TRUE(kvn_readcache(*played, 150, files));
    add_user(*played);
    files.collect_prefetch_frames = [](const kvn_cached_media::clip_ref&, std::vector<std::int32_t>& out) {
        // 150 is listed twice, so a repeated entry must not disturb which chunks are kept.
        out.insert(out.end(), {100, 150, 150});
    };

    // The idle media has no active user, so even an excess of 0 empties it and takes its files out
    // of the registry.
    kvn_cache_chunk_collection::unload({idle, played}, 0, files);
    EXPECT_TRUE(loaded(*idle).empty());
    EXPECT_FALSE(files.registry.has_file(idle.get(), 0));
    EXPECT_EQ(loaded(*played), (std::vector<std::int32_t>{0, 50, 100, 150})) << "no excess: nothing else goes";

    // Chunks 0 and 50 are both unlisted, but unloading stops once dropping 0 has covered the
    // excess.
    kvn_cache_chunk_collection::unload({idle, played}, 1, files);
    EXPECT_EQ(loaded(*played), (std::vector<std::int32_t>{50, 100, 150})) << "one chunk covers the excess";
    // This excess outlasts every chunk that may go: 50 follows, and only the listed 100 and 150
    // remain.
    kvn_cache_chunk_collection::unload({idle, played}, 1 << 30, files);
    EXPECT_EQ(loaded(*played), (std::vector<std::int32_t>{100, 150}));
    EXPECT_TRUE(files.registry.has_file(played.get(), 150));
    EXPECT_FALSE(files.registry.has_file(played.get(), 50));
}

TEST_F(ChunkCollectionTest, AGoneClipLeavesTheActiveUsers) {
    auto played = std::make_shared<cache_test_media>(**cfg, set, files, picture());
    load_all(*played);
    add_user(*played);
    // A throwing lookup stands for a clip that is gone; unload must catch it and drop that user,
    // or the exception would fail the test.
    files.collect_prefetch_frames = [](const kvn_cached_media::clip_ref&, std::vector<std::int32_t>&) {
        throw std::runtime_error("Null pointer");
    };
    kvn_cache_chunk_collection::unload({played}, 1 << 30, files);
    {
        // std::mutex is not recursive, so this block releases the lock before unload works on the
        // same users again.
        std::lock_guard<std::mutex> hold(played->get_user_lock());
        EXPECT_TRUE(played->active_users_locked().empty());
    }
    EXPECT_EQ(loaded(*played).size(), 3u) << "no clip listed a chunk: nothing is unloaded";
    // The excess is 0 here, so only the missing user can account for the loss.
    kvn_cache_chunk_collection::unload({played}, 0, files);
    EXPECT_TRUE(loaded(*played).empty()) << "the next pass finds it unplayed";
}
