// The compression thread: its work queue, suspending, the records it writes
// at each quality, its failures, and the file it renames over a mapped one.
#include <chrono>
#include <thread>

#include "kvn_mt_utils.h"
#include "media/cache/kvn_cache_file_fixture.h"
#include "media/cache/kvn_memcachefile.h"
#include "media/compression/kvn_compressthread.h"

using namespace kvn_test;

namespace {

// Exercises the compression thread in two ways: by calling its queue and work methods directly,
// which keeps everything on the test's own thread, and by starting it and waiting for files or
// counters to change. The links feed it the quality setting and collect the work maps, progress
// and status it sends out in the fixture's vectors. Finished chunk files are read back from disk
// and their records unpacked for comparison with the source pictures. Tests that start the thread
// also stop it before they end, and those that pull a media away hold it by pointer so it can be
// destroyed first.
class CompressThreadTest : public CacheFileTest {
protected:
    // The timeout limits the wait for a frame's data. The default leaves room for normal work; the
    // failure test passes 200 so that it need not wait five seconds.
    kvn_compressthread_links links_with(int timeout_ms = 5000) {
        kvn_compressthread_links links;
        links.files = &files;
        links.quality = [this] { return quality; };
        links.set_work = [this](const compression_work_map& work) { published.push_back(work); };
        links.update_progress = [this](kvn_cached_media*, std::int32_t total, std::int32_t done) {
            progress.emplace_back(total, done);
        };
        links.send_status = [this](const std::string& path, float fraction) {
            status_paths.push_back(path);
            fractions.push_back(fraction);
        };
        links.frame_data_timeout_ms = timeout_ms;
        return links;
    }
    // The unpacked data of record i of the file at path.
    static cache_bytes ct_record(const std::string& path, int i, std::size_t out_size) {
        const cache_bytes bytes = cache_read_file(path);
        // The first record starts at offset 333, behind the header. Each record opens with a
        // 32-bit offset of the next record, so record i is reached by following i of these links.
        // If the word at 333 reads 360, the packed data runs from 337 to 359, which is 360 - 333 -
        // 4 = 23 bytes.
        std::size_t at = 333;
        for (int r = 0; r < i; ++r) at = static_cast<std::size_t>(cache_get32(bytes, at));
        const auto next = static_cast<std::size_t>(cache_get32(bytes, at));
        cache_bytes out(out_size);
        const std::size_t got = mt_decompress(bytes.data() + at + 4, static_cast<std::int32_t>(next - at - 4),
                                              out.data(), static_cast<std::int32_t>(out_size), MT_COMP_LZ4);
        // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(got, out_size);
        return out;
    }

    int quality = 0;
    std::vector<compression_work_map> published;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> status_paths;
    std::vector<float> fractions;
};

}  // namespace

TEST_F(CompressThreadTest, QueuingCountsEachChunkOnceAndOnlyForPictureFolders) {
    kvn_compressthread thread(links_with());
    cache_test_media media(**cfg, set, files, picture());
    media_base_fake movie(**cfg, kvn_media_kind::movie);
    struct queue_step {
        kvn_cached_media* media;
        std::int32_t frame;
        std::int32_t total;
        std::size_t pending;
    };
    // Frames 3 and 49 fall into chunk 0, which counts once with its 50 frames. Frame 110 belongs
    // to the short chunk 100-119 and raises the total to 50 + 20 = 70. The movie and the negative
    // frame change nothing.
    const queue_step steps[] = {
        {&media, 3, 50, 1}, {&media, 49, 50, 1}, {&media, 110, 70, 2}, {&movie, 0, 70, 2}, {&media, -1, 70, 2},
    };
    for (const queue_step& s : steps) {
        SCOPED_TRACE(s.frame);
        thread.queue_chunk(*s.media, s.frame);
        const compression_work_map work = thread.work_copy();
        ASSERT_EQ(work.count(&media), 1u);
        EXPECT_EQ(work.at(&media).total, s.total);
        EXPECT_EQ(work.at(&media).pending.size(), s.pending);
        EXPECT_EQ(work.count(&movie), 0u);
    }
    ASSERT_FALSE(published.empty());
    // Pending chunks are named by their first frame, so frame 110 was queued as 100.
    EXPECT_EQ(published.back().at(&media).pending, (std::set<std::int32_t>{0, 100}));
    thread.remove_media(media);
    EXPECT_TRUE(thread.work_copy().empty());
    EXPECT_TRUE(published.back().empty());
}

