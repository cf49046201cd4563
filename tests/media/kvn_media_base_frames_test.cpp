// The media base's geometry: frame index wrapping, the frame store, frame
// set-up with its zero-length failure and frame-rate warning, compressed
// frame sizes and frame byte counts beyond 32 bits.
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "kvn_media_base_fake.h"
#include "media/cache/kvn_cachedmediaframe.h"

using kvn_test::media_base_fake;

namespace {
// Checks frame arithmetic and frame storage by setting up fakes with chosen sizes, counts and
// durations and reading the results back. Every test builds its media on the fixture's
// configuration store, though the stored settings matter just to the frame-rate warning. Frame
// set-up has to succeed before there is a frame to index or hand out; the tests also pin what a
// media answers without it. Calling set-up again on the same media replaces its geometry, unless
// the new call fails.
class MediaBaseFrames : public kvn_test::media_base_test {};
}  // namespace

TEST_F(MediaBaseFrames, WrapFrameIndexTable) {
    media_base_fake media{**cfg};
    ASSERT_TRUE(media.setup_frames(8, 8, 10, 40.0f, false));
    // Halves round away from zero before the wrap: 2.5 becomes 3, 10.5 becomes 11 and then 1, and
    // -0.5 becomes -1 and then 9.
    const struct {
        float position;
        unsigned expected;
    } rows[] = {
        {0.0f, 0},
        {3.0f, 3},
        {9.0f, 9},
        {-1.0f, 9},
        {10.0f, 0},
        {10.5f, 1},
        {-0.5f, 9},
        {0.49f, 0},
        {9.5f, 0},
        {-10.0f, 0},
        {-9.5f, 0},
        {19.0f, 9},
        {2.5f, 3},
        // Below -frame_count the sum wraps as unsigned 32-bit numbers do.
        {-15.0f, static_cast<unsigned>((std::uint32_t(-15) + 10u) % 10u)},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    // The row for -15 expects 1, not the 5 of a true modulo: as an unsigned 32-bit number -15 is
    // 4294967281, adding 10 gives 4294967291, and the remainder by 10 is 1.
    for (const auto& row : rows) {
        EXPECT_EQ(media.wrap_frame_index(row.position), row.expected) << "position " << row.position;
    }

    media_base_fake empty{**cfg};
    // With a frame count of zero there is nothing to divide by, so the answer has to be 0 before
    // any remainder is taken.
    for (float position : {-1.0f, 0.0f, 7.0f, 1e20f}) EXPECT_EQ(empty.wrap_frame_index(position), 0u);
}

TEST_F(MediaBaseFrames, CachedFramesAreMadeOnceAndClampedToTheLast) {
    media_base_fake media{**cfg};
    ASSERT_TRUE(media.setup_frames(8, 8, 100, 40.0f, false));

    kvn_cachedmediaframe* past_end = media.get_cached_frame(500);
    ASSERT_NE(past_end, nullptr);
    EXPECT_EQ(past_end->get_index(), 99);
    EXPECT_EQ(past_end->get_media(), &media);
    // The record exists before a picture has been put into it, so callers must expect an empty
    // one.
    EXPECT_TRUE(past_end->is_empty());

    std::vector<kvn_cachedmediaframe*> records;
    for (unsigned i = 0; i < 100; ++i) {
        records.push_back(media.get_cached_frame(i));
        ASSERT_EQ(records.back()->get_index(), static_cast<std::int32_t>(i));
    }
    // A set drops duplicates, so a size of 100 proves that no two indexes share a record.
    EXPECT_EQ(std::set<kvn_cachedmediaframe*>(records.begin(), records.end()).size(), 100u);
    EXPECT_EQ(records.back(), past_end);
    // The store is made once: later calls hand out the same records.
    for (unsigned i = 0; i < 100; ++i) ASSERT_EQ(media.get_cached_frame(i), records[i]);
    // The largest unsigned index would turn into -1 in a signed comparison and slip under the
    // limit; it must clamp to 99 like 500 did.
    EXPECT_EQ(media.get_cached_frame(std::numeric_limits<unsigned>::max()), past_end);

    // A media that never opened has no frame to hand out.
    media_base_fake unopened{**cfg};
    EXPECT_EQ(unopened.get_cached_frame(0), nullptr);
}

TEST_F(MediaBaseFrames, ZeroLengthFailsAndChangesNothing) {
    media_base_fake media{**cfg};
    ASSERT_TRUE(media.setup_frames(16, 8, 3, 40.0f, false));
    // A failure appends its reason to error_text, so an earlier one must survive in front of it.
    media.error_text = "earlier reason\n";

    // Width, height, count, duration and alpha all differ from the first call, so a field written
    // before the length check would show below.
    EXPECT_FALSE(media.setup_frames(32, 32, 0, 20.0f, true));
    EXPECT_EQ(media.error_text, "earlier reason\nCannot open media. Media has zero length\n");
    EXPECT_EQ(media.frame_width(), 16);
    EXPECT_EQ(media.frame_height(), 8);
    EXPECT_EQ(media.get_frame_count(), 3u);
    EXPECT_FLOAT_EQ(media.get_frame_duration(), 40.0f);
    EXPECT_FALSE(media.has_alpha());
    EXPECT_EQ(media.get_frame_size(), 64);  // 16 x 8 as DXT1

    // Opening through a kind reaches the same failure.
    media_base_fake opened{**cfg};
    opened.open_frames = 0;
    EXPECT_FALSE(opened.openVerifyInit("/clips/empty.mov"));
    EXPECT_EQ(opened.error_text, "Cannot open media. Media has zero length\n");
}

TEST_F(MediaBaseFrames, FrameRateWarningOnlyAboveOneFrame) {
    (*cfg)->set_int("/performance/", "framerate", 30);
    (*cfg)->set_int("/performance/", "warn_media_framerate_mismatch", 1);
    const std::string warning = "Quality Warning: Media Frame Rate of ";

    // One frame has no rate to compare, so the warning stays away although the settings would call
    // for it.
    media_base_fake still{**cfg};
    still.open_frames = 1;
    ASSERT_TRUE(still.openVerifyInit("/clips/still.png"));
    EXPECT_TRUE(info_lines_with(warning).empty());

    media_base_fake movie{**cfg};
    movie.open_frames = 250;
    // The %s in the name must come out unchanged; a message reused as a format string would try to
    // replace it.
    ASSERT_TRUE(movie.openVerifyInit("/clips/intro 100%s.mov"));
    const auto lines = info_lines_with(warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("intro 100%s.mov"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("40"), std::string::npos) << lines[0];

    // A rate that fits the engine's says nothing.
    log.clear();
    (*cfg)->set_int("/performance/", "framerate", 25);
    // A duration of 40 ms is 1000 / 40 = 25 frames a second, which matches the engine rate just
    // set and missed the 30 used before.
    media_base_fake fitting{**cfg};
    fitting.open_frames = 250;
    ASSERT_TRUE(fitting.openVerifyInit("/clips/fits.mov"));
    EXPECT_TRUE(info_lines_with(warning).empty());
}

TEST_F(MediaBaseFrames, PackedSetupUnpacksThroughTheVirtualTable) {
    media_base_fake media{**cfg};
    // The height travels in the upper 32 bits and the width in the lower 32.
    const std::uint64_t packed = (std::uint64_t{1080} << 32) | 1920u;
    ASSERT_TRUE(media.setup_frames_packed(packed, 5, 40.0f, true));
    EXPECT_EQ(media.setup_calls, 1);
    EXPECT_EQ(media.frame_width(), 1920);
    EXPECT_EQ(media.frame_height(), 1080);
    EXPECT_EQ(media.get_frame_count(), 5u);
    EXPECT_TRUE(media.has_alpha());
    EXPECT_EQ(media.get_frame_size(), 1920 * 1080);
}

TEST_F(MediaBaseFrames, AlphaSetsTheCompressedFrameSize) {
    const struct {
        int width, height;
        bool alpha;
        std::int32_t expected;
    } rows[] = {
        {1918, 1078, true, 2073600},
        {1918, 1078, false, 1036800},
        {2, 2, true, 16},
        {2, 2, false, 8},
        {1, 1, true, 16},
        {5, 3, false, 16},
        {5, 3, true, 32},
    };
    // Sizes count whole 4 x 4 blocks, 16 bytes each with alpha and 8 without. 1918 x 1078 rounds
    // up to 480 x 270 = 129600 blocks, hence 2073600 or 1036800; 5 x 3 needs 2 x 1 blocks, hence
    // 32 or 16.
    for (const auto& row : rows) {
        media_base_fake media{**cfg};
        // Set-up gets the opposite alpha, so set_alpha has to change both the flag and the size to
        // pass.
        ASSERT_TRUE(media.setup_frames(row.width, row.height, 1, 40.0f, !row.alpha));
        EXPECT_EQ(media.set_alpha(row.alpha), row.expected) << row.width << "x" << row.height << " alpha " << row.alpha;
        EXPECT_EQ(media.get_frame_size(), row.expected);
        EXPECT_EQ(media.has_alpha(), row.alpha);
    }
}

TEST_F(MediaBaseFrames, FrameBytesOfHugeFramesNeedSixtyFourBits) {
    media_base_fake media{**cfg};
    // 100000 x 50000 is 5000000000 pixels, already more than 32 bits hold before the 3 or 4 bytes
    // a pixel are applied.
    ASSERT_TRUE(media.setup_frames(100000, 50000, 1, 40.0f, true));
    EXPECT_EQ(media.get_frame_bytes_bgr(), 15000000000ull);
    EXPECT_EQ(media.get_frame_bytes_bgra(), 20000000000ull);
    // The compressed size is out of any reach; it does not wrap negative.
    EXPECT_EQ(media.get_frame_size(), std::numeric_limits<std::int32_t>::max());

    ASSERT_TRUE(media.setup_frames(1920, 1080, 1, 40.0f, false));
    EXPECT_EQ(media.get_frame_bytes_bgr(), 1920ull * 1080 * 3);
    EXPECT_EQ(media.get_frame_bytes_bgra(), 1920ull * 1080 * 4);
}

TEST_F(MediaBaseFrames, CacheCompleteFollowsTheFlagOnlyForFrameCachedKinds) {
    for (int kind = 0; kind <= 9; ++kind) {
        media_base_fake media(**cfg, kind);
        // Frame-cached kinds are the numbers up to reserved_frame_cached, so a new kind's number
        // decides which side it falls on. Those kinds start incomplete; the others report complete
        // whatever the flag says.
        const bool frame_cached = kind <= kvn_media_kind::reserved_frame_cached;
        EXPECT_EQ(media.is_cache_complete(), !frame_cached) << "kind " << kind;
        media.cache_complete = true;
        EXPECT_TRUE(media.is_cache_complete()) << "kind " << kind;
    }
}

TEST_F(MediaBaseFrames, PtzOnAKindWithoutItIsRefusedWithANote) {
    media_base_fake media(**cfg, kvn_media_kind::live);
    EXPECT_FALSE(media.ptz_is_supported());
    EXPECT_FALSE(media.ptz_command("zoom", {0.5f}));
    // Asking for support and then sending the command leave exactly one line between them.
    EXPECT_EQ(info_lines_with("ME020"), std::vector<std::string>{"ME020: Live device does not support PTZ"});
}
