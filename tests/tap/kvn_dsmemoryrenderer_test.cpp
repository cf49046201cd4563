// The memory video renderer: which media types it takes, in which order it
// refuses the others, and what its receiver gets for each sample.
#include <gtest/gtest.h>

#include <vector>

#include "dsmemoryrenderer.h"
#include "platform/capture/kvn_dshow_filter_graph.h"
#include "platform/capture/kvn_dshow_video_types.h"

using namespace kvn_dshow;

namespace {

// The height is written into the header again after video_type, so its sign is the caller's:
// rgb_type(4, -3) holds -3.
AM_MEDIA_TYPE rgb_type(int width, int height) {
    AM_MEDIA_TYPE type = video_type({kvn_fourcc_bgr32, width, height, 25});
    VIDEOINFOHEADER header;
    type.video_info(header);
    header.bmiHeader.biHeight = height;
    type.set_video_info(header);
    return type;
}

// Holds the pointer as it was handed over, not a copy of the pixels. The tests can so compare
// addresses, but the buffer must outlive any look at its contents.
struct recorded_frame {
    const std::uint8_t* pixels;
    std::int64_t bytes;
    std::int32_t number;
    bool flag;
};

struct recording_receiver : DSMemoryReceiver {
    std::vector<recorded_frame> frames;
    void OnFrame(const std::uint8_t* pixels, std::int64_t bytes, std::int32_t number, bool flag) override {
        frames.push_back({pixels, bytes, number, flag});
    }
};

// A type with two faults shows which check comes first. Audio alone gives E_FAIL, but audio with
// FORMAT_VideoInfo2 gives E_INVALIDARG, so the format type is looked at before the major type.
TEST(DSMemoryRenderer, RefusesTypesInItsOrder) {
    DSMemoryRenderer renderer;
    AM_MEDIA_TYPE video2 = rgb_type(4, 4);
    video2.formattype = FORMAT_VideoInfo2;
    AM_MEDIA_TYPE audio = rgb_type(4, 4);
    audio.majortype = MEDIATYPE_Audio;
    AM_MEDIA_TYPE audio_info2 = audio;
    audio_info2.formattype = FORMAT_VideoInfo2;
    AM_MEDIA_TYPE rgb24 = rgb_type(4, 4);
    rgb24.subtype = MEDIASUBTYPE_RGB24;
    // Also a 32-bit format, yet refused: the subtype has to match, not just the pixel size.
    AM_MEDIA_TYPE argb = rgb_type(4, 4);
    argb.subtype = MEDIASUBTYPE_ARGB32;
    AM_MEDIA_TYPE yuy2 = video_type({kvn_fourcc_yuyv, 4, 4, 25});
    const AM_MEDIA_TYPE rgb = rgb_type(4, 4);
    struct row {
        const AM_MEDIA_TYPE* type;
        HRESULT expected;
    };
    for (const row& r : {row{nullptr, E_POINTER}, row{&video2, E_INVALIDARG}, row{&audio_info2, E_INVALIDARG},
                         row{&audio, E_FAIL}, row{&rgb24, DDERR_INVALIDPIXELFORMAT},
                         row{&argb, DDERR_INVALIDPIXELFORMAT}, row{&yuy2, DDERR_INVALIDPIXELFORMAT}, row{&rgb, S_OK}})
        EXPECT_EQ(renderer.CheckMediaType(r.type), r.expected);
}

TEST(DSMemoryRenderer, HandsEverySampleOverWithTheNegotiatedSize) {
    DSMemoryRenderer renderer;
    // The negative height must come back as 3 from get_height.
    const AM_MEDIA_TYPE type = rgb_type(4, -3);
    EXPECT_EQ(renderer.SetMediaType(&type), S_OK);
    EXPECT_EQ(renderer.get_width(), 4);
    EXPECT_EQ(renderer.get_height(), 3);

    // One full frame: 4 x 3 pixels of 4 bytes make 48 bytes.
    std::vector<std::uint8_t> pixels(4 * 3 * 4, 7);
    IMediaSample sample(pixels.data(), pixels.size());
    // Without a receiver only the pointer call's result comes back.
    EXPECT_EQ(renderer.DoRenderSample(&sample), S_OK);
    recording_receiver receiver;
    renderer.set_receiver(&receiver);
    EXPECT_EQ(renderer.DoRenderSample(&sample), S_OK);
    EXPECT_EQ(renderer.DoRenderSample(&sample), S_OK);
    // A sample shorter than the frame is not handed over.
    IMediaSample short_sample(pixels.data(), pixels.size() - 1);
    EXPECT_EQ(renderer.DoRenderSample(&short_sample), S_OK);
    // Four calls leave two frames: the first had no receiver and the last was one byte short, 47
    // of 48.
    ASSERT_EQ(receiver.frames.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The same address shows that the renderer passes the sample's own buffer on without
        // copying it.
        EXPECT_EQ(receiver.frames[i].pixels, pixels.data());
        EXPECT_EQ(receiver.frames[i].bytes, 48);
        // Numbers start at 0 with the first frame handed over; the sample rendered before there
        // was a receiver used up none.
        EXPECT_EQ(receiver.frames[i].number, static_cast<std::int32_t>(i));
        EXPECT_FALSE(receiver.frames[i].flag);
    }
}

// Follows one renderer through Pause, Run and Stop and counts the frames after each step. The pin
// is connected by hand, without a graph, so the type has to be offered and set before any sample
// is sent.
TEST(DSMemoryRenderer, APausedGraphHandsOverItsFirstSampleOnly) {
    auto renderer = std::make_shared<DSMemoryRenderer>();
    recording_receiver receiver;
    renderer->set_receiver(&receiver);
    const AM_MEDIA_TYPE type = rgb_type(2, 2);
    ASSERT_TRUE(renderer->EnumPins().front()->QueryAccept(type));
    renderer->on_connected(*renderer->EnumPins().front(), type);
    // 2 x 2 pixels of 4 bytes make 16, a full frame, so no sample is held back for being short.
    std::vector<std::uint8_t> pixels(16, 1);
    const IPin& input = *renderer->EnumPins().front();
    renderer->Pause();
    renderer->receive(input, pixels.data(), pixels.size(), 0);
    // The second sample in the paused state is dropped, so the count stays at 1.
    renderer->receive(input, pixels.data(), pixels.size(), 1);
    EXPECT_EQ(receiver.frames.size(), 1u);
    renderer->Run();
    // Running lifts the limit of one sample, and the count goes to 2.
    renderer->receive(input, pixels.data(), pixels.size(), 2);
    EXPECT_EQ(receiver.frames.size(), 2u);
    renderer->Stop();
    // Once stopped, the renderer hands over nothing, not even a first sample as it does when
    // paused.
    renderer->receive(input, pixels.data(), pixels.size(), 3);
    EXPECT_EQ(receiver.frames.size(), 2u);
}

}  // namespace
