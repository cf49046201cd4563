// The camera filter and its pin: the one media type, buffer negotiation over
// the frame block, samples and their times, the capture-pin queries, the
// stream capabilities and the camera settings behind them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "camfeed_factory_table.h"
#include "ckvn_stream.h"
#include "ckvn_vidcamfeed.h"
#include "foundation/system/kvn_camera_filter_registration.h"
#include "kvn_camfeed_fixture.h"
#include "kvn_virtual_camera_settings.h"
#include "support/kvn_test_child_process.h"

namespace {

using namespace kvn_camfeed_test;

// Exercises the camera filter and its pin the way a capture host does. A filter is made through
// the library's class function, its pin is asked for types, capabilities and buffers, and samples
// are then taken either by direct calls or by connecting an input and running the stream. Settings
// are stored before the filter is made, so that it starts out with them. Connecting or negotiating
// a buffer opens the shared frame block, which must happen before a sample can be filled. The
// objects are reference counted, so the owning pointer calls Release instead of delete.
struct filter_release {
    void operator()(CUnknown* filter) const { filter->Release(); }
};
using filter_ptr = std::unique_ptr<Ckvn_VidCamfeed, filter_release>;

// Adds to the shared fixture a way to make the filter and one to read a type's format block.
class CamfeedFilter : public camfeed_test {
protected:
    // The reference made with the object passes to the returned pointer, which releases it at the
    // end of the test. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    filter_ptr make_filter() {
        CUnknown* made = nullptr;
        EXPECT_EQ(DllGetClassObject(CLSID_Camfeed, &made), S_OK);
        return filter_ptr(static_cast<Ckvn_VidCamfeed*>(made));
    }
    // The format is a plain run of bytes, so it is copied into a real header instead of being
    // cast. It must be at least as long as that header.
    static VIDEOINFOHEADER info_of(const CMediaType& type) {
        VIDEOINFOHEADER info{};
        std::memcpy(&info, type.Format(), sizeof info);
        return info;
    }
};

