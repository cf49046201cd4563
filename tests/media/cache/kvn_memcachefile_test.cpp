// Loaded frame cache files: bytes mapped or read, the registry that owns
// attached files and counts each once, frame codes from the media's flags,
// and the exclusive hold of a mapped file.
#include "media/cache/kvn_memcachefile.h"
#include "kvn_cache_file_fixture.h"

using namespace kvn_test;

namespace {

using open_mode = kvn_memcachefile::open_mode;

// Builds a loaded file by hand, without the reader's checks. The result is not attached yet and
// belongs to the caller; the file must already exist on disk, since its size is taken from there.
std::unique_ptr<kvn_memcachefile> mcf_file_with_records(cache_test_media& media, const std::string& path,
                                                        open_mode mode, kvn_cache_files& files, int first = 0,
                                                        int count = 50) {
    auto file = std::make_unique<kvn_memcachefile>(path, static_cast<std::int32_t>(std::filesystem::file_size(path)),
                                                   &media, mode, &files.registry);
    // Data starts at 337, after the first record's four-byte next offset at 333, and repeats every
    // 20 bytes: record 2 has its 16 bytes at 377. The parameter first shifts the frame numbers
    // only, not the offsets.
    for (int i = 0; i < count; ++i) file->add_record(337 + i * 20, 16, first + i);
    return file;
}

}  // namespace

TEST_F(CacheFileTest, ShortAndUnreadableFilesGiveNoBytes) {
    cache_test_media media(**cfg, set, files, picture());
    const std::string path = media.chunk_path(0);
    cache_write_file(path, cache_bytes(100, 'x'));
    for (const open_mode mode : {open_mode::mapped, open_mode::read}) {
        // Destroyed at the end of each pass, so the hold of the mapped file is over before the
        // read mode opens the same path.
        kvn_memcachefile file(path, 100, &media, mode, &files.registry);
        EXPECT_EQ(file.get_pointer(0, 332), nullptr);
        // A range may end exactly at the end of the file; 99 + 2 = 101 is one byte too far and
        // gives nullptr.
        EXPECT_NE(file.get_pointer(0, 100), nullptr);
        EXPECT_EQ(file.get_pointer(99, 2), nullptr);
    }
    // A folder opens but reads no byte.
    kvn_memcachefile unreadable(folder.string(), 100, &media, open_mode::read, &files.registry);
    // The size of 100 passed in does not count when the read fails: not even one byte is handed
    // out.
    EXPECT_EQ(unreadable.get_pointer(0, 1), nullptr);
    EXPECT_EQ(info_lines_with("P004: Cannot load cache file - file read error").size(), 1u);
}

TEST_F(CacheFileTest, TheRegistryCountsEachFileOnceOverAttachDestroyAndReplace) {
    cache_test_media media(**cfg, set, files, picture());
    const std::string path = media.chunk_path(0);
    cache_write_file(path, cache_file_bytes({}));
    const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(path));

    { mcf_file_with_records(media, path, open_mode::read, files); }
    EXPECT_EQ(set.total(), 0) << "a file never attached counts nothing";

    // Once attached, the file belongs to the registry, so the unique_ptr must let go of it or it
    // would be deleted twice.
    mcf_file_with_records(media, path, open_mode::read, files).release()->attach_frames();
    EXPECT_EQ(set.total(), size);
    EXPECT_EQ(attached_frames(media), 50);

    // Replacing: the old file goes (no leak), the total stays one file.
    mcf_file_with_records(media, path, open_mode::read, files, 0, 20).release()->attach_frames();
    EXPECT_EQ(set.total(), size);
    EXPECT_EQ(files.registry.file_count(), 1u);
    // The new file covers frames 0 to 19, so the 30 frames that only the old one served must
    // become empty.
    EXPECT_EQ(attached_frames(media), 20) << "the old file is destroyed and its other frames emptied";

    // A file is looked up by its media and the first frame of its chunk; asking for a chunk that
    // has none changes nothing.
    files.registry.delete_cache_file(&media, 50);
    EXPECT_EQ(set.total(), size) << "no file for that chunk";
    files.registry.delete_cache_file(&media, 0);
    EXPECT_EQ(set.total(), 0);
    EXPECT_EQ(attached_frames(media), 0);
}

TEST_F(CacheFileTest, FrameCodesFollowTheMediaFlags) {
    struct code_case {
        bool mt, without_dxt, alpha;
        std::int32_t code;
    };
    // The mt flag alone changes nothing: rows three and six give the same code. It matters
    // together with without_dxt (0xFF10 instead of 0xFF00) or with alpha (0xFF20 instead of
    // 0x83F3).
    const code_case cases[] = {
        {true, true, false, 0xFF10},  {true, false, true, 0xFF20},  {true, false, false, 0x83F0},
        {false, true, false, 0xFF00}, {false, false, true, 0x83F3}, {false, false, false, 0x83F0},
    };
    for (const code_case& c : cases) {
        cache_test_media media(**cfg, set, files, picture());
        media.set_mt_compressed(c.mt);
        media.set_stored_without_dxt(c.without_dxt);
        media.set_alpha(c.alpha);
        const std::string path = media.chunk_path(0);
        cache_write_file(path, cache_file_bytes({}));
        mcf_file_with_records(media, path, open_mode::read, files, 0, 1).release()->attach_frames();
        EXPECT_EQ(media.get_cached_frame(0)->get_format(), c.code);
        // The registry must drop the file before this pass's media is destroyed.
        files.registry.delete_all_cache_files();
    }
}

TEST_F(CacheFileTest, AMappedFileIsHeldExclusively) {
    cache_test_media media(**cfg, set, files, picture());
    const std::string path = media.chunk_path(0);
    cache_write_file(path, cache_file_bytes({}));
    const auto size = static_cast<std::int32_t>(std::filesystem::file_size(path));
    // Never attached, so it stays owned by this scope and keeps its mapping until the test ends.
    kvn_memcachefile first(path, size, &media, open_mode::mapped, &files.registry);
    ASSERT_NE(first.get_pointer(0, 332), nullptr);
    EXPECT_TRUE(first.is_mapped());
    EXPECT_TRUE(file_mapping::is_held(path));
    kvn_memcachefile second(path, size, &media, open_mode::mapped, &files.registry);
    // Path and size are the same as for the first file, so only the hold can be the cause. A
    // refused mapping shows as a null pointer.
    EXPECT_EQ(second.get_pointer(0, 332), nullptr);
}
