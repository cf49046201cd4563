// Frame cache files: chunk names, the header the writer makes, and the
// reader's checks of header and record chain, with what happens to bad
// files, stale files and files in use.
#include <sstream>
#include <thread>

#include "kvn_cache_file_fixture.h"
#include "media/compression/kvn_compressthread.h"

using namespace kvn_test;

// The media has 120 frames. A chunk starts at the frame number rounded down to a multiple of 50,
// so frame 49 belongs to chunk 0 and frame 110 to chunk 100, and the file lies in the folder of
// the source picture.
TEST_F(CacheFileTest, ChunksAreNamedByTheirFirstFrameAndHeadersCarryTheMedia) {
    cache_test_media media(**cfg, set, files, picture());
    EXPECT_EQ(cache_chunk_first_frame(0), 0);
    EXPECT_EQ(cache_chunk_first_frame(49), 0);
    EXPECT_EQ(cache_chunk_first_frame(110), 100);
    const wxFileName name = cache_chunk_file_name(media, 110);
    EXPECT_EQ(name.GetFullName(), "__100.kvc");
    EXPECT_EQ(name.GetPath(), media.get_source_filename().GetPath());

    // Of the header fields checked here, only the tag at offset 52 depends on this flag.
    for (const bool without_dxt : {true, false}) {
        media.set_stored_without_dxt(without_dxt);
        std::ostringstream out;
        // The result is the offset of the first record, which the header also stores at 48. The
        // stream itself ends one byte earlier, after 332 bytes, so the two numbers must not be
        // taken for each other.
        EXPECT_EQ(kvn_compressthread::write_chunk_file(out, media, 110), 333);
        const std::string text = out.str();
        const cache_bytes header(text.begin(), text.end());
        // Ends the test on a short header, because the checks below index up to byte 331.
        ASSERT_EQ(header.size(), 332u);
        EXPECT_EQ(std::string(header.data()), "kovanta");
        EXPECT_EQ(cache_get32(header, 32), 7);
        EXPECT_EQ(cache_get32(header, 36), 5014);
        // The stamp depends on when the test runs, so any value within a day (86400 seconds) of
        // now passes.
        EXPECT_NEAR(cache_get32(header, 40), static_cast<double>(time(nullptr)), 86400.0);
        EXPECT_EQ(cache_get32(header, 44), 20) << "__100.kvc of 120 frames holds 20";
        EXPECT_EQ(cache_get32(header, 48), 333);
        // The length is given because the tag has no closing zero: the next field follows directly
        // at 56.
        EXPECT_EQ(std::string(header.data() + 52, 4), without_dxt ? "kvn5" : "kvn6");
        EXPECT_EQ(cache_get32(header, 56), 16);
        EXPECT_EQ(cache_get32(header, 60), 16);
        EXPECT_EQ(cache_get32(header, 64), 40000);
        EXPECT_EQ(std::string(header.data() + 68), "shot_0000.png");
        EXPECT_EQ(std::string(header.data() + 324), "win32");
        EXPECT_EQ(header[331], 0);
    }
}