TEST_F(CamfeedFilter, TheClassAndTheBlockShareTheProgramsName) {
    // The library and the program each carry the class id; if the two texts differed, what the
    // program registers would not be what the library answers to.
    EXPECT_EQ(CLSID_Camfeed.text(), std::string(kvn_camera_filter::class_id));
    EXPECT_EQ(PIN_CATEGORY_CAPTURE.text(), "{FB6C4281-0353-11D1-905F-0000C0CC16BA}");
    CUnknown* none = nullptr;
    // An unknown class must also leave the out pointer null, so that a caller cannot mistake it
    // for an object.
    EXPECT_EQ(DllGetClassObject(GUID_NULL, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(CamfeedFilter, TheMediaTypeIsUncompressed32BitRgbBottomUpAtTheSettingsSize) {
    store_settings("width=64\nheight=48\nfps=25\n");
    const filter_ptr filter = make_filter();
    Ckvn_Stream& pin = *filter->Stream();
    EXPECT_EQ(pin.Name(), "Kovanta_01");
    CMediaType type;
    ASSERT_EQ(pin.GetMediaType(0, &type), S_OK);
    EXPECT_EQ(type.majortype, MEDIATYPE_Video);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_RGB32);
    EXPECT_EQ(type.formattype, FORMAT_VideoInfo);
    EXPECT_TRUE(type.bFixedSizeSamples);
    EXPECT_FALSE(type.bTemporalCompression);
    // Four bytes per pixel with no row padding: 64 x 48 x 4 = 12288.
    EXPECT_EQ(type.lSampleSize, 64u * 48u * 4u);
    ASSERT_EQ(type.FormatLength(), 88u);
    // The format block as a host reads it: rectangles and rates empty, the
    // frame time at 40, the bitmap header at 48.
    const std::uint8_t* bytes = type.Format();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
    // Puts the bytes together lowest first, so the check is on the layout itself and not on the
    // struct the code was compiled with.
    const auto le32 = [&](int at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    // The frame time is a 64-bit count of 100 ns units, 10000000 / 25 = 400000. Its upper half, at
    // 44, is therefore 0.
    EXPECT_EQ(le32(40), 400000u);
    EXPECT_EQ(le32(44), 0u);
    EXPECT_EQ(le32(48), 40u);
    EXPECT_EQ(le32(52), 64u);
    EXPECT_EQ(le32(56), 48u) << "a positive height: rows run bottom-up";
    // One plane at offset 60 and 32 bits per pixel at 62, both 16-bit fields.
    EXPECT_EQ(bytes[60] | bytes[61] << 8, 1);
    EXPECT_EQ(bytes[62] | bytes[63] << 8, 32);
    EXPECT_EQ(le32(64), BI_RGB);
    EXPECT_EQ(le32(68), 64u * 48u * 4u);
    // The rest of the bitmap header, its resolution and palette fields, stays 0. The block ends at
    // 48 + 40 = 88.
    for (int i = 72; i < 88; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(CamfeedFilter, OnlyThePinsOwnTypeIsOfferedAndAccepted) {
    const filter_ptr filter = make_filter();
    Ckvn_Stream& pin = *filter->Stream();
    CMediaType type;
    // Index 0 is the only type. A negative index is an error, while one past the end is the
    // regular sign that a listing is over.
    EXPECT_EQ(pin.GetMediaType(-1, &type), E_INVALIDARG);
    EXPECT_EQ(pin.GetMediaType(1, &type), VFW_S_NO_MORE_ITEMS);
    ASSERT_EQ(pin.GetMediaType(0, &type), S_OK);
    EXPECT_EQ(pin.CheckMediaType(&type), S_OK);
    struct change {
        const char* what;
        void (*apply)(CMediaType&);
    };
    // Each entry spoils one thing in an otherwise accepted type. The last flips the lowest bit at
    // offset 52, the width, turning 320 into 321, so one differing bit in the format is enough for
    // a refusal.
    const change changes[] = {
        {"major type", [](CMediaType& t) { t.majortype = GUID_NULL; }},
        {"subtype", [](CMediaType& t) { t.subtype = GUID_NULL; }},
        {"format type", [](CMediaType& t) { t.formattype = GUID_NULL; }},
        {"format length", [](CMediaType& t) { t.format.push_back(0); }},
        {"a format byte", [](CMediaType& t) { t.format[52] ^= 1; }},
    };
    for (const change& c : changes) {
        // Works on a fresh copy, so that the changes do not add up from case to case.
        CMediaType other = type;
        c.apply(other);
        EXPECT_EQ(pin.CheckMediaType(&other), E_INVALIDARG) << c.what;
    }
    EXPECT_EQ(pin.CheckMediaType(nullptr), E_INVALIDARG);
}

// The two intervals differ on purpose. The type carries 10000000 / fps, which is 333333 at 30,
// while the capability carries whole milliseconds: 33 ms is 330000. At 25 both are 400000.
struct caps_case {
    const char* settings;
    int width, height;
    REFERENCE_TIME type_interval, caps_interval;
    std::int32_t bits;
};

// The base fixture is already a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CamfeedCaps : public CamfeedFilter, public ::testing::WithParamInterface<caps_case> {};

TEST_P(CamfeedCaps, EveryIndexGivesTheOneCapability) {
    const caps_case& c = GetParam();
    store_settings(c.settings);
    const filter_ptr filter = make_filter();
    IAMStreamConfig* config = nullptr;
    // A successful query adds a reference to the filter, which the test gives back by hand at its
    // end. filter_ptr releases only its own.
    ASSERT_EQ(filter->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
    int count = 0;
    int size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(size, 128);
    // One capability is reported, yet index 5 gets the same answer as index 0: the index does not
    // choose anything.
    for (const int index : {0, 5}) {
        CMediaType* type = nullptr;
        std::uint8_t bytes[128];
        ASSERT_EQ(config->GetStreamCaps(index, &type, bytes), S_OK);
        // The caller owns the type it gets, so it is wrapped at once and freed even if a later
        // check ends the test.
        const std::unique_ptr<CMediaType> owned(type);
        VIDEO_STREAM_CONFIG_CAPS caps{};
        std::memcpy(&caps, bytes, sizeof caps);
        EXPECT_EQ(caps.guid, FORMAT_VideoInfo);
        EXPECT_EQ(caps.InputSize.cx, c.width);
        EXPECT_EQ(caps.MaxOutputSize.cy, c.height);
        EXPECT_EQ(caps.MinFrameInterval, c.caps_interval);
        EXPECT_EQ(caps.MaxFrameInterval, c.caps_interval);
        EXPECT_EQ(caps.MinBitsPerSecond, c.bits);
        EXPECT_EQ(caps.MaxBitsPerSecond, c.bits);
        // Unlike the type from GetMediaType, the one given with the capabilities is not marked as
        // having samples of fixed size.
        EXPECT_FALSE(type->bFixedSizeSamples);
        EXPECT_EQ(info_of(*type).AvgTimePerFrame, c.type_interval);
        EXPECT_EQ(info_of(*type).bmiHeader.biSizeImage, static_cast<std::uint32_t>(c.width * c.height * 4));
    }
    filter->Release();  // the interface's reference
}

// The bit rate counts 25 frames a second whatever fps says. A rate of 0 or less reads as 30, and
// one bad side resets both: width 0 with height 100 gives 320 x 240. At 4096 x 4096 the product is
// about 13.4 billion, past 32 bits, so it is held at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Table, CamfeedCaps,
    ::testing::Values(caps_case{"", 320, 240, 333333, 330000, 320 * 240 * 4 * 8 * 25},
                      caps_case{"fps=25\n", 320, 240, 400000, 400000, 320 * 240 * 4 * 8 * 25},
                      caps_case{"fps=0\n", 320, 240, 333333, 330000, 320 * 240 * 4 * 8 * 25},
                      caps_case{"fps=-4\n", 320, 240, 333333, 330000, 320 * 240 * 4 * 8 * 25},
                      caps_case{"width=0\nheight=100\n", 320, 240, 333333, 330000, 320 * 240 * 4 * 8 * 25},
                      caps_case{"width=4096\nheight=4096\n", 4096, 4096, 333333, 330000, INT32_MAX}));

TEST_F(CamfeedFilter, TheCategoryQueriesAnswerCapture) {
    const filter_ptr filter = make_filter();
    IKsPropertySet* properties = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)), S_OK);
    GUID category{};
    std::uint32_t returned = 0;
    std::uint32_t support = 0;
    // The property set is checked before the id: a foreign set and a foreign id in the right set
    // have errors of their own.
    EXPECT_EQ(properties->Get(GUID_NULL, 0, nullptr, 0, &category, 16, &returned), E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(properties->Get(AMPROPSETID_Pin, 1, nullptr, 0, &category, 16, &returned), E_PROP_ID_UNSUPPORTED);
    // With neither a buffer nor a place for the size there is nothing to answer into, hence the
    // pointer error.
    EXPECT_EQ(properties->Get(AMPROPSETID_Pin, 0, nullptr, 0, nullptr, 16, nullptr), E_POINTER);
    // Asking with no buffer is how a host learns the size; it gets the 16 bytes of a GUID back.
    EXPECT_EQ(properties->Get(AMPROPSETID_Pin, 0, nullptr, 0, nullptr, 0, &returned), S_OK);
    EXPECT_EQ(returned, 16u);
    // A buffer one byte short is refused, so no partial GUID is handed out.
    EXPECT_EQ(properties->Get(AMPROPSETID_Pin, 0, nullptr, 0, &category, 15, &returned), E_UNEXPECTED);
    EXPECT_EQ(properties->Get(AMPROPSETID_Pin, 0, nullptr, 0, &category, 16, &returned), S_OK);
    EXPECT_EQ(category, PIN_CATEGORY_CAPTURE);
    EXPECT_EQ(properties->QuerySupported(GUID_NULL, 0, &support), E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(properties->QuerySupported(AMPROPSETID_Pin, 7, &support), E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(properties->QuerySupported(AMPROPSETID_Pin, 0, &support), S_OK);
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET);
    // The category can only be read, as the support flags just checked say as well.
    EXPECT_EQ(properties->Set(AMPROPSETID_Pin, 0, nullptr, 0, &category, 16), E_NOTIMPL);
    filter->Release();
}

TEST_F(CamfeedFilter, SetFormatChangesNothing) {
    const filter_ptr filter = make_filter();
    Ckvn_Stream& pin = *filter->Stream();
    CMediaType other;
    ASSERT_EQ(pin.GetMediaType(0, &other), S_OK);
    VIDEOINFOHEADER info = info_of(other);
    info.bmiHeader.biWidth = 640;
    other.SetFormat(&info, sizeof info);
    // The call reports success although the width of 640 is ignored, so a host has to read the
    // format back to learn what it will get.
    EXPECT_EQ(pin.SetFormat(&other), S_OK);
    CMediaType* now = nullptr;
    ASSERT_EQ(pin.GetFormat(&now), S_OK);
    const std::unique_ptr<CMediaType> owned(now);
    EXPECT_EQ(info_of(*now).bmiHeader.biWidth, 320);
}

TEST_F(CamfeedFilter, DecideBufferSizeOpensTheBlockAndAsksForOneFrame) {
    store_settings("width=16\nheight=8\n");
    const filter_ptr filter = make_filter();
    Ckvn_Stream& pin = *filter->Stream();
    struct size_case {
        const char* what;
        HRESULT answer;
        std::optional<std::int32_t> granted;
        HRESULT expected;
    };
    // The allocator's own refusal is passed on as it is. Otherwise the granted size decides: a
    // frame needs 16 x 8 x 4 = 512 bytes, so 511 fails and 576 is accepted.
    const size_case cases[] = {
        {"granted", S_OK, std::nullopt, S_OK},
        {"refused", E_INVALIDARG, std::nullopt, E_INVALIDARG},
        {"smaller", S_OK, 16 * 8 * 4 - 1, E_FAIL},
        {"larger", S_OK, 16 * 8 * 4 + 64, S_OK},
    };
    for (const size_case& c : cases) {
        fake_allocator allocator;
        allocator.answer = c.answer;
        allocator.granted_size = c.granted;
        // The fields are count, size, alignment and prefix. The pin replaces the 7 and the 3 with
        // one buffer of one frame, and leaves the host's alignment of 16 and prefix of 2 alone.
        ALLOCATOR_PROPERTIES request{7, 3, 16, 2};
        EXPECT_EQ(pin.DecideBufferSize(&allocator, &request), c.expected) << c.what;
        ASSERT_TRUE(allocator.asked) << c.what;
        EXPECT_EQ(allocator.asked->cBuffers, 1) << c.what;
        EXPECT_EQ(allocator.asked->cbBuffer, 16 * 8 * 4) << c.what;
        EXPECT_EQ(allocator.asked->cbAlign, 16) << c.what;
        EXPECT_EQ(allocator.asked->cbPrefix, 2) << c.what;
        // Every negotiation after the first reuses the open block.
        EXPECT_TRUE(pin.Reader().IsOpen()) << c.what;
        EXPECT_EQ(pin.Reader().PayloadSize(), 16 * 8 * 4) << c.what;
    }
}

TEST_F(CamfeedFilter, AReconnectionReusesTheOpenBlock) {
    const filter_ptr filter = make_filter();
    Ckvn_Stream& pin = *filter->Stream();
    recording_input first;
    ASSERT_EQ(pin.Connect(&first), S_OK);
    ASSERT_TRUE(pin.Reader().IsOpen());
    EXPECT_EQ(pin.Disconnect(), S_OK);
    recording_input second;
    // The second connection negotiates again while the pin's reader already has its block, and
    // must get through with that one.
    EXPECT_EQ(pin.Connect(&second), S_OK) << "not out of memory";
    EXPECT_TRUE(pin.IsConnected());
    // Streaming over the second connection shows that the block still delivers frames, and not
    // just that the negotiation passed.
    ASSERT_EQ(filter->Run(), S_OK);
    ASSERT_TRUE(second.wait_for(2));
    filter->Stop();
    EXPECT_EQ(second.times.size(), 2u);
}

TEST_F(CamfeedFilter, ABlockThatCannotBeOpenedIsOutOfMemory) {
    // A block whose header claims nothing, held by another user of it.
    const int holder = shm_open(("/" + block_name()).c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(holder, 0);
    // The new length is filled with zeros, which is what makes the header empty.
    ASSERT_EQ(ftruncate(holder, 2048), 0);
    // An flock belongs to one opening of the file, so this lock stands against another opening
    // even within the same process. It ends with the close below.
    flock(holder, LOCK_SH);
    const filter_ptr filter = make_filter();
    fake_allocator allocator;
    ALLOCATOR_PROPERTIES request{};
    // The failure comes from opening the block and is told apart from a short grant, which gives
    // E_FAIL.
    EXPECT_EQ(filter->Stream()->DecideBufferSize(&allocator, &request), E_OUTOFMEMORY);
    close(holder);
}

TEST_F(CamfeedFilter, FillBufferCopiesWhatTheBlockAndTheSampleHoldAndStampsTheFrameTimes) {
    store_settings("width=4\nheight=2\nfps=25\n");
    const filter_ptr filter = make_filter();
    Ckvn_Stream& pin = *filter->Stream();
    EXPECT_EQ(pin.FillBuffer(nullptr), E_POINTER);
    std::vector<std::uint8_t> big(64, 0xEE);
    // A sample with a proper buffer still fails before the negotiation, because that is what opens
    // the block.
    CMediaSample early(big.data(), 32);
    EXPECT_EQ(pin.FillBuffer(&early), E_FAIL) << "no block yet";
    fake_allocator allocator;
    ALLOCATOR_PROPERTIES request{};
    ASSERT_EQ(pin.DecideBufferSize(&allocator, &request), S_OK);

    // Plays the program's part: a second user of the same block, opened with the same payload of 4
    // x 2 x 4 = 32 bytes. The bytes 1 to 32 make each position recognisable after the copy.
    SharedFrameBuffer writer;
    ASSERT_TRUE(writer.Open(block_name(), 32, 1000));
    std::uint8_t* frame = writer.Lock();
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 32; ++i) frame[i] = static_cast<std::uint8_t>(i + 1);
    writer.Unlock();

    // A sample without memory is passed over with success instead of ending the stream.
    CMediaSample none(nullptr, 32);
    EXPECT_EQ(pin.FillBuffer(&none), S_OK);
    EXPECT_FALSE(none.Time()) << "nothing filled, nothing stamped";

    // No streaming thread runs here, so its start is called by hand; it sets the frame count to 0,
    // from which the times are worked out.
    pin.OnThreadCreate();
    // The copy takes the smaller of payload and buffer: 32 of these 64 bytes, then all 8 of the
    // smaller sample further down.
    CMediaSample larger(big.data(), 64);
    ASSERT_EQ(pin.FillBuffer(&larger), S_OK);
    EXPECT_EQ(big[0], 1);
    EXPECT_EQ(big[31], 32);
    EXPECT_EQ(big[32], 0xEE) << "past the payload the buffer keeps its bytes";
    // Frame n runs from n x 400000 to (n + 1) x 400000 at 25 frames a second, and its media time
    // from n to n + 1.
    EXPECT_EQ(larger.Time(), std::make_pair(REFERENCE_TIME{0}, REFERENCE_TIME{400000}));
    EXPECT_EQ(larger.MediaTime(), std::make_pair(std::int64_t{0}, std::int64_t{1}));
    EXPECT_TRUE(larger.IsSyncPoint());

    std::vector<std::uint8_t> small(8, 0);
    CMediaSample smaller(small.data(), 8);
    ASSERT_EQ(pin.FillBuffer(&smaller), S_OK);
    EXPECT_EQ(small[7], 8);
    // The count went up by one with the sample before, and a cut-off copy is stamped like a full
    // one.
    EXPECT_EQ(smaller.Time(), std::make_pair(REFERENCE_TIME{400000}, REFERENCE_TIME{800000}));
    EXPECT_EQ(smaller.MediaTime(), std::make_pair(std::int64_t{1}, std::int64_t{2}));
}

TEST_F(CamfeedFilter, ARestartedStreamBeginsAgainAtFrameZeroAndABlockOfItsOwnIsBlack) {
    store_settings("width=4\nheight=2\n");
    const filter_ptr filter = make_filter();
    recording_input input;
    ASSERT_EQ(filter->Stream()->Connect(&input), S_OK);
    ASSERT_TRUE(input.agreed);
    EXPECT_EQ(filter->Stream()->Connect(&input), VFW_E_ALREADY_CONNECTED);
    // The connection is made once and kept over both runs; only the stream is stopped and started.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(filter->Run(), S_OK);
        ASSERT_TRUE(input.wait_for(static_cast<std::size_t>(2 * (run + 1))));
        filter->Stop();
        // Raises the number of samples the input takes, so the second run can add two more to the
        // same record.
        input.take += 2;
    }
    ASSERT_EQ(input.times.size(), 4u);
    EXPECT_EQ(input.times[1].first, 333333);
    // The frame count starts over with each run, so the recorded start times read 0, 333333, 0,
    // 333333.
    EXPECT_EQ(input.times[2].first, 0) << "after stop and run";
    EXPECT_EQ(input.times[3].first, 333333);
    // Nobody has written to the block, so its bytes are still zero, which shows as black.
    for (const std::uint8_t first : input.first_bytes) EXPECT_EQ(first, 0);
    // A plain stop does not count as the end of the stream; only the failure in the next test
    // does.
    EXPECT_FALSE(input.ended);
}

TEST_F(CamfeedFilter, AFailedSampleEndsTheStreamDownstreamAndReportsTheAbort) {
    const filter_ptr filter = make_filter();
    recording_input input;
    ASSERT_EQ(filter->Stream()->Connect(&input), S_OK);
    // A holder that dies inside the lock: the next wait is abandoned.
    kvn_test::child_process holder([](const kvn_test::child_process::channel& parent) {
        SharedFrameBuffer mine;
        if (!mine.Open(block_name(), 320 * 240 * 4, 1000) || !mine.Lock()) return 10;
        parent.signal();
        parent.wait();
        return 0;
    });
    // The signal comes once the child holds the lock. Killing it any earlier could leave the lock
    // free, and the stream would run normally.
    ASSERT_TRUE(holder.wait_signal());
    holder.kill_now();
    ASSERT_EQ(filter->Run(), S_OK);
    ASSERT_TRUE(input.wait_for(1));
    filter->Stop();
    // The failed fill delivers no sample. The input is told that the stream ended, and the filter
    // reports the abort together with the error code of the fill.
    EXPECT_TRUE(input.ended);
    EXPECT_TRUE(input.times.empty());
    const auto event = filter->LastEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->first, CSource::EC_ERRORABORT);
    EXPECT_EQ(event->second, E_FAIL);
}

TEST_F(CamfeedFilter, TheLibraryMayUnloadOnceItsObjectsAreGone) {
    {
        // The inner scope matters: the filter is released at its closing brace, and only then may
        // the library answer that it can go.
        const filter_ptr filter = make_filter();
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(CamfeedFilter, SettingsRecordTheirDefaultsAndKeepWhatIsStored) {
    // Reading with nothing stored writes the defaults back, which is why the file holds all three
    // keys afterwards.
    const kvn_virtual_camera_settings first = ReadVirtualCameraSettings();
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 240);
    EXPECT_EQ(first.fps, 30);
    const std::string recorded = user_settings();
    EXPECT_NE(recorded.find("width=320"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("height=240"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("fps=30"), std::string::npos) << recorded;

    // Values that are present but unusable are replaced only in what the filter uses. The stored
    // text keeps the 0 and the -5.
    store_settings("width=0\nheight=-5\nfps=0\n");
    const filter_ptr filter = make_filter();
    EXPECT_EQ(filter->Stream()->Width(), 320);
    EXPECT_EQ(filter->Stream()->Height(), 240);
    EXPECT_EQ(filter->Stream()->FrameInterval(), 333333) << "a rate of 0 reads as 30";
    const std::string kept = user_settings();
    EXPECT_NE(kept.find("width=0"), std::string::npos) << kept;
    EXPECT_NE(kept.find("height=-5"), std::string::npos) << kept;
}

}  // namespace
