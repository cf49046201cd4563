// The cache loader: it loads only the chunks that clips ask for, each once,
// passes over other kinds, and retries a chunk while it is being written.
#include "media/cache/kvn_queueingcacheloader.h"
#include "kvn_cache_file_fixture.h"

using namespace kvn_test;

namespace {

// Drives the loader's load_for directly from the test, with no thread or pause in between. The
// links give the loader a collector that plays the part of the clips: it counts its calls, appends
// the wanted frames, or throws when the clip is gone. A test writes chunk files, registers a clip
// as active user of the media, calls load_for and then looks at the file registry and the attached
// chunks to see what was read.
class CacheLoaderTest : public CacheFileTest {
protected:
    kvn_cache_loader_links loader_links() {
        kvn_cache_loader_links links;
        links.files = &files;
        links.pass_pause_ms = 0;
        // The lambda reads the fixture's members at each call, so a test may change wanted or gone
        // after the loader has been built.
        links.collect_prefetch_frames = [this](const kvn_cached_media::clip_ref&, std::vector<std::int32_t>& out) {
            ++asked;
            if (gone) throw std::runtime_error("Null pointer");
            out.insert(out.end(), wanted.begin(), wanted.end());
        };
        return links;
    }
    void write_chunks(cache_test_media& media) {
        for (const int first : {0, 50, 100}) {
            cache_file_spec spec;
            // The three files cover 120 frames: 0-49, 50-99 and a short last chunk, 100-119.
            spec.frame_count = first == 100 ? 20 : 50;
            spec.records = spec.frame_count;
            cache_write_file(media.chunk_path(first), cache_file_bytes(spec));
        }
    }
    // A user for the media (the lookup stands in for the clip).
    static void add_user(cache_test_media& media, kvn_cached_media::clip_ref clip) {
        // The user lock has to be held while the set of active users is changed.
        std::lock_guard<std::mutex> hold(media.get_user_lock());
        media.active_users_locked().insert(clip);
    }

    std::vector<std::int32_t> wanted;
    int asked = 0;
    bool gone = false;
};

}  // namespace

TEST_F(CacheLoaderTest, OnlyChunksThatClipsAskForAreLoadedEachOnce) {
    cache_test_media media(**cfg, set, files, picture());
    write_chunks(media);
    kvn_queueingcacheloader loader(loader_links());

    loader.load_for(media);
    // Without an active user the collector is not even called.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(files.registry.file_count(), 0u) << "no clips, nothing loaded";

    add_user(media, kvn_cached_media::clip_ref{});
    wanted = {0, 50, 50};
    files.optimize_ssd = false;  // a second read would replace the file
    loader.load_for(media);
    EXPECT_EQ(files.registry.file_count(), 2u);
    EXPECT_EQ(files.loaded_chunks.chunks_of(&media).size(), 2u) << "chunk 50 read once";
    loader.load_for(media);
    EXPECT_EQ(files.loaded_chunks.chunks_of(&media).size(), 2u) << "attached chunks are not read again";
}

TEST_F(CacheLoaderTest, OtherKindsArePassedOverAndWrittenChunksRetried) {
    cache_test_media media(**cfg, set, files, picture());
    write_chunks(media);
    add_user(media, kvn_cached_media::clip_ref{});
    wanted = {100};
    kvn_queueingcacheloader loader(loader_links());

    media_base_fake movie(**cfg, kvn_media_kind::movie);
    loader.load_for(movie);
    EXPECT_EQ(asked, 0);

    // While the lock name equals the chunk's path, the chunk counts as being written and is
    // skipped. The skip leaves no trace in the registry, so the same request succeeds once the
    // name is cleared.
    files.lock_names.set_write_lock_name(media.chunk_path(100));
    loader.load_for(media);
    EXPECT_FALSE(files.registry.has_file(&media, 100));
    files.lock_names.set_write_lock_name(kvn_cache_file_format::no_write_lock);
    loader.load_for(media);
    EXPECT_TRUE(files.registry.has_file(&media, 100));
    EXPECT_EQ(attached_frames(media), 20);
}

TEST_F(CacheLoaderTest, AGoneClipDropsTheActiveUsers) {
    cache_test_media media(**cfg, set, files, picture());
    add_user(media, kvn_cached_media::clip_ref{});
    // The collector now throws. The loader has to catch that inside load_for, or the exception
    // would end the test before the count is checked.
    gone = true;
    kvn_queueingcacheloader loader(loader_links());
    loader.load_for(media);
    EXPECT_EQ(media.get_active_user_count(), 0);
}