// The return value, the attached frames and the file on disk are checked separately, because a
// refused file may be either kept or deleted.
TEST_F(CacheFileTest, TheReaderChecksHeaderAndChain) {
    struct reader_case {
        const char* name;
        cache_file_spec spec;
        int cut_bytes;  // bytes taken off the end
        bool loaded;
        int frames;
        bool kept;
        // Text expected right before the path in the log; nullptr skips the check and does not
        // demand a silent log.
        const char* log;
    };
    // One record missing out of 50 is tolerated: the file still loads and attaches 49 frames.
    cache_file_spec short49;
    short49.records = 49;
    cache_file_spec short10;
    short10.records = 10;
    // 1543 and 1544 are neighbours that pin the limit: the first is refused, the second loads.
    cache_file_spec v1543;
    v1543.software = 1543;
    cache_file_spec v1544;
    v1544.software = 1544;
    cache_file_spec v8;
    v8.version = 8;
    cache_file_spec magic;
    magic.magic = "kovantb";
    // The header takes bytes 0 to 331, so a first record at 331 would overlap its last byte.
    cache_file_spec low_first;
    low_first.first_record = 331;
    cache_file_spec too_many;
    too_many.frame_count = 51;
    cache_file_spec empty_last;
    empty_last.records = 49;
    cache_file_spec empty_early;
    empty_early.records = 10;
    // Of the refused files only the one with 10 records is deleted; the others stay on disk.
    const reader_case cases[] = {
        {"whole", {}, 0, true, 50, true, nullptr},
        {"49 of 50", short49, 0, true, 49, true, nullptr},
        {"10 of 50", short10, 0, false, 0, false, "!removed file cache (missin frames: 39) "},
        {"software 1543", v1543, 0, false, 0, true, nullptr},
        {"software 1544", v1544, 0, true, 50, true, nullptr},
        {"version 8", v8, 0, false, 0, true, nullptr},
        {"magic", magic, 0, false, 0, true, nullptr},
        {"first record below the header", low_first, 0, false, 0, true, nullptr},
        {"count above 50", too_many, 0, false, 0, true, nullptr},
        {"last record cut", {}, 10, false, 0, true, nullptr},
        {"header only", {0, 0}, 0, false, 0, true, nullptr},
    };
    for (const reader_case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        cache_test_media media(**cfg, set, files, picture());
        const std::string path = media.chunk_path(0);
        cache_bytes bytes = cache_file_bytes(c.spec);
        // The cut makes the last record reach past the end of the file. That refuses the whole
        // chunk: the 49 complete records before it are not attached either.
        bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut_bytes));
        cache_write_file(path, bytes);
        EXPECT_EQ(kvn_readcache(media, 0, files), c.loaded);
        EXPECT_EQ(attached_frames(media), c.frames);
        EXPECT_EQ(std::filesystem::exists(path), c.kept);
        if (c.log) {
            // Comparing the whole list also proves that the line was logged just once.
            EXPECT_EQ(lines_with(c.log), std::vector<std::string>{c.log + path});
        }
        // The registry belongs to the fixture and outlives the media made in this pass, so its
        // files must go first. Destroying them also empties the frames and takes their bytes off
        // the total.
        files.registry.delete_all_cache_files();
        EXPECT_EQ(attached_frames(media), 0);
        EXPECT_EQ(set.total(), 0);
    }
}

