// The details text of an entry per kind of record, and the drag preview's count.
#include <gtest/gtest.h>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_fileinfo_text.h"

namespace {

// Builds records from bare numbers and codec names and compares the texts made from them, for the
// details line and for the drag count. No file is read and the valid flag is left alone.
kvn_fileinfo record_of(std::uint64_t width, std::uint64_t height, std::uint64_t rate, std::uint64_t frames,
                       const char* video, const char* audio) {
    kvn_fileinfo record;
    record.width = width;
    record.height = height;
    record.frame_rate = rate;
    record.frame_count = frames;
    record.video_codec = video;
    record.audio_codec = audio;
    return record;
}

TEST(FileinfoText, DetailsPerKind) {
    // 90000 frames at 25 a second are 3600 seconds, so the hours appear. A single frame has no
    // duration, and at a rate of 1 it loses the fps as well. Sound alone keeps the slash before
    // its codec.
    const struct {
        kvn_fileinfo record;
        const char* details;
    } cases[] = {
        {record_of(1920, 1080, 1, 1, "jpg", ""), "1920x1080 / jpg"},
        {record_of(1920, 1080, 25, 3725, "h264", "aac"), "1920x1080 / 25 fps / 02:29 / h264/aac"},
        {record_of(1280, 720, 25, 90000, "hap", ""), "1280x720 / 25 fps / 01:00:00 / hap"},
        {record_of(640, 360, 30, 1, "mpeg4", ""), "640x360 / 30 fps / mpeg4"},
        {record_of(0, 0, 0, 0, "", "pcm_s16le"), "/pcm_s16le"},
        {record_of(0, 0, 0, 0, "", ""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.details, kvn_fileinfo_text::details(c.record));
}

TEST(FileinfoText, DragCount) {
    // Zero is worded like one file.
    EXPECT_EQ(" 1 File", kvn_fileinfo_text::drag_count(0));
    EXPECT_EQ(" 1 File", kvn_fileinfo_text::drag_count(1));
    EXPECT_EQ(" 3 Files", kvn_fileinfo_text::drag_count(3));
}

}  // namespace
