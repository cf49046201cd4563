// The master output's NDI and Spout senders with recording runtimes: the
// sender list as entries select it, the senders' names, sizes and rate,
// BGRX rows top row first one frame late, a throwing send, and the null
// runtimes' one line naming the addresses left without.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "clips/kvn_preview_fixture.h"
#include "kvn_master_output_fixture.h"
#include "platform/kvn_ndi_null_runtime.h"
#include "platform/kvn_spout_null_runtime.h"
#include "render/kvn_virtual_sender_entries.h"
#include "render/kvn_virtual_sender_sink.h"

namespace {

using kvn_preview_test::blue;
using kvn_preview_test::green;
using kvn_preview_test::red;
using kvn_preview_test::white;
using kvn_test::rgba;

// One row of the table below. The name is there for the failure trace, the entries are the raw
// list strings, and the two sets are what each kind must collect. As sets they carry neither order
// nor repeats, so a doubled entry must come out as one address.
struct sender_entries_case {
    const char* name;
    std::vector<std::string> entries;
    std::set<std::string> ndi;
    std::set<std::string> spout;
};

TEST(VirtualSenderEntries, EachKindIsReadFromItsOwnField) {
    // An entry reads as address, NDI field, Spout field, split at semicolons, with an empty field
    // for a kind that is not selected. The row "/kvn/spout;ndi;;" must land in the NDI set alone:
    // looking for the word "spout" anywhere in the entry would put it in both.
    const sender_entries_case cases[] = {
        {"both kinds", {"/kvn/render;ndi;spout;"}, {"/kvn/render"}, {"/kvn/render"}},
        {"one", {"/kvn/track/1;ndi;;", "/kvn/render;;spout;"}, {"/kvn/track/1"}, {"/kvn/render"}},
        {"none", {"/kvn/render;;;"}, {}, {}},
        {"empty list", {}, {}, {}},
        {"duplicates", {"/kvn/render;ndi;;", "/kvn/render;ndi;spout;"}, {"/kvn/render"}, {"/kvn/render"}},
        {"address naming a kind", {"/kvn/indicator;;spout;", "/kvn/spout;ndi;;"}, {"/kvn/spout"}, {"/kvn/indicator"}},
        {"just added", {"/kvn/render;;"}, {}, {}},
        {"no fields", {"/kvn/render ndi spout"}, {}, {}},
        {"no address", {";ndi;spout;"}, {}, {}},
        {"sorted", {"/kvn/track/2;ndi;;", "/kvn/render;ndi;;"}, {"/kvn/render", "/kvn/track/2"}, {}},
    };
    // Both kinds are collected from the same entries, so an address that slips into the wrong kind
    // fails the row as surely as one that is lost.
    for (const sender_entries_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collect_virtual_sender_addresses(c.entries, kvn_virtual_sender_kind::ndi), c.ndi);
        EXPECT_EQ(collect_virtual_sender_addresses(c.entries, kvn_virtual_sender_kind::spout), c.spout);
    }
}

// What a recording NDI runtime's senders were made with and sent.
struct ndi_sent {
    kvn_ndi_sender_settings settings;
    // These copies keep the data pointer of the call; read pixels from pictures, which holds the
    // bytes themselves.
    std::vector<kvn_ndi_video_frame> frames;
    std::vector<std::vector<std::uint8_t>> pictures;
    // Sends still to fail; each failing send takes one off, and at 0 sends are recorded again.
    int throws_left = 0;
};

// Stands in for NDI by writing what each sender is given into a record named after it. The records
// belong to the runtime, not to the senders, so a test can read them whatever the sink has done
// with its senders since.
class recording_ndi_runtime : public kvn_ndi_runtime {
    class sender : public kvn_ndi_sender {
    public:
        explicit sender(ndi_sent& sent) : sent_(sent) {}
        void send_video_async(const kvn_ndi_video_frame& frame) override {
            // The throw comes before anything is stored, so a failed send leaves no frame behind:
            // with throws_left at 1, two sends give one recorded frame.
            if (sent_.throws_left > 0) {
                --sent_.throws_left;
                throw std::runtime_error("send failed");
            }
            sent_.frames.push_back(frame);
            // Four bytes a pixel and no padding between rows, so 8 x 6 gives 192 bytes. They are
            // copied during the call, so the record does not depend on how long the sink keeps its
            // buffer unchanged.
            const std::size_t bytes = static_cast<std::size_t>(frame.xres) * static_cast<std::size_t>(frame.yres) * 4u;
            sent_.pictures.emplace_back(frame.data, frame.data + bytes);
        }