TEST_F(CompressThreadTest, SuspendedMediaAreSkippedUntilResumed) {
    kvn_compressthread thread(links_with());
    cache_test_media a(**cfg, set, files, picture("a_0000.png"));
    cache_test_media b(**cfg, set, files, picture("b_0000.png"));
    thread.queue_chunk(a, 0);
    thread.queue_chunk(b, 0);
    // The work map is keyed by the media's address, and an ordered map visits the lower one first.
    // Suspending that one shows that it is really stepped over; with the higher one suspended, the
    // first pop could succeed without any skipping. Which of the two locals lies lower is not
    // fixed, hence min and max.
    kvn_cached_media* lower = std::min<kvn_cached_media*>(&a, &b);
    kvn_cached_media* higher = std::max<kvn_cached_media*>(&a, &b);
    thread.toggle_suspended(*lower);
    EXPECT_TRUE(thread.work_copy().at(lower).suspended);
    kvn_cached_media* got = nullptr;
    std::int32_t first = -1;
    ASSERT_TRUE(thread.pop_work(got, first));
    EXPECT_EQ(got, higher);
    EXPECT_FALSE(thread.pop_work(got, first)) << "the emptied entry goes";
    EXPECT_FALSE(thread.pop_work(got, first)) << "only the suspended media is left";
    // The same call resumes the media. Its chunk stayed pending through the suspension, so it can
    // be popped now.
    thread.toggle_suspended(*lower);
    ASSERT_TRUE(thread.pop_work(got, first));
    EXPECT_EQ(got, lower);
}

TEST_F(CompressThreadTest, RecordsMatchEachEncodersOwnOutput) {
    using encoder = void (*)(const char*, char*, int, int);
    // Quality levels 1 and 3 share one encoder, so both must give the same records.
    const std::pair<int, encoder> cases[] = {{0, mt_compress_dxt5_fastdxtc},
                                             {1, mt_compress_dxt5_stb},
                                             {2, mt_compress_dxt5_squish_fast},
                                             {3, mt_compress_dxt5_stb}};
    for (const auto& [level, encode] : cases) {
        SCOPED_TRACE(level);
        quality = level;
        cache_test_media media(**cfg, set, files, picture());
        kvn_compressthread thread(links_with());
        // The chunk is worked without having been queued; work_chunk does not depend on an entry
        // in the work map.
        ASSERT_TRUE(thread.work_chunk(media, 100));
        const std::string path = media.chunk_path(100);
        const cache_bytes bytes = cache_read_file(path);
        // Fatal on failure, since the lines below read at fixed offsets inside the header.
        ASSERT_GE(bytes.size(), 333u);
        // The tag at offset 52 tells the record format: kvn6 for DXT5 data, kvn5 for plain BGRA.
        // The word at 44 holds the number of frames, 20 for the chunk that starts at 100.
        EXPECT_EQ(std::string(bytes.data() + 52, 4), "kvn6");
        EXPECT_EQ(cache_get32(bytes, 44), 20);
        // The first and last record are checked; reaching the last one also proves the whole chain
        // of offsets.
        for (const int frame : {0, 19}) {
            cache_bytes rgba = media.pattern(100 + frame);
            // The pattern is in BGRA order while the encoders take RGBA, so the channels are
            // swapped in place first. A 16x16 picture is 4x4 blocks of 16 bytes, 256 bytes of
            // DXT5.
            mt_flip_it_bgra(rgba.data(), static_cast<int>(rgba.size()));
            cache_bytes expected(static_cast<std::size_t>(media.get_frame_size()));
            encode(rgba.data(), expected.data(), 16, 16);
            EXPECT_EQ(ct_record(path, frame, expected.size()), expected);
        }
        // Registry entry and file both have to go before the next level. A valid file left at this
        // path would be loaded instead of being encoded with the next encoder.
        files.registry.delete_all_cache_files();
        std::filesystem::remove(path);
    }
}

