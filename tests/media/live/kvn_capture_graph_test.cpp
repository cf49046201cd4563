// The capture graph over fake devices: its exceptions and their trails,
// filters and pins by name and index, device names and the capture stream
// from a device through the sample grabber into the null renderer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/capture/CGraph.h"
#include "platform/capture/kvn_dshow_capture_graph_builder.h"
#include "platform/capture/kvn_dshow_sample_grabber.h"
#include "platform/capture/kvn_dshow_video_types.h"
#include "support/kvn_test_env.h"

using namespace kvn_dshow;

namespace {

// Fake devices for a graph: entries named by the test.
class listed_devices : public kvn_capture_system {
public:
    explicit listed_devices(std::vector<kvn_fake_capture_entry> entries) : entries_(std::move(entries)) {}
    // Equal names are kept, and a name's position is the index that open() takes.
    std::vector<std::string> device_names() const override {
        std::vector<std::string> names;
        for (const auto& entry : entries_) names.push_back(entry.name);
        return names;
    }
    // The body comes after the include of the fake device's header below, because make_unique
    // needs the complete type.
    std::unique_ptr<kvn_capture_device> open(std::size_t index, int& reason) const override;

private:
    std::vector<kvn_fake_capture_entry> entries_;
};

}  // namespace

#include "platform/capture/kvn_fake_capture_device.h"

namespace {

std::unique_ptr<kvn_capture_device> listed_devices::open(std::size_t index, int& reason) const {
    reason = 0;
    // An index past the end gives null with reason still 0, so a caller can tell it from a device
    // that failed with an errno.
    if (index >= entries_.size()) return nullptr;
    return std::make_unique<kvn_fake_capture_device>(entries_[index]);
}

// A call that does not throw gives a text that matches none of the expected messages, so the
// comparison fails readably. Exceptions of other types pass through to the test framework.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return "(nothing thrown)";
}

// A code of 0 means that there is no system error: the message gets no code line, and code()
// answers E_UNEXPECTED instead.
TEST(CaptureGraphException, FormatCodeAndCut) {
    const Exception plain(0, "Filter '%s' not found!", "Cam");
    EXPECT_EQ(plain.message(), "Filter 'Cam' not found!");
    EXPECT_EQ(plain.code(), E_UNEXPECTED);

    const Exception coded(result_from_errno(ENOENT), "Unable to bind filter");
    // rfind with position 0 matches only at the start, so this is a prefix check. ENOENT is 2,
    // which shows up as the low digits of 80070002.
    EXPECT_EQ(coded.message().rfind("Unable to bind filter\nError code : 80070002\n", 0), 0u);
    // The system's own text follows the code line. Its wording can differ between systems, so just
    // its presence is checked.
    EXPECT_GT(coded.message().size(), std::string("Unable to bind filter\nError code : 80070002\n").size());
    EXPECT_EQ(coded.code(), result_from_errno(ENOENT));

    // For this code no system text is found, and the message ends right after the code line.
    const Exception without_text(E_FAIL, "x");
    EXPECT_EQ(without_text.message(), "x\nError code : 80004005\n");

    const std::string long_name(2000, 'n');
    // The 2000 characters are cut to 1023 rather than overflowing or failing.
    EXPECT_EQ(Exception(0, "%s", long_name.c_str()).message().size(), 1023u);

    // Rethrow puts its own line in front of the message and throws, which is how a trail grows
    // from the inner call outwards.
    EXPECT_EQ(message_of([] { Exception(0, "cause").Rethrow("CGraph::Outer"); }), "In CGraph::Outer()\ncause");
}

// The graph holds one null renderer with a single input pin and no output pin. Input index 1 and
// output index 0 are therefore both just past the end.
TEST(CaptureGraph, NameAndPinFailuresCarryTheirTrails) {
    CGraph graph(std::make_shared<listed_devices>(std::vector<kvn_fake_capture_entry>{}));
    graph.AddFilter(CLSID_NullRenderer, L"NullRenderer");
    struct row {
        std::function<void()> action;
        std::string expected;
    };
    // RemoveFilter is the one row whose message has no leading line with the method's name. Code
    // 80040154 is the COM result for a class that is not registered, as the made-up GUID is not.
    const row rows[] = {
        {[&] { graph.GetPin(L"NullRenderer", 1, false); },
         "In CGraph::GetPin()\n failed for Filter 'NullRenderer'- Input Pin index '1' out of range"},
        {[&] { graph.GetPin(L"NullRenderer", 0, true); },
         "In CGraph::GetPin()\n failed for Filter 'NullRenderer'- Output Pin index '0' out of range"},
        {[&] { graph.GetPinCount(L"Nobody", true); }, "In CGraph::GetPinCount()\n failed - Filter 'Nobody' not found"},
        {[&] { graph.ConnectedTo(L"Nobody", 0, true); },
         "In CGraph::ConnectedTo()\n failed - Filter 'Nobody' not found"},
        {[&] { graph.RemoveFilter(L"Nobody"); }, " failed - Filter 'Nobody' not found"},
        {[&] {
             graph.AddFilter(GUID{1, 2, 3, {}}, L"Made");
         },
         "In CGraph::AddFilter()\nUnable to create filter Made\nError code : 80040154\n"},
        {[&] { graph.Connect(L"NullRenderer", L"NullRenderer", nullptr, 0, 0); },
         "In CGraph::Connect()\n failed for Filter 'NullRenderer'- Output Pin index '0' out of range"},
        {[&] { graph.AddSourceFilter(L"/tmp/clip.avi", L"Source", GUID_NULL); },
         "In CGraph::AddSourceFilter()\nUnable to add a source filter to graph for /tmp/clip.avi"},
    };
    // Just the start of each message is compared, because system text may follow the expected
    // part.
    for (const row& r : rows) EXPECT_EQ(message_of(r.action).rfind(r.expected, 0), 0u) << message_of(r.action);
    // A failed add must leave no entry under its name. HasFilter is asked without GetFilter before
    // it, since GetFilter would itself create the entry.
    EXPECT_FALSE(graph.HasFilter(L"Made"));
    EXPECT_FALSE(graph.HasFilter(L"Source"));
    EXPECT_EQ(graph.GetPinCount(L"NullRenderer", false), 1u);
}