    private:
        // Refers to an element of the runtime's map. std::map never moves its elements, so the
        // reference holds while further senders are added.
        ndi_sent& sent_;
    };

public:
    void initialize() override {}
    std::unique_ptr<kvn_ndi_finder> create_finder(const kvn_ndi_finder_settings&) override {
        throw std::runtime_error("no finder in this test");
    }
    std::unique_ptr<kvn_ndi_sender> create_sender(const kvn_ndi_sender_settings& settings) override {
        // Refused before the map is touched, so a refused name gets no record.
        if (settings.name == refused) throw std::runtime_error("refused");
        // A second sender of the same name would go on in the same record, with new settings but
        // the earlier frames kept.
        ndi_sent& record = sent[settings.name];
        record.settings = settings;
        return std::make_unique<sender>(record);
    }
    void shutdown() noexcept override {}

    std::map<std::string, ndi_sent> sent;
    std::string refused;
};

struct spout_sent {
    int width = 0;
    int height = 0;
    // A starting value other than the 0 the test expects, so a record that no sender filled in
    // cannot pass.
    unsigned format = 99;
    std::vector<kvn_test::picture> pictures;  // as sent: flipped when inverted
    bool released = false;
};

// The Spout counterpart: every library object makes its sender under a name and from then on
// writes to that name's record in the runtime. Sending reads the texture back, so the GL context
// must be current.
class recording_spout_runtime : public kvn_spout_runtime {
    class library : public kvn_spout_library {
    public:
        explicit library(recording_spout_runtime& runtime) : runtime_(runtime) {}
        void create_sender(const std::string& name, int width, int height, unsigned format) override {
            if (name == runtime_.refused) throw std::runtime_error("refused");
            // Set only after the refusal check, so a library whose sender was refused keeps a null
            // pointer and its release does nothing. The assignment that follows wipes whatever an
            // earlier sender of this name recorded.
            sent_ = &runtime_.sent[name];
            *sent_ = {width, height, format, {}, false};
        }
        void send_texture(GLuint texture, GLenum, int, int, bool inverted, GLuint) override {
            // Read at the moment of sending, because the sink may draw into the same texture again
            // later.
            kvn_test::picture picture = kvn_test::read_texture(texture);
            if (inverted) picture = flipped(picture);
            sent_->pictures.push_back(picture);
        }
        std::optional<std::string> sender_name(int) override { return std::nullopt; }
        void release_sender() noexcept override {
            if (sent_) sent_->released = true;
        }

    private:
        // Copies row y to row height - 1 - y: of four rows, row 0 goes to row 3. Starting from a
        // copy gives the result the right size before its rows are overwritten.
        static kvn_test::picture flipped(const kvn_test::picture& p) {
            kvn_test::picture out = p;
            const std::size_t row = static_cast<std::size_t>(p.width) * 4u;
            for (int y = 0; y < p.height; ++y)
                std::copy_n(
                    p.bytes.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)), row,
                    out.bytes.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(p.height - 1 - y)));
            return out;
        }
        recording_spout_runtime& runtime_;
        spout_sent* sent_ = nullptr;
    };

public:
    std::unique_ptr<kvn_spout_library> create_library() override { return std::make_unique<library>(*this); }
    std::map<std::string, spout_sent> sent;
    std::string refused;
};