TEST_F(CompressThreadTest, PlainMediaWriteBgraRecordsAndValidFilesAreLoadedNotRebuilt) {
    cache_test_media media(**cfg, set, files, picture());
    media.set_stored_without_dxt(true);
    kvn_compressthread thread(links_with());
    ASSERT_TRUE(thread.work_chunk(media, 0));
    // With no file on disk yet, the first call takes the rebuild path and says so once.
    EXPECT_EQ(lines_with("corrupt or missing cache, re-build").size(), 1u);
    const std::string path = media.chunk_path(0);
    const cache_bytes bytes = cache_read_file(path);
    EXPECT_EQ(std::string(bytes.data() + 52, 4), "kvn5");
    // Plain records hold the source bytes unchanged, so no channel swap is needed before
    // comparing.
    EXPECT_EQ(ct_record(path, 49, media.pattern(49).size()), media.pattern(49));
    // The chunk is built under the .part name and renamed when complete, so nothing may be left
    // under that name.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // Emptied so that the next check sees only what the second call logs.
    log.clear();
    ASSERT_TRUE(thread.work_chunk(media, 0));
    EXPECT_TRUE(lines_with("re-build").empty());
    EXPECT_EQ(attached_frames(media), 50);
    cache_bytes out(media.pattern(7).size());
    // Reads frame 7 through the attached file, which shows that the second call made the existing
    // file usable and did not merely find it.
    media.get_cached_frame(7)->decompress_into(out.data(), out.size());
    EXPECT_EQ(out, media.pattern(7));
}

TEST_F(CompressThreadTest, StatusGoesOutPerFrame) {
    cache_test_media media(**cfg, set, files, picture());
    kvn_compressthread thread(links_with());
    thread.queue_chunk(media, 0);
    ASSERT_TRUE(thread.work_chunk(media, 0));
    // One status per frame of the chunk. Fatal on failure, as index 24 is read next.
    ASSERT_EQ(fractions.size(), 50u);
    // Index 24 is the report after the 25th frame: 25 of 50 done gives 0.5.
    EXPECT_FLOAT_EQ(fractions[24], 0.5f);
    EXPECT_EQ(progress[24], std::make_pair(50, 25));
    EXPECT_EQ(status_paths[0], picture().string());
}

