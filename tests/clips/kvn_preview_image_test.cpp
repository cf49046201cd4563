// The JPEG of a preview and the "preview" reply that carries it, caught by
// a stand-in for the OSC object's reply port and read back with liblo.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/kvn_osc_packet_writer.h"
#include "control/kvn_osc_reply_sender.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_preview_fixture.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

using namespace kvn_preview_test;

class PreviewImage : public preview_test {};

TEST_F(PreviewImage, EncodesTheTextureUprightAt128AndKeepsTheBytesUntilTheSameObjectEncodesAgain) {
    preview_owner first;
    first.render_preview_default(source, false);
    const std::span<const std::uint8_t> first_jpeg = first.encode_preview_image();
    // decode_jpeg leaves width and height at 0 when the bytes do not load, so the size checks also
    // prove that this is a readable JPEG.
    const decoded_jpeg decoded = decode_jpeg(first_jpeg);
    EXPECT_EQ(decoded.width, 128u);
    EXPECT_EQ(decoded.height, 128u);
    EXPECT_TRUE(colours_near(decoded.colours, upright));
    // Encoding leaves no 2D texture bound.
    EXPECT_EQ(bound_2d(), 0u);

    // The span is a view of bytes the preview owns, so a copy is needed to notice a change. The
    // comparison below has to come before `first` encodes again, which ends the life of those
    // bytes.
    const std::vector<std::uint8_t> kept(first_jpeg.begin(), first_jpeg.end());
    preview_owner second;
    second.render_preview(source, {-128, 128}, false);
    // A negative width swaps left and right in each row: red, green, blue, white becomes green,
    // red, white, blue.
    EXPECT_TRUE(colours_near(decode_jpeg(second.encode_preview_image()).colours, {green, red, white, blue}));
    EXPECT_TRUE(std::equal(first_jpeg.begin(), first_jpeg.end(), kept.begin(), kept.end()))
        << "another object's encode leaves these bytes alone";

    // Encoding does not render: a new picture shows after a render only.
    first.render_preview(source, {128, -128}, false);
    // The negative height swaps the two rows, so the blue and white top row is now at the bottom.
    EXPECT_TRUE(colours_near(decode_jpeg(first.encode_preview_image()).colours, {blue, white, red, green}));
}

class PreviewReply : public preview_test {
protected:
    void SetUp() override {
        preview_test::SetUp();
        // A fixed time that the tests expect twice in the reply, as the bundle's time tag and as
        // the 64-bit argument.
        kvn_shell::set_engine_time(123456789.0);
    }
    void TearDown() override {
        // The engine time is not part of the fixture and would otherwise carry over into later
        // tests.
        kvn_shell::set_engine_time(0.0);
        preview_test::TearDown();
    }

    // A request answered through sender; one without a sender came by no
    // OSC object.
    static kvn_test::lo_received_message request(const std::string& id, kvn_osc_reply_sender* sender = nullptr) {
        return kvn_test::lo_received_message(
            "/kvn/track/1/layer/2/",
            [&](lo_message m) {
                // The identifier, when there is one, goes before the command, and the reply
                // repeats it as its first string.
                if (!id.empty()) lo_message_add_string(m, id.c_str());
                lo_message_add_string(m, "preview");
            },
            nullptr, sender);
    }
};