// The BGRX pixel (x, row) of a picture sent top row first, as rgba.
rgba sent_pixel(const std::vector<std::uint8_t>& picture, int width, int x, int row_from_top) {
    // Pixel (7, 5) of a picture 8 wide starts at byte (5 * 8 + 7) * 4 = 188, the last pixel of 8 x
    // 6.
    const std::size_t at =
        (static_cast<std::size_t>(row_from_top) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
    // Blue and red change places, and the fourth byte is ignored because X carries no alpha; 255
    // lets the result be compared with opaque colours.
    return {picture[at + 2], picture[at + 1], picture[at], 255};
}

// Gives each test one previewable owner and both recording runtimes. The sinks are locals of the
// test bodies, so they are destroyed before the runtimes they refer to.
class VirtualSenderSink : public kvn_preview_test::preview_test {
protected:
    void SetUp() override {
        preview_test::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // set-up would go on after it.
        if (HasFatalFailure()) return;
        owner.source = source;
    }
    // Stands in for the widget lookup. Two addresses share the one owner and every other address
    // gives null; the count lets tests prove that no lookup took place.
    kvn_previewable* resolve(const std::string& address) {
        ++resolves;
        return address == "/kvn/render" || address == "/kvn/track/1" ? &owner : nullptr;
    }

    kvn_preview_test::preview_owner owner;
    recording_ndi_runtime ndi;
    recording_spout_runtime spout;
    int resolves = 0;
};

TEST_F(VirtualSenderSink, NdiSendsUprightBgrxRowsOneFrameLate) {
    kvn_virtual_sender_sink sink(ndi, spout, [this](const std::string& a) { return resolve(a); });
    // The gone address resolves to null, yet it still gets a sender: both are counted, and only
    // the sending is left out.
    sink.open({"/kvn/render", "/kvn/gone"}, {}, 8, 6, 25);
    ASSERT_EQ(sink.ndi_sender_count(), 2u);
    sink.send_frame({});
    sink.send_frame({});
    const ndi_sent& sent = ndi.sent.at("/kvn/render");
    EXPECT_TRUE(sent.settings.groups.empty());
    EXPECT_TRUE(sent.settings.clock_video && sent.settings.clock_audio);
    ASSERT_EQ(sent.frames.size(), 2u);
    const kvn_ndi_video_frame& f = sent.frames[1];
    EXPECT_EQ(f.xres, 8);
    EXPECT_EQ(f.yres, 6);
    EXPECT_EQ(f.fourcc, kvn_ndi_video_frame::fourcc_bgrx);
    EXPECT_EQ(f.frame_rate_n, 25);
    EXPECT_EQ(f.frame_rate_d, 1);
    EXPECT_EQ(f.line_stride_in_bytes, 0);
    EXPECT_EQ(f.timecode, kvn_ndi_video_frame::synthesised_timecode);
    // The first send carries the unfilled picture; the second the first frame.
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[0], 8, 0, 0), {0, 0, 0, 255}, 0));
    // The four corners tell the orientation: upside down would swap blue with red, and mirrored
    // would swap blue with white. The tolerance of 2 leaves room for rounding when the source is
    // drawn at the output's size.
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[1], 8, 0, 0), blue, 2));
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[1], 8, 7, 0), white, 2));
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[1], 8, 0, 5), red, 2));
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[1], 8, 7, 5), green, 2));
    // An address without a widget sends nothing.
    EXPECT_TRUE(ndi.sent.at("/kvn/gone").frames.empty());
}

TEST_F(VirtualSenderSink, NdiShowsTheFrameBeforeWhenTheSourceChanges) {
    kvn_virtual_sender_sink sink(ndi, spout, [this](const std::string& a) { return resolve(a); });
    sink.open({"/kvn/render"}, {}, 4, 4, 30);
    const GLuint second = make_source({green, green, green, green});
    sink.send_frame({});
    // Changed between two sends, so the second send happens with the green source in place but
    // must still carry the blue picture drawn before it. Green first appears in the third.
    owner.source = second;
    sink.send_frame({});
    sink.send_frame({});
    const ndi_sent& sent = ndi.sent.at("/kvn/render");
    ASSERT_EQ(sent.pictures.size(), 3u);
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[1], 4, 0, 0), blue, 2));
    EXPECT_TRUE(kvn_test::near_rgba(sent_pixel(sent.pictures[2], 4, 0, 0), green, 2));
    glDeleteTextures(1, &second);
}

TEST_F(VirtualSenderSink, AThrowingSendIsLoggedAndTheNextFrameSends) {
    kvn_master_output_test::log_capture log;
    kvn_virtual_sender_sink sink(ndi, spout, [this](const std::string& a) { return resolve(a); });
    sink.open({"/kvn/render"}, {}, 4, 4, 0);
    // Only possible after open, since the record comes into being when the sender is made.
    ndi.sent.at("/kvn/render").throws_left = 1;
    sink.send_frame({});
    sink.send_frame({});
    const ndi_sent& sent = ndi.sent.at("/kvn/render");
    EXPECT_EQ(log.count("S019: Exception during ndi send"), 1);
    // Two calls and one recorded frame: the failed send neither escaped send_frame nor cost the
    // sink its sender.
    ASSERT_EQ(sent.frames.size(), 1u);
    // A rate of 0 is taken as 30.
    EXPECT_EQ(sent.frames[0].frame_rate_n, 30);
}

