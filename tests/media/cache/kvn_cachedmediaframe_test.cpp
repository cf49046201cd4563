// The frame store's records: memory-held frames with their byte count in
// the heap frame set's total, one heap block kept while the size stays,
// frames that refer to a loaded cache file (LZF and LZ4 slices), and the
// eviction that frees memory-held frames down to a limit.
#include <lzf.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "kvn_mt_utils.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_memcachefile.h"
#include "media/hap/kvn_heap_frame_set.h"
#include "media/kvn_media_base_fake.h"

using kvn_test::media_base_fake;

namespace {

using frame_bytes = std::vector<char>;

// Byte i is (i * 7 + seed) % 251, so seed 1 starts 1, 8, 15 and the pattern repeats only after 251
// bytes. The small seeds used here shift every value, so two frames of one size with different
// seeds differ in every byte and stale contents can't pass for new ones.
frame_bytes patterned_frame(std::size_t size, int seed) {
    frame_bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251);
    return bytes;
}

// A media of the frame store tests: its frames count in the test's set.
class frame_store_media : public media_base_fake {
public:
    // The set is attached and mt_compressed is written before setup_frames runs, so both are in
    // place once the frame records can be asked for.
    frame_store_media(kvn_config& config, kvn_heap_frame_set& set, unsigned frames,
                      int kind = kvn_media_kind::picture_folder, bool mt = false)
        : media_base_fake(config, kind) {
        attach_heap_frame_set(&set);
        mt_compressed = mt;
        kvn_cached_media::setup_frames(16, 16, frames, 40.0f, true);
    }
    // The pointer is dereferenced unchecked, so index has to be below the frames count given to
    // the constructor.
    kvn_cachedmediaframe& frame(unsigned index) { return *get_cached_frame(index); }

    // While armed, get_media_kind waits until released (the eviction asks
    // it while it holds the set's lock).
    int get_media_kind() const override {
        // wait gives gate_lock back while it sleeps, which is what lets wait_until_asked and
        // release take it. When the gate is not armed the call passes straight through to the
        // base.
        std::unique_lock hold(gate_lock);
        if (armed) {
            // Set only while armed, so calls made during set-up don't count as the eviction's
            // question. Nothing clears it again, so one media serves one such rendezvous.
            asked = true;
            gate.notify_all();
            gate.wait(hold, [this] { return !armed; });
        }
        return media_base_fake::get_media_kind();
    }
    void arm() {
        std::lock_guard hold(gate_lock);
        armed = true;
    }
    void wait_until_asked() {
        std::unique_lock hold(gate_lock);
        // The predicate makes this return at once if the question came before the wait began.
        // There is no time limit: without an armed get_media_kind call it waits on.
        gate.wait(hold, [this] { return asked; });
    }
    void release() {
        std::lock_guard hold(gate_lock);
        armed = false;
        // Both kinds of waiter sleep on the one condition variable, so all are woken and each
        // checks its own predicate.
        gate.notify_all();
    }

private:
    // The gate's members are mutable because get_media_kind is const and yet locks, waits and
    // records the question.
    mutable std::mutex gate_lock;
    mutable std::condition_variable gate;
    mutable bool armed = false;
    mutable bool asked = false;
};

class FrameStore : public kvn_test::media_base_test {
protected:
    // The set belongs to the fixture, so it outlives the media that the test bodies hold as
    // locals, and their frames can still leave it when they die.
    kvn_heap_frame_set set;
};

}  // namespace