TEST_F(PreviewReply, ABundleWithHeaderAndJpegBlobWithOrWithoutAnId) {
    struct reply_case {
        const char* what;
        std::string id;
        std::string types;
    };
    // The types read s for the identifier if given, s for the address asked, h for the time and b
    // for the JPEG.
    const reply_case cases[] = {
        {"no id", "", "shb"},
        {"an id", "req-7", "sshb"},
        // A small JPEG with an id longer than twice its bytes still fits.
        {"a long id", std::string(3000, 'x'), "sshb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catching_sender sender;
        preview_owner owner;
        const GLuint plain = make_source({white, white, white, white});
        // The long identifier gets the plain white picture, which compresses to few bytes; the
        // other cases keep the four colours to check their positions.
        owner.source = c.id.size() > 100 ? plain : source;
        owner.send_preview_image(request(c.id, &sender), c.id);
        glDeleteTextures(1, &plain);

        ASSERT_EQ(sender.sent.size(), 1u);
        const kvn_test::decoded_reply reply = kvn_test::decode_reply(sender.sent[0]);
        EXPECT_EQ(reply.time_tag, 123456789u);
        EXPECT_EQ(reply.path, "/kvn/reply");
        EXPECT_EQ(reply.types, c.types);
        std::vector<std::string> strings = {"/kvn/track/1/layer/2/"};
        if (!c.id.empty()) strings.insert(strings.begin(), c.id);
        EXPECT_EQ(reply.strings, strings);
        EXPECT_EQ(reply.int64s.at(0), 123456789);
        const decoded_jpeg image = decode_jpeg(reply.blobs.at(0));
        EXPECT_EQ(image.width, 128u);
        EXPECT_EQ(image.height, 128u);
        // Compares texture names only, so it does not matter that `plain` is already deleted.
        if (owner.source == source) {
            EXPECT_TRUE(colours_near(image.colours, upright));
        } else {
            // Checks the premise of the case: the JPEG must stay under 1500 bytes for the 3000
            // characters to be more than twice its size.
            EXPECT_LT(reply.blobs.at(0).size() * 2, c.id.size());
        }
    }
}

TEST_F(PreviewReply, NothingIsSentWithoutContentOrWithoutAnOscObject) {
    {
        catching_sender sender;
        preview_owner never_given_content;
        never_given_content.send_preview_image(request("", &sender), "");
        // The request did reach the rendering, but source 0 gives no texture, so there is nothing
        // to encode or send.
        EXPECT_EQ(never_given_content.updates, 1);
        EXPECT_TRUE(sender.sent.empty());
        EXPECT_FALSE(never_given_content.has_preview_texture());
    }
    preview_owner owner;
    owner.source = source;
    owner.send_preview_image(request(""), "");
    EXPECT_EQ(owner.updates, 0) << "without an OSC object the request is dropped before rendering";
    EXPECT_EQ(owner.preview_width(), 0);
}

// The reply block is sized from this computation: it must be exact, and a
// packet one byte too large for its buffer must fail loudly.
TEST(PreviewReplyPacket, TheComputedSizeIsExactAndOneByteLessDoesNotFit) {
    // 1001 is one more than a multiple of 4, so the blob needs three padding bytes and a size that
    // forgets them would show.
    const std::vector<std::uint8_t> blob(1001, 0x5a);
    // The lengths cover the padding cases: none leaves the string out, 1 takes 4 bytes, 4 takes 8
    // because the NUL needs a new group, and 77 takes 80.
    for (const std::string& id : std::vector<std::string>{"", "a", "abcd", std::string(77, 'i')}) {
        SCOPED_TRACE(id.size());
        const std::size_t size =
            osc_reply_packet_size("/kvn/clip", id, 1, kvn_osc_packet_writer::padded_blob_size(blob.size()));
        std::vector<char> buffer(size);
        kvn_osc_packet_writer exact(buffer.data(), size);
        // The path, the identifier and the final 1 have to be the ones given to
        // osc_reply_packet_size, or the computed size belongs to another packet.
        begin_osc_reply_packet(exact, "/kvn/clip", id, 42, 1);
        exact.add_blob(blob.data(), blob.size());
        EXPECT_EQ(exact.end_bundle_message(), size);
        const kvn_test::decoded_reply reply = kvn_test::decode_reply(buffer);
        EXPECT_EQ(reply.blobs.at(0), blob);
        EXPECT_EQ(reply.int64s.at(0), 42);

        // Reuses the buffer, which has been decoded by now. The blob is the last part written, so
        // the start must still fit and the missing byte shows in add_blob.
        kvn_osc_packet_writer short_one(buffer.data(), size - 1);
        begin_osc_reply_packet(short_one, "/kvn/clip", id, 42, 1);
        EXPECT_THROW(short_one.add_blob(blob.data(), blob.size()), kvn_osc_out_of_buffer);
    }
}

}  // namespace