TEST_F(VirtualSenderSink, SpoutSendsEachAddressUprightAndReleasesAtClose) {
    kvn_virtual_sender_sink sink(ndi, spout, [this](const std::string& a) { return resolve(a); });
    sink.open({}, {"/kvn/render", "/kvn/track/1"}, 6, 4, 30);
    ASSERT_EQ(sink.spout_sender_count(), 2u);
    sink.send_frame({});
    for (const char* name : {"/kvn/render", "/kvn/track/1"}) {
        SCOPED_TRACE(name);
        const spout_sent& sent = spout.sent.at(name);
        EXPECT_EQ(sent.width, 6);
        EXPECT_EQ(sent.height, 4);
        EXPECT_EQ(sent.format, 0u);
        // One call is enough here; unlike NDI, Spout sends the current frame without delay.
        ASSERT_EQ(sent.pictures.size(), 1u);
        // Inverted on the way: row 0 of what goes out is the top row.
        EXPECT_TRUE(kvn_test::near_rgba(sent.pictures[0].at(0, 0), blue, 2));
        EXPECT_TRUE(kvn_test::near_rgba(sent.pictures[0].at(5, 3), green, 2));
    }
    sink.close();
    // Still readable after close, because the record lives in the runtime.
    EXPECT_TRUE(spout.sent.at("/kvn/render").released);
    EXPECT_EQ(sink.spout_sender_count(), 0u);
}

TEST_F(VirtualSenderSink, SendersThatCannotBeMadeAreNamedInOneLine) {
    kvn_master_output_test::log_capture log;
    ndi.refused = "/kvn/track/1";
    spout.refused = "/kvn/render";
    kvn_virtual_sender_sink sink(ndi, spout, [this](const std::string& a) { return resolve(a); });
    // The Spout addresses are taken in sorted order: /kvn/a gets its sender, /kvn/render is
    // refused, and /kvn/z is listed as left without although the runtime would have accepted it.
    sink.open({"/kvn/render", "/kvn/track/1"}, {"/kvn/a", "/kvn/render", "/kvn/z"}, 4, 4, 30);
    EXPECT_EQ(sink.ndi_sender_count(), 1u);
    // The first Spout failure ends the step; the senders made so far stay.
    EXPECT_EQ(sink.spout_sender_count(), 1u);
    EXPECT_EQ(log.count("NDI: no sender for /kvn/track/1 (refused)"), 1);
    EXPECT_EQ(log.count("Spout: no sender for /kvn/render, /kvn/z (refused)"), 1);
}

TEST_F(VirtualSenderSink, TheNullRuntimesLeaveEveryAddressWithoutInOneLineEach) {
    kvn_master_output_test::log_capture log;
    kvn_ndi_null_runtime null_ndi;
    kvn_spout_null_runtime null_spout;
    kvn_virtual_sender_sink sink(null_ndi, null_spout, [this](const std::string& a) { return resolve(a); });
    sink.open({"/kvn/render", "/kvn/track/1"}, {"/kvn/render"}, 4, 4, 30);
    EXPECT_EQ(sink.ndi_sender_count() + sink.spout_sender_count(), 0u);
    sink.send_frame({});
    EXPECT_EQ(log.count("NDI: no sender for /kvn/render, /kvn/track/1 (NDI: not available on this system)"), 1);
    EXPECT_EQ(log.count("Spout: no sender for /kvn/render (Spout: not available on this system)"), 1);
    // The total is checked too, so neither open nor the send_frame after it may add another line.
    EXPECT_EQ(static_cast<int>(log.lines.size()), 2);
    // With no senders there is nothing to draw, so no address is looked up.
    EXPECT_EQ(resolves, 0);
}

TEST_F(VirtualSenderSink, AnOutputWithoutSizeMakesNoSenders) {
    kvn_master_output_test::log_capture log;
    kvn_virtual_sender_sink sink(ndi, spout, [this](const std::string& a) { return resolve(a); });
    // One side of 0 is enough to count as no size, even with a valid height. The runtime is then
    // never asked for an NDI sender, as the empty record map shows.
    sink.open({"/kvn/render"}, {"/kvn/render"}, 0, 1080, 30);
    EXPECT_EQ(sink.ndi_sender_count() + sink.spout_sender_count(), 0u);
    EXPECT_TRUE(ndi.sent.empty());
    EXPECT_EQ(log.count("NDI: no sender for /kvn/render (the output has no size)"), 1);
    sink.send_frame({});
    EXPECT_EQ(resolves, 0);
}

}  // namespace