TEST_F(FrameStore, SetDataCountsMemoryHeldBytesAndKeepsOneBlockPerSize) {
    frame_store_media media(**cfg, set, 2);
    kvn_cachedmediaframe& frame = media.frame(0);
    const frame_bytes first = patterned_frame(1000, 1);
    const frame_bytes second = patterned_frame(1000, 2);
    const frame_bytes larger = patterned_frame(5000, 3);

    struct step {
        const frame_bytes* bytes;  // null: size 0
        std::int32_t format;
        std::int64_t total;
    };
    // Each step replaces the contents of the same frame, so total is the new size and not a sum:
    // after 1000 and 1000 bytes the 5000 byte step expects 5000, not 7000. The last step empties
    // the record.
    const step steps[] = {
        {&first, kvn_frame_format::bgra, 1000},
        {&second, kvn_frame_format::bgra, 1000},
        {&larger, kvn_frame_format::bgr, 5000},
        {nullptr, kvn_frame_format::bgra, 0},
    };
    // Carries the block's address from the first step to the second, the only pair of neighbouring
    // steps with equal size.
    const void* first_block = nullptr;
    for (const step& s : steps) {
        const std::size_t size = s.bytes ? s.bytes->size() : 0;
        frame.set_data(s.bytes ? s.bytes->data() : nullptr, size, s.format);
        SCOPED_TRACE(size);
        EXPECT_EQ(set.total(), s.total);
        EXPECT_EQ(frame.get_size(), size);
        EXPECT_EQ(set.contains(&frame), size != 0);
        // An empty record has no format or bytes to compare, so the step ends here, before s.bytes
        // is dereferenced.
        if (!s.bytes) {
            EXPECT_TRUE(frame.is_empty());
            EXPECT_EQ(frame.get_data(), nullptr);
            continue;
        }
        EXPECT_EQ(frame.get_format(), s.format);
        frame_bytes out(size);
        frame.decompress_into(out.data(), out.size());
        EXPECT_EQ(out, *s.bytes);
        if (s.bytes == &first) first_block = frame.get_data();
        if (s.bytes == &second) {
            EXPECT_EQ(frame.get_data(), first_block) << "same size: the block is reused";
        }
    }

    // A second frame counts on top; the media's end takes every byte off.
    media.frame(1).set_data(first.data(), first.size(), kvn_frame_format::bgra);
    // The last step left this frame empty, so the total is built anew: 1000 from frame 1 and 1000
    // from this one.
    frame.set_data(first.data(), first.size(), kvn_frame_format::bgra);
    EXPECT_EQ(set.total(), 2000);
}

TEST_F(FrameStore, DyingMediaTakesItsFramesOffTheTotal) {
    {
        // The inner block ends the media's life before the last checks: three frames of 3000 bytes
        // make 9000, and its destruction has to bring both the total and the number of entries to
        // zero.
        frame_store_media media(**cfg, set, 3);
        const frame_bytes bytes = patterned_frame(3000, 4);
        for (unsigned i = 0; i < 3; ++i) media.frame(i).set_data(bytes.data(), bytes.size(), kvn_frame_format::bgra);
        EXPECT_EQ(set.total(), 9000);
    }
    EXPECT_EQ(set.total(), 0);
    EXPECT_EQ(set.size(), 0u);
}

TEST_F(FrameStore, EmptyRecordOrNullDestinationLeavesTheDestinationAlone) {
    frame_store_media media(**cfg, set, 1);
    kvn_cachedmediaframe& frame = media.frame(0);
    // The fill value shows any write: the record holds nothing yet, so all 64 bytes must still be
    // 'x' after the call.
    frame_bytes out(64, 'x');
    frame.decompress_into(out.data(), out.size());
    EXPECT_EQ(out, frame_bytes(64, 'x'));
    const frame_bytes bytes = patterned_frame(64, 5);
    frame.set_data(bytes.data(), bytes.size(), kvn_frame_format::bgra);
    // The record is filled by now, so only the null destination can stop the copy; the step passes
    // by returning without a crash.
    frame.decompress_into(nullptr, 64);
    // A smaller destination gets only what fits.
    frame_bytes half(32, 'y');
    frame.decompress_into(half.data(), half.size());
    EXPECT_EQ(half, frame_bytes(bytes.begin(), bytes.begin() + 32));
}

namespace {

// A cache file: a few bytes of header, then the record.
std::vector<char> cache_file_with(const frame_bytes& record, std::int32_t offset) {
    // The record starts exactly at offset and its last byte is the file's last. A reference of the
    // same size that starts one byte later therefore ends one byte past the file.
    std::vector<char> file(static_cast<std::size_t>(offset), '\0');
    file.insert(file.end(), record.begin(), record.end());
    return file;
}

frame_bytes lzf_packed(const frame_bytes& plain) {
    // The room beyond the plain size is for data that hardly shrinks: 1024 bytes get 1024 + 64 +
    // 64 = 1152. lzf_compress returns 0 when the result doesn't fit, which would leave an empty
    // record.
    frame_bytes packed(plain.size() + plain.size() / 16 + 64);
    const unsigned n = lzf_compress(plain.data(), static_cast<unsigned>(plain.size()), packed.data(),
                                    static_cast<unsigned>(packed.size()));
    packed.resize(n);
    return packed;
}

frame_bytes lz4_slices(const frame_bytes& plain) {
    // The buffer has the size mt_compress_bound gives and is then cut to the length mt_compress
    // returns, because packed.size() later serves as the record's size in the file.
    frame_bytes packed(mt_compress_bound(static_cast<std::int32_t>(plain.size())));
    const std::size_t n = mt_compress(plain.data(), static_cast<std::int32_t>(plain.size()), packed.data(),
                                      static_cast<std::int32_t>(packed.size()), MT_COMP_LZ4);
    packed.resize(n);
    return packed;
}

}  // namespace