TEST_F(CompressThreadTest, FailedChunksAreReportedAndLeaveNoFile) {
    cache_test_media media(**cfg, set, files, picture());
    media.starved = true;
    kvn_compressthread thread(links_with(200));
    // A failed chunk still returns true; the failure shows only in the log and in the absence of a
    // file.
    ASSERT_TRUE(thread.work_chunk(media, 50));
    const std::string path = media.chunk_path(50);
    EXPECT_EQ(lines_with("no frame data during compression of frame 50 " + path).size(), 1u);
    EXPECT_EQ(lines_with("Compression of shot_0000 frames 50-99 failed.\nBuilt in encoder failed. Please use the "
                         "standalone encoder.")
                  .size(),
              1u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // The pin taken on the frame while its data was awaited must be released on the failure path
    // too.
    EXPECT_FALSE(media.get_cached_frame(50)->pinned.load());

    // A cache folder blocked by a file: reported with its path; the thread goes on.
    media.starved = false;
    const std::filesystem::path cache_folder = std::filesystem::path(path).parent_path();
    // The folder is replaced by a plain file of the same name, so no chunk file can be created
    // beneath it. The folder has to be removed first, as the name is taken until then.
    std::filesystem::remove_all(cache_folder);
    cache_write_file(cache_folder.string(), cache_bytes(4, 'x'));
    log.clear();
    EXPECT_TRUE(thread.work_chunk(media, 0));
    EXPECT_EQ(lines_with("Cannot create cache file " + media.chunk_path(0) + ".part").size(), 1u);
    EXPECT_EQ(lines_with("Compression of shot_0000 frames 0-49 failed.").size(), 1u);
}

TEST_F(CompressThreadTest, AMappedOldFileStaysIntactWhileItsReplacementIsWritten) {
    cache_test_media media(**cfg, set, files, picture());
    const std::string path = media.chunk_path(0);
    cache_write_file(path, cache_file_bytes({}));
    // The old file must be attached before the rebuild, so that the replacement meets a file still
    // in use.
    ASSERT_TRUE(kvn_readcache(media, 0, files));
    kvn_memcachefile old_copy(cache_read_file(path));

    kvn_compressthread thread(links_with());
    ASSERT_TRUE(thread.work_chunk(media, 0)) << "the held file is rebuilt beside the mapping";
    EXPECT_NE(cache_read_file(path), cache_file_bytes({}));
    EXPECT_EQ(std::string(cache_read_file(path).data() + 52, 4), "kvn5") << "the old tag asked for BGRA";
    // The attached frames still read the old bytes.
    cache_bytes old_record(16);
    std::memcpy(old_record.data(), old_copy.get_pointer(337, 16), 16);
    EXPECT_EQ(old_record, cache_bytes(16, static_cast<char>(1)));
    // The old file has to leave the registry before the chunk can be read from disk again.
    files.registry.delete_all_cache_files();
    EXPECT_TRUE(kvn_readcache(media, 0, files)) << "the new file loads";
}

TEST_F(CompressThreadTest, TheThreadWorksQueuedChunksAndStops) {
    cache_test_media media(**cfg, set, files, picture());
    media.set_stored_without_dxt(true);
    kvn_compressthread thread(links_with());
    thread.start(10);
    thread.queue_chunk(media, 100);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && fractions.size() < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Once the thread has ended no further status can arrive, so the count is final: one for each
    // of the frames 100-119.
    thread.stop_and_wait();
    EXPECT_EQ(fractions.size(), 20u);
    EXPECT_TRUE(std::filesystem::exists(media.chunk_path(100)));
}

TEST_F(CompressThreadTest, RemovingAMediaWaitsUntilTheThreadHasLeftIt) {
    // Held by pointer so that the media can be destroyed while the compression thread is still
    // running.
    auto media = std::make_unique<cache_test_media>(**cfg, set, files, picture());
    media->starved = true;  // the thread waits in the chunk's first frame
    // The default timeout of five seconds matters here: the removal has to arrive while the first
    // frame is still awaited. With a short one the chunk could time out first and log a failure.
    kvn_compressthread thread(links_with());
    thread.start(10);
    thread.queue_chunk(*media, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (media->prepared == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A positive count proves the thread is inside the chunk. Otherwise the removal might only
    // take a queued entry away and the waiting would go untested.
    ASSERT_GT(media->prepared, 0);
    // Taken now, because the media can no longer be asked after the reset.
    const std::string path = media->chunk_path(0);
    thread.remove_media(*media);
    media.reset();  // nothing of the thread refers to it any more
    EXPECT_TRUE(thread.work_copy().empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_TRUE(lines_with("failed.").empty()) << "an abandoned chunk is no failure";
    thread.stop_and_wait();
}

TEST_F(CompressThreadTest, APausedThreadStartsNoChunkUntilResumedAndStopsWhilePaused) {
    cache_test_media media(**cfg, set, files, picture());
    media.set_stored_without_dxt(true);
    kvn_compressthread thread(links_with());
    thread.pause_and_wait();  // not running: at once
    thread.resume();
    thread.start(10);
    // Returns once the running thread has come to rest, so the chunk queued next cannot be picked
    // up by a round already under way.
    thread.pause_and_wait();
    thread.queue_chunk(media, 100);
    // Time enough for a thread that ignored the pause to show itself by creating one of the two
    // files.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(media.chunk_path(100)));
    EXPECT_FALSE(std::filesystem::exists(media.chunk_path(100) + ".part"));
    thread.resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && !std::filesystem::exists(media.chunk_path(100)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(media.chunk_path(100)));
    thread.pause_and_wait();
    thread.stop_and_wait();  // a stop lets a paused thread end
}

TEST_F(CompressThreadTest, APauseHoldsTheThreadInsideAChunkAndItsMediaCanStillBeRemoved) {
    auto media = std::make_unique<cache_test_media>(**cfg, set, files, picture());
    media->starved = true;  // the thread waits in the chunk's first frame
    kvn_compressthread thread(links_with());
    thread.start(10);
    thread.queue_chunk(*media, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (media->prepared == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(media->prepared, 0);
    // Returns although the chunk is unfinished: the thread rests at a point within the chunk
    // rather than at its end.
    thread.pause_and_wait();
    const std::string path = media->chunk_path(0);
    thread.remove_media(*media);  // the paused thread leaves the media
    media.reset();
    // Checked before the resume, so the unfinished file must have been cleaned up while the pause
    // was still in force.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    thread.resume();
    thread.stop_and_wait();
}