TEST_F(CacheFileTest, MalformedChainsAreRejectedAndTheFileKept) {
    struct chain_case {
        const char* name;
        std::size_t record;       // which record's next offset is changed
        std::int32_t next_delta;  // added to the true next offset
    };
    // Record 3 starts at 393 with its data at 397 and its next offset at 413; 30 less gives 383,
    // which points backwards. Record 2 starts at 373 with next offset 393; 16 less gives 377, just
    // behind the offset field, so no data is left.
    const chain_case cases[] = {
        {"next below its own data", 3, -30},
        {"next past the end", 5, 100000},
        {"empty record early", 2, -16},
    };
    for (const chain_case& c : cases) {
        SCOPED_TRACE(c.name);
        cache_test_media media(**cfg, set, files, picture());
        const std::string path = media.chunk_path(0);
        cache_bytes bytes = cache_file_bytes({});
        // A record is a four-byte next offset and 16 bytes of data, so record 3 starts at 333 + 60
        // = 393.
        const std::size_t at = 333 + c.record * 20;
        cache_put32(bytes, at, cache_get32(bytes, at) + c.next_delta);
        cache_write_file(path, bytes);
        EXPECT_FALSE(kvn_readcache(media, 0, files));
        // One bad link refuses the file as a whole: the good records ahead of it leave no frames
        // attached.
        EXPECT_EQ(attached_frames(media), 0);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

TEST_F(CacheFileTest, EmptyStaleAndBusyFilesAreNotRead) {
    cache_test_media media(**cfg, set, files, picture());
    const std::string path = media.chunk_path(0);

    cache_write_file(path, {});
    EXPECT_FALSE(kvn_readcache(media, 0, files));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(lines_with("!removed file cache of 0 bytes").size(), 1u);

    cache_write_file(path, cache_file_bytes({}));
    // Moving the time of the picture makes the file stale without touching the file's own time.
    media.source_time = wxDateTime::Now() + wxTimeSpan::Hours(1);
    EXPECT_FALSE(kvn_readcache(media, 0, files)) << "a picture newer than the file";
    // Back in the past, so that the next refusal can come only from the write lock.
    media.source_time = wxDateTime::Now() - wxTimeSpan::Hours(1);

    files.lock_names.set_write_lock_name(path);
    // Frame 10 belongs to chunk 0, so this request leads to the locked path.
    EXPECT_FALSE(kvn_readcache(media, 10, files)) << "the file being written";
    files.lock_names.set_write_lock_name(kvn_cache_file_format::no_write_lock);
    // The same request on the same file now succeeds, which also shows that neither refusal above
    // damaged or removed the file.
    EXPECT_TRUE(kvn_readcache(media, 10, files));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(CacheFileTest, TagsSetTheMediaFlagsAndFrameCodes) {
    struct tag_case {
        const char* tag;
        bool alpha, mt, without_dxt;
        std::int32_t code;
    };
    // The last tag is not one of the kvn tags, yet its file loads, with alpha on and the other two
    // flags off.
    const tag_case cases[] = {
        {"kvn1", false, false, false, 0x83F0}, {"kvn4", true, false, true, 0xFF00},  {"kvn5", true, true, true, 0xFF10},
        {"kvn6", true, true, false, 0xFF20},   {"xyz1", true, false, false, 0x83F3},
    };
    for (const tag_case& c : cases) {
        SCOPED_TRACE(c.tag);
        cache_test_media media(**cfg, set, files, picture());
        cache_file_spec spec;
        spec.tag = c.tag;
        cache_write_file(media.chunk_path(0), cache_file_bytes(spec));
        ASSERT_TRUE(kvn_readcache(media, 0, files));
        EXPECT_EQ(media.has_alpha(), c.alpha);
        EXPECT_EQ(media.is_mt_compressed(), c.mt);
        EXPECT_EQ(media.is_stored_without_dxt(), c.without_dxt);
        EXPECT_EQ(media.get_cached_frame(7)->get_format(), c.code);
        EXPECT_FLOAT_EQ(media.get_frame_duration(), 40.0f);
        files.registry.delete_all_cache_files();
    }
}

TEST_F(CacheFileTest, AnAttachedFileIsNotLoadedTwiceWhenMappedAndReplacedWhenRead) {
    cache_test_media media(**cfg, set, files, picture());
    cache_write_file(media.chunk_path(0), cache_file_bytes({}));
    const std::int64_t size = static_cast<std::int64_t>(cache_file_bytes({}).size());

    ASSERT_TRUE(kvn_readcache(media, 0, files));
    EXPECT_EQ(set.total(), size);
    // The first load keeps its exclusive mapping, so a second one gets no bytes. It must fail
    // without disturbing the frames and the total of the first.
    EXPECT_FALSE(kvn_readcache(media, 0, files)) << "the mapped file is held";
    EXPECT_EQ(attached_frames(media), 50);
    EXPECT_EQ(set.total(), size);
    files.registry.delete_all_cache_files();

    // From here files are read into memory instead of mapped, which leaves them free to be opened
    // again.
    files.optimize_ssd = false;
    ASSERT_TRUE(kvn_readcache(media, 0, files));
    log.clear();
    ASSERT_TRUE(kvn_readcache(media, 0, files));
    // Each of the 50 frames still points into the old file when the new one attaches, and logs one
    // line for it. The old file is destroyed only afterwards.
    EXPECT_EQ(lines_with("kvn_cachedmediaframe::setDataByPointer double load").size(), 50u);
    EXPECT_EQ(attached_frames(media), 50) << "the replaced file leaves the new file's frames alone";
    EXPECT_EQ(files.registry.file_count(), 1u);
    EXPECT_EQ(set.total(), size) << "counted once";
    EXPECT_EQ(files.loaded_chunks.chunks_of(&media).back().last_frame, 49);
}