TEST_F(FrameStore, FileHeldRecordsUnpackFromTheFileAndCountNothing) {
    // 1024 bytes, one 16 by 16 frame at four bytes a pixel, matching the size the media sets its
    // frames up with.
    const frame_bytes plain = patterned_frame(16 * 16 * 4, 6);
    struct file_case {
        const char* name;
        bool mt;
        frame_bytes packed;
        std::int32_t format;
    };
    // The media's mt flag and the record's format go together: the LZ4 slice stream is read with
    // the flag on, the LZF block with it off.
    const file_case cases[] = {
        {"LZF block", false, lzf_packed(plain), kvn_frame_format::lzf_bgra},
        {"LZ4 slice stream", true, lz4_slices(plain), kvn_frame_format::lz4_bgra},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_store_media media(**cfg, set, 1, kvn_media_kind::picture_folder, c.mt);
        constexpr std::int32_t offset = 332;
        kvn_memcachefile file(cache_file_with(c.packed, offset));
        kvn_cachedmediaframe& frame = media.frame(0);
        frame.setDataByPointer(&file, offset, static_cast<std::uint32_t>(c.packed.size()), c.format);
        // Bytes that stay in the cache file belong to no heap block of the frame, so neither the
        // total nor the set's entries may change.
        EXPECT_EQ(set.total(), 0);
        EXPECT_FALSE(set.contains(&frame));
        frame_bytes out(plain.size());
        frame.decompress_into(out.data(), out.size());
        EXPECT_EQ(out, plain);

        // A record reaching past the file's end gives nothing.
        frame.setDataByPointer(&file, offset + 1, static_cast<std::uint32_t>(c.packed.size()), c.format);
        frame_bytes untouched(plain.size(), 'z');
        frame.decompress_into(untouched.data(), untouched.size());
        EXPECT_EQ(untouched, frame_bytes(plain.size(), 'z'));

        // The file is declared after the media and so dies first; the record is emptied while the
        // file it refers to still exists.
        frame.set_data(nullptr, 0, 0);
        EXPECT_TRUE(frame.is_empty());
        EXPECT_EQ(set.total(), 0);
    }
}

TEST_F(FrameStore, SetDataByPointerFreesMemoryFirstAndLogsADoubleLoad) {
    frame_store_media media(**cfg, set, 1);
    kvn_cachedmediaframe& frame = media.frame(0);
    const frame_bytes plain = patterned_frame(1024, 7);
    frame.set_data(plain.data(), plain.size(), kvn_frame_format::bgra);
    ASSERT_EQ(set.total(), 1024);

    const frame_bytes packed = lzf_packed(plain);
    kvn_memcachefile file(cache_file_with(packed, 8));
    const wxLogLevel previous_level = wxLog::GetLogLevel();
    // The double load message has debug level, so the log level is opened up to let it through.
    // The checks before the level is put back are EXPECTs, which don't leave the test early.
    wxLog::SetLogLevel(wxLOG_Max);
    frame.setDataByPointer(&file, 8, static_cast<std::uint32_t>(packed.size()), kvn_frame_format::lzf_bgra);
    EXPECT_EQ(set.total(), 0) << "the memory-held bytes leave the total";
    EXPECT_FALSE(set.contains(&frame));
    EXPECT_EQ(frame.get_data(), nullptr);
    // Going from memory to the file is an ordinary change and logs nothing; only the next call, on
    // a record that already refers to the file, is a double load.
    EXPECT_TRUE(log.texts(wxLOG_Debug).empty());
    frame.setDataByPointer(&file, 8, static_cast<std::uint32_t>(packed.size()), kvn_frame_format::lzf_bgra);
    wxLog::SetLogLevel(previous_level);
    EXPECT_EQ(log.texts(wxLOG_Debug), std::vector<std::string>{"kvn_cachedmediaframe::setDataByPointer double load"});
    frame_bytes out(plain.size());
    frame.decompress_into(out.data(), out.size());
    EXPECT_EQ(out, plain);

    // Back to memory: counted again.
    frame.set_data(plain.data(), plain.size(), kvn_frame_format::bgra);
    EXPECT_EQ(set.total(), 1024);
    EXPECT_TRUE(set.contains(&frame));
}