TEST(CaptureGraph, AnEmptyEntryCountsAsPresentButHasNoPins) {
    CGraph graph(std::make_shared<listed_devices>(std::vector<kvn_fake_capture_entry>{}));
    // Looking up an unknown name returns null but leaves an empty entry behind, so the order of
    // these two lines matters. HasFilter returning true does not mean that there is a filter to
    // use, and RefreshPins still reports the name as not found.
    EXPECT_EQ(graph.GetFilter(L"Ghost"), nullptr);
    EXPECT_TRUE(graph.HasFilter(L"Ghost"));
    EXPECT_EQ(message_of([&] { graph.RefreshPins(L"Ghost"); }), "In CGraph::RefreshPins()\nFilter 'Ghost' not found!");
}

TEST(CaptureGraph, GuidToStringWritesThirtyEightCharacters) {
    EXPECT_EQ(CGraph::GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(CGraph::GuidToString(CLSID_SampleGrabber), "{C1F400A0-3F08-11D3-9F0B-006008039E37}");
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(CGraph::GuidToString(CLSID_VideoInputDeviceCategory).size(), 38u);
}

class CaptureGraphDevices : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    std::string frames(const std::vector<std::uint8_t>& bytes) {
        // The name is fixed, so a second call within one test would overwrite the first file.
        const std::string path = (home.root() / "frames.raw").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
};

TEST_F(CaptureGraphDevices, DeviceNamesInOrderAndIndexBeyondThemFindsNothing) {
    // 16 bytes are exactly one 4 x 2 YUYV frame.
    const std::string file = frames(std::vector<std::uint8_t>(16, 0));
    CGraph graph(std::make_shared<listed_devices>(std::vector<kvn_fake_capture_entry>{
        {"USB Video", {kvn_fourcc_yuyv, 4, 2, 25}, file}, {"USB Video", {kvn_fourcc_yuyv, 4, 2, 25}, file}}));
    // The old entry shows that GetDeviceNames replaces the contents of the vector rather than
    // adding to them.
    std::vector<std::string> names{"stale"};
    graph.GetDeviceNames(names, CLSID_VideoInputDeviceCategory);
    EXPECT_EQ(names, (std::vector<std::string>{"USB Video", "USB Video"}));
    // A category other than video input gives an empty list, not the video devices.
    graph.GetDeviceNames(names, MEDIATYPE_Audio);
    EXPECT_TRUE(names.empty());
    // With two devices the valid indexes are 0 and 1. Index 2 returns null without throwing and
    // leaves no entry under the name. As both devices share a name, the index alone picks the
    // device, and the name is what the filter is called in the graph.
    EXPECT_EQ(graph.AddDeviceFilter(2, L"USB Video", CLSID_VideoInputDeviceCategory), nullptr);
    EXPECT_FALSE(graph.HasFilter(L"USB Video"));
    EXPECT_NE(graph.AddDeviceFilter(1, L"USB Video", CLSID_VideoInputDeviceCategory), nullptr);
    EXPECT_EQ(graph.GetPinCount(L"USB Video", true), 1u);
    EXPECT_EQ(graph.GetPinMajorType(L"USB Video", 0, true), MEDIATYPE_Video);
}

// Counts the samples a grabber hands over.
struct counting_receiver : ISampleGrabberCB {
    // Atomic because the samples arrive while the test polls the count. The start value of -1 for
    // the first byte cannot be mistaken for a real byte.
    std::atomic<int> samples{0};
    std::atomic<long> last_length{0};
    std::atomic<int> first_byte{-1};
    HRESULT SampleCB(double, IMediaSample* sample) override {
        const std::uint8_t* data = nullptr;
        sample->GetPointer(&data);
        last_length = sample->GetActualDataLength();
        first_byte = data[0];
        // Counted last, so once the test sees a sample in the count, its length and first byte are
        // already stored.
        samples.fetch_add(1);
        return S_OK;
    }
    // Not used here: SetCallback is given method 0, which selects SampleCB.
    HRESULT BufferCB(double, const std::uint8_t*, long) override { return S_OK; }
};

// The grabber is asked for RGB32 while the device delivers YUYV, so connecting them has to bring
// in a conversion. The test then follows the stream through pause, run and stop.
TEST_F(CaptureGraphDevices, StreamRunsFromDeviceThroughGrabberWhileRunningAndConvertsToRgb) {
    // 2 x 2 YUYV grey (luma 235: white, chroma neutral).
    const std::string file = frames({235, 128, 235, 128, 235, 128, 235, 128});
    CGraph graph(std::make_shared<listed_devices>(
        std::vector<kvn_fake_capture_entry>{{"Cam", {kvn_fourcc_yuyv, 2, 2, 200}, file}}));
    auto source = graph.AddDeviceFilter(0, L"Cam", CLSID_VideoInputDeviceCategory);
    auto grabber =
        std::static_pointer_cast<sample_grabber_filter>(graph.AddFilter(CLSID_SampleGrabber, L"SampleGrabber"));
    graph.AddFilter(CLSID_NullRenderer, L"NullRenderer");
    counting_receiver receiver;
    grabber->SetCallback(&receiver, 0);
    AM_MEDIA_TYPE wanted;
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = MEDIASUBTYPE_RGB32;
    // Set before RenderStream, because the media type is settled when the pins connect.
    grabber->SetMediaType(wanted);
    CaptureGraphBuilder2 builder;
    builder.SetFiltergraph(graph.GetGraphBuilder());
    ASSERT_EQ(
        builder.RenderStream(PIN_CATEGORY_PREVIEW, MEDIATYPE_Video, source, grabber, graph.GetFilter(L"NullRenderer")),
        S_OK);
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(graph.GetPin(L"NullRenderer", 0, false)->ConnectionMediaType(connected), S_OK);
    VIDEOINFOHEADER header;
    ASSERT_TRUE(connected.video_info(header));
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_RGB32);
    EXPECT_EQ(header.bmiHeader.biWidth, 2);
    EXPECT_EQ(header.bmiHeader.biHeight, 2);
    // 200 frames a second are 5 ms a frame, or 50,000 units of 100 ns.
    EXPECT_EQ(header.AvgTimePerFrame, 50'000);
    // The device's output leads straight to the grabber's input, so the conversion does not show
    // up as a filter between them.
    EXPECT_EQ(graph.ConnectedTo(L"Cam", 0, true), graph.GetPin(L"SampleGrabber", 0, false));

    auto control = graph.GetMediaControl();
    control->Pause();
    // A paused graph hands no sample to the callback; the count may rise only after Run.
    EXPECT_EQ(receiver.samples.load(), 0);
    control->Run();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver.samples.load() < 3) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    control->StopWhenReady();
    // Taken after the stop and compared again 30 ms later. At 5 ms a frame a stream still running
    // would have added about six samples by then.
    const int stopped_at = receiver.samples.load();
    // 2 x 2 pixels at 4 bytes each are 16 bytes, where the YUYV frame had 8. Luma 235 is white in
    // video range, so it must come out as 255 and not as 235.
    EXPECT_EQ(receiver.last_length.load(), 16);
    EXPECT_EQ(receiver.first_byte.load(), 255);
    // Starts as running, so the stopped state below can only come from GetState.
    FILTER_STATE state = State_Running;
    control->GetState(10000, state);
    EXPECT_EQ(state, State_Stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(receiver.samples.load(), stopped_at);

    // A pin that is not connected disconnects to nothing.
    EXPECT_NE(graph.Disconnect(L"SampleGrabber", 0, true), nullptr);
    // The first call undid the connection, so the same pin now has nothing to give back.
    EXPECT_EQ(graph.Disconnect(L"SampleGrabber", 0, true), nullptr);
}

// The conversion works from YUV to RGB, as the test before shows, but not the other way: a grabber
// set to YUY2 cannot be connected to a 32-bit RGB device, and Connect throws.
TEST_F(CaptureGraphDevices, AGrabberAskedForYuvRefusesRgbDevices) {
    const std::string file = frames(std::vector<std::uint8_t>(16, 0));
    CGraph graph(std::make_shared<listed_devices>(
        std::vector<kvn_fake_capture_entry>{{"Rgb", {kvn_fourcc_bgr32, 2, 2, 25}, file}}));
    graph.AddDeviceFilter(0, L"Rgb", CLSID_VideoInputDeviceCategory);
    auto grabber =
        std::static_pointer_cast<sample_grabber_filter>(graph.AddFilter(CLSID_SampleGrabber, L"SampleGrabber"));
    AM_MEDIA_TYPE wanted;
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = MEDIASUBTYPE_YUY2;
    grabber->SetMediaType(wanted);
    // The message names both pins and filters. It is compared as a prefix, so what follows the
    // line is left open.
    EXPECT_EQ(
        message_of([&] {
            graph.Connect(L"Rgb", L"SampleGrabber", nullptr, 0, 0);
        }).rfind("In CGraph::Connect()\nConnect output pin 0 of 'Rgb' to input pin 0 of 'SampleGrabber' failed\n", 0),
        0u);
}

}  // namespace