TEST_F(FrameStore, EvictionPassesOverPinnedAndLiveFramesAndStopsBelowTheLimit) {
    frame_store_media folder(**cfg, set, 4);
    frame_store_media live(**cfg, set, 2, kvn_media_kind::live);
    const frame_bytes bytes = patterned_frame(1000, 8);
    // Four folder frames and two live frames of 1000 bytes give the 6000 the evictions start from.
    for (unsigned i = 0; i < 4; ++i) folder.frame(i).set_data(bytes.data(), bytes.size(), kvn_frame_format::bgra);
    for (unsigned i = 0; i < 2; ++i) live.frame(i).set_data(bytes.data(), bytes.size(), kvn_frame_format::bgra);
    folder.frame(2).pinned = true;
    ASSERT_EQ(set.total(), 6000);

    set.evict_cached_frames(4500);  // 6000 -> 5000 -> 4000
    EXPECT_EQ(set.total(), 4000);
    // Two of six frames are gone. Which two is left open: only the pinned frame is checked by
    // index here.
    EXPECT_EQ(set.size(), 4u);
    EXPECT_FALSE(folder.frame(2).is_empty());

    set.evict_cached_frames(0);  // as far as it can
    // What stays is the pinned folder frame and both live frames, 3 * 1000 bytes, although the
    // limit of 0 is not reached.
    EXPECT_EQ(set.total(), 3000);
    EXPECT_FALSE(folder.frame(2).is_empty()) << "pinned";
    EXPECT_FALSE(live.frame(0).is_empty()) << "live input";
    EXPECT_FALSE(live.frame(1).is_empty()) << "live input";
    for (unsigned i : {0u, 1u, 3u}) EXPECT_TRUE(folder.frame(i).is_empty()) << i;

    set.evict_cached_frames(3001);  // already below: nothing
    EXPECT_EQ(set.total(), 3000);
}

// The two threads take the locks in opposite order, so an eviction that waited for the frame's
// lock would never finish. The test forces that overlap and expects both threads to end.
TEST_F(FrameStore, EvictionPassesOverAFrameAWriterHolds) {
    frame_store_media media(**cfg, set, 1);
    kvn_cachedmediaframe& frame = media.frame(0);
    const frame_bytes small = patterned_frame(1000, 9);
    const frame_bytes large = patterned_frame(3000, 10);
    frame.set_data(small.data(), small.size(), kvn_frame_format::bgra);

    // The eviction holds the set's lock and stops at the frame's media;
    // meanwhile a writer takes the frame's lock and waits for the set's.
    media.arm();
    // launch::async makes a thread of its own certain; a deferred call would not start until its
    // future was waited on.
    auto eviction = std::async(std::launch::async, [&] { set.evict_cached_frames(0); });
    media.wait_until_asked();
    auto writer =
        std::async(std::launch::async, [&] { frame.set_data(large.data(), large.size(), kvn_frame_format::bgra); });
    // Nothing signals that the writer has reached its locks, so it gets 100 ms to do so. If it is
    // slower the final checks still hold, but the locks may not have crossed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    media.release();
    const auto deadline = std::chrono::seconds(10);
    if (eviction.wait_for(deadline) != std::future_status::ready ||
        writer.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "the eviction and the writer wait for each other";
        // The futures from std::async wait for their threads when destroyed, so leaving the test
        // normally would hang. _Exit runs no destructors and ends the process at once.
        std::_Exit(1);
    }
    // Whichever came first, the writer's frame is there and counted once.
    EXPECT_EQ(frame.get_size(), large.size());
    // Either order ends at 3000: the writer replaces the 1000 bytes of a frame passed over, or
    // adds 3000 to a total the eviction has brought to 0.
    EXPECT_EQ(set.total(), 3000);
    EXPECT_TRUE(set.contains(&frame));
    frame_bytes out(large.size());
    frame.decompress_into(out.data(), out.size());
    EXPECT_EQ(out, large);
}
