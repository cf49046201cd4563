// The pixel grabbers under Xvfb: the Art-Net grabber reads its rectangle of
// a known mapped output back (rows bottom up, one frame late), shows it and
// queues it for Art-Net; its output types, its patch (messages, order,
// dropping a patch that no longer fits), its XML (order, round trip, the
// older layout, damaged sizes), the rectangle constraint, the factory and
// the refused duplication. The DMX grabber writes the same pixels through
// its fixture into the DMX output, takes a defined fixture or keeps its own
// on cancel, and stores its fixture.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "control/kvn_dmx_channel_writer.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/grabbers/kvn_keystone2grabber_artnet.h"
#include "keystone/grabbers/kvn_keystone2grabber_dmx.h"
#include "keystone/grabbers/kvn_keystone_dmx_output.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_keystone2_services.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_test_gl.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// One recorded call of queue_artnet_output, kept whole so that tests can check how the data was
// addressed.
struct grabber_block {
    int universe;
    int offset;
    bytes data;
};

// Records single channel writes in call order and reports success, so the grabber carries on as if
// the output had taken them.
class grabber_fake_writer : public kvn_dmx_channel_writer {
public:
    bool send_output_byte(int universe_index, int channel_index, int byte) override {
        writes.push_back({universe_index, channel_index, byte});
        return true;
    }
    std::vector<std::array<int, 3>> writes;  // universe, channel, byte
};

// Stands in for both ways out: the Art-Net grabber queues whole blocks, while the DMX grabber
// writes byte by byte through the channel writer.
class grabber_fake_dmx : public kvn_keystone_dmx_output {
public:
    kvn_dmx_channel_writer* channel_writer() override { return &writer; }
    grabber_fake_writer writer;
    bool queue_artnet_output(int universe, int first_channel_offset, const bytes& data) override {
        blocks.push_back({universe, first_channel_offset, data});
        return true;
    }
    std::vector<grabber_block> blocks;
};

// Counts records, not occurrences: a record that contains the text twice still adds one. The match
// is on a substring, so a prefix around the message does not matter.
int grabber_count_logged(const kvn_test::log_recorder& log, const std::string& part) {
    int count = 0;
    for (const auto& record : log.records()) count += record.text.find(part) != std::string::npos ? 1 : 0;
    return count;
}

std::vector<std::string> grabber_attribute_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) names.emplace_back(a->Name());
    return names;
}

std::vector<std::string> grabber_child_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        names.emplace_back(child->Value());
    return names;
}

// A patch element: one "Section" of the size and formats with the pixels
// {X, Y, InputOffset, OutputOffset}; a -1 leaves that attribute out.
TiXmlElement grabber_patch(int size_x, int size_y, const char* in_format, const char* out_format,
                           const std::vector<std::array<int, 4>>& pixels) {
    TiXmlElement patch(kvn_keystone2grabber_artnet::patch_name);
    TiXmlElement section("Section");
    section.SetAttribute("SizeX", size_x);
    section.SetAttribute("SizeY", size_y);
    section.SetAttribute("InFormat", in_format);
    section.SetAttribute("OutFormat", out_format);
    // The names stand in the same order as the four numbers of a pixel, because the loop below
    // pairs them by index.
    static const char* const names[] = {"X", "Y", "InputOffset", "OutputOffset"};
    for (const auto& values : pixels) {
        TiXmlElement pixel("Pixel");
        for (std::size_t i = 0; i < 4; ++i)
            if (values[i] >= 0) pixel.SetAttribute(names[i], values[i]);
        // TinyXML inserts a copy, so the local pixel and section may go out of scope.
        section.InsertEndChild(pixel);
    }
    patch.InsertEndChild(section);
    return patch;
}

// Gives each test a GL window, a registered texture pool, and an editor wired to fake content and
// a recording DMX output. A test makes a grabber through the editor, runs frames on it and reads
// what reached dmx.
class KeystoneGrabber : public kvn_test::with_main_frame<kvn_test::keystone_element_test> {
protected:
    static constexpr int source_size = 64;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test makes GL calls
        // without a context.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        // The pool has to be registered before it is cleared and before the main frame is set up;
        // TearDown releases it last for the same reason.
        pool_registration.emplace(store);
        clear_texture_pool();
        with_main_frame::SetUp();
        // The grabber reaches its input and output through the editor, so both must be in place
        // before the first frame.
        editor->sources = &sources;
        editor->dmx = &dmx;
        kvn_shell::set_engine_time(1000.0);
        glEnableClientState(GL_VERTEX_ARRAY);  // as the main canvas sets it up
    }

    // Takes things down in reverse: the elements' surroundings first, then the source texture,
    // then the pool with its framebuffer, and the registration at the end.
    void TearDown() override {
        with_main_frame::TearDown();
        if (source != 0) glDeleteTextures(1, &source);
        // GL keeps an error flag until it is read, so this catches an error raised at any earlier
        // point of the test that nobody asked about.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    kvn_keystone2grabber_artnet& make_artnet() {
        auto made = editor->create_element_by_xml_name(kvn_keystone2grabber_artnet::xml_name);
        // A cast of a reference throws std::bad_cast if the factory made another type, so a wrong
        // mapping of the name fails the test at once.
        return dynamic_cast<kvn_keystone2grabber_artnet&>(*made.get());
    }

    // The mapped output: four quadrants of their own colour (lower left,
    // lower right, upper left, upper right), read without filtering.
    void make_source(const std::array<std::array<std::uint8_t, 3>, 4>& quadrants) {
        bytes texels(source_size * source_size * 4);
        for (int row = 0; row < source_size; ++row) {
            for (int column = 0; column < source_size; ++column) {
                // The upper half adds 2 and the right half adds 1, so row 40, column 10 picks
                // entry 2, the upper left. Row 0 is the bottom one, as GL stores textures from the
                // bottom up.
                const auto& colour = quadrants[(row < source_size / 2 ? 0 : 2) + (column < source_size / 2 ? 0 : 1)];
                std::uint8_t* texel = &texels[(row * source_size + column) * 4];
                texel[0] = colour[0];
                texel[1] = colour[1];
                texel[2] = colour[2];
                texel[3] = 255;
            }
        }
        // Makes the texture name once; a later call only replaces the texels, and TearDown has a
        // single name to delete.
        if (source == 0) glGenTextures(1, &source);
        glBindTexture(GL_TEXTURE_2D, source);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete. Nearest sampling also keeps the quadrant colours exact.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source_size, source_size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        sources.mapped_texture = source;
    }

    // One frame of the editor's update pass; the engine time moves on far
    // enough for the damping to reach every target.
    void frame(kvn_keystone2grabber& grabber) {
        // The time only grows from the 1000 set in SetUp, so consecutive frames in a test never
        // see the clock stand still or run back.
        engine_time += 100000.0;
        kvn_shell::set_engine_time(engine_time);
        grabber.before_draw_and_render();
    }

    kvn_keystone2grabber_dmx& make_dmx() {
        auto made = editor->create_element_by_xml_name(kvn_keystone2grabber_dmx::xml_name);
        return dynamic_cast<kvn_keystone2grabber_dmx&>(*made.get());
    }

    // A fixture of count sub-fixtures, each with red, green and blue.
    static kvn_dmx_fixture rgb_fixture(int width, int height, int count) {
        // The count is independent of the matrix size, which lets a test supply more sub-fixtures
        // than there are pixels.
        kvn_dmx_fixture fixture;
        fixture.matrix_width = width;
        fixture.matrix_height = height;
        for (int i = 0; i < count; ++i) {
            kvn_dmx_fixture::sub_fixture sub;
            for (int type : {kvn_dmx_fixture::value_red, kvn_dmx_fixture::value_green, kvn_dmx_fixture::value_blue}) {
                kvn_dmx_fixture::channel channel;
                channel.name = "c";
                channel.value_type = type;
                sub.channels.push_back(channel);
            }
            fixture.sub_fixtures.push_back(sub);
        }
        return fixture;
    }

    static TiXmlElement stored(kvn_keystone2element& element) {
        TiXmlElement holder("holder");
        element.store_xml(&holder);
        // Copies the element out, because holder owns its children and ends with this function.
        return *holder.FirstChildElement();
    }

    // Declared first and so destroyed last: the GL context outlives the other members.
    kvn_test::gl_window window{source_size, source_size};
    kvn_texture_pool_store store;
    // Optional, so that registration begins in SetUp and ends in TearDown and is not tied to the
    // lifetime of the fixture object.
    std::optional<kvn_texture_pool_registration> pool_registration;
    kvn_fake_keystone_content_sources sources;
    grabber_fake_dmx dmx;
    GLuint source = 0;
    double engine_time = 1000.0;
};

TEST_F(KeystoneGrabber, ANewArtNetGrabberHasItsDefaults) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    EXPECT_EQ(grabber.get_type(), kvn_keystone2element::type_artnet_grabber);
    EXPECT_EQ(grabber.keystone_element_name, "Art-Net Grabber");
    EXPECT_EQ(grabber.get_type_label(), "Grabber Art-Net");
    EXPECT_EQ(grabber.get_grab_size(), (std::pair<int, int>{16, 16}));
    EXPECT_EQ(grabber.pivots.size(), 4u);
    EXPECT_EQ(grabber.iprecision, 3);
    EXPECT_FLOAT_EQ(grabber.fopacity, 0.8f);
    EXPECT_FALSE(grabber.is_plain_warp());
    EXPECT_FALSE(grabber.has_content());
    const auto rect = grabber.get_grab_rect();
    // The rectangle is given as left, bottom, right, top. A new grabber spans 0.05 to each side of
    // the origin.
    EXPECT_NEAR(rect[0], -0.05, 1e-6);
    EXPECT_NEAR(rect[3], 0.05, 1e-6);
    // The message is part of what is checked, so the exception is caught by hand. Returning
    // normally counts as a failure too.
    try {
        grabber.duplicate();
        ADD_FAILURE() << "a grabber is not duplicated";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "M011: Cannot duplicate this type of keystone2 element");
    }
}

TEST_F(KeystoneGrabber, TheRectangleIsReadBackBottomUpAndSentAFrameLater) {
    make_source({{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}}});
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    // With two by two pixels over the whole output, each pixel falls into one quadrant and shows
    // its pure colour.
    grabber.set_grab_size(2, 2);
    grabber.set_grab_rect(0.0, 0.0, 1.0, 1.0);
    frame(grabber);
    ASSERT_EQ(dmx.blocks.size(), 1u);
    // Four pixels of three channels make 12 bytes. They are sent although nothing was read yet,
    // hence the zeros.
    EXPECT_EQ(dmx.blocks[0].data, bytes(12, 0)) << "the first frame has no earlier grab";
    frame(grabber);
    ASSERT_EQ(dmx.blocks.size(), 2u);
    EXPECT_EQ(dmx.blocks[1].universe, 0);
    EXPECT_EQ(dmx.blocks[1].offset, 0);
    // The bottom row comes first: lower left, lower right, upper left, upper right.
    EXPECT_EQ(dmx.blocks[1].data, (bytes{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));

    // The element shows the converted pixels.
    ASSERT_NE(grabber.grab_preview_texture, 0u);
    bytes preview(16, 0);
    glBindTexture(GL_TEXTURE_2D, grabber.grab_preview_texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, preview.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(preview, (bytes{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}));

    // A rectangle over the upper right quadrant only, with the element
    // offset, universe and channel of its own.
    grabber.set_grab_rect(0.25, 0.25, 0.5, 0.5);
    // The element position shifts the rectangle from 0.25..0.5 to 0.75..1.0. Without the shift it
    // would lie in the lower left quadrant and read 10, 20, 30.
    grabber.set_position_xy(0.5f, 0.5f);
    grabber.artnet_universe_start_value = 3;
    grabber.dmx_offset = 510;
    frame(grabber);
    // The second frame is needed because data goes out one frame after it was grabbed; the first
    // still sends the previous rectangle.
    frame(grabber);
    EXPECT_EQ(dmx.blocks.back().universe, 3);
    // Twelve bytes from offset 510 pass the 512 channels of a DMX universe. The grabber hands them
    // over as a single block and does not split them itself.
    EXPECT_EQ(dmx.blocks.back().offset, 510);
    EXPECT_EQ(dmx.blocks.back().data, (bytes{100, 110, 120, 100, 110, 120, 100, 110, 120, 100, 110, 120}));
}

TEST_F(KeystoneGrabber, TheOutputTypesTurnEachPixelIntoItsChannels) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    EXPECT_EQ(grabber.convert_pixels(16 * 16 * 4, bytes(16 * 16 * 4, 7).data()).size(), 768u) << "16 x 16 RGB pixels";
    struct type_case {
        const char* name;
        std::int32_t type;
        bytes pixels;
        bytes want;
    };
    // RGB drops the alpha byte whatever its value. RGBW adds a white channel, 90 for the grey and
    // 0 for pure red. RGB SUM gives one channel: (10 + 20 + 31) / 3 is 20.3, truncated to 20.
    for (const type_case& c : {
             type_case{"RGB", 0, {10, 20, 31, 255, 1, 2, 3, 0}, {10, 20, 31, 1, 2, 3}},
             type_case{"RGBW grey", 1, {90, 90, 90, 255}, {90, 90, 90, 90}},
             type_case{"RGBW red", 1, {255, 0, 0, 255}, {255, 0, 0, 0}},
             type_case{"RGB SUM", 2, {10, 20, 31, 255}, {20}},
             type_case{"unknown", 7, {10, 20, 31, 255}, {}},
         }) {
        SCOPED_TRACE(c.name);
        grabber.artnet_output_type = c.type;
        EXPECT_EQ(grabber.convert_pixels(static_cast<int>(c.pixels.size()), c.pixels.data()), c.want);
    }
    grabber.artnet_output_type = 7;
    // The conversion returns no bytes for type 7, and an empty result must not be queued as an
    // empty block.
    grabber.send_pixels(4, bytes{1, 2, 3, 4}.data());
    EXPECT_TRUE(dmx.blocks.empty()) << "an unknown type sends nothing";
}

TEST_F(KeystoneGrabber, APatchPlacesEachPixelInTheOrderOfItsKey) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    grabber.set_grab_size(3, 1);
    // Keys 2, 0, 1: output offsets 6, 0, 3.
    grabber.set_patch(grabber_patch(3, 1, "RGBA", "RGB", {{2, 0, 8, 6}, {0, 0, 0, 0}, {1, 0, 4, 3}}));
    // The size is the furthest output offset plus the channels of one pixel: 6 + 3.
    EXPECT_EQ(grabber.patch_output_size, 9);
    ASSERT_EQ(grabber.patch_sections.size(), 3u);
    std::vector<std::int32_t> outputs;
    // Walks the map by key, so the offsets come out as 0, 3, 6 although the file listed the pixels
    // as 6, 0, 3.
    for (const auto& [key, section] : grabber.patch_sections) outputs.push_back(section.output_offset);
    EXPECT_EQ(outputs, (std::vector<std::int32_t>{0, 3, 6}));
    const bytes pixels{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    // Each section copies from its input offset to its output offset: pixel 2 goes from byte 8 to
    // byte 6, and the unused alpha bytes disappear.
    EXPECT_EQ(grabber.convert_pixels(12, pixels.data()), (bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // RGBW, one pixel placed after a gap.
    grabber.set_grab_size(1, 1);
    // Offset 2 plus four RGBW channels gives 6 bytes, and the two before the pixel stay 0.
    grabber.set_patch(grabber_patch(1, 1, "RGBA", "RGBW", {{0, 0, 0, 2}}));
    EXPECT_EQ(grabber.convert_pixels(4, bytes{50, 50, 50, 0}.data()), (bytes{0, 0, 50, 50, 50, 50}));

    // The kept patch is written back and read again.
    const TiXmlElement xml = stored(grabber);
    ASSERT_NE(xml.FirstChildElement(kvn_keystone2grabber_artnet::patch_name), nullptr);
    // A new grabber starts at 16 by 16 while the patch demands 1 by 1, so the patch can only be
    // accepted once the stored size has been applied.
    kvn_keystone2grabber_artnet& copy = make_artnet();
    copy.load_xml(&xml, 0);
    EXPECT_EQ(copy.patch_output_size, 6);
    EXPECT_EQ(copy.patch_sections.size(), 1u);
}

TEST_F(KeystoneGrabber, APatchThatDoesNotFitIsRefusedWithItsMessage) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    grabber.set_grab_size(4, 3);
    struct refused_case {
        const char* name;
        TiXmlElement patch;
        const char* message;
    };
    // The grabber is 4 by 3, and each row breaks one condition while the others hold, so the
    // message names exactly that one.
    const refused_case cases[] = {
        {"height", grabber_patch(4, 4, "RGBA", "RGB", {{0, 0, 0, 0}}),
         "patch_readfile:Pixel height must be 4 / Current grabber size is 3"},
        {"width", grabber_patch(5, 3, "RGBA", "RGB", {{0, 0, 0, 0}}),
         "patch_readfile:Pixel width must be 5 / Current grabber size is 4"},
        {"input", grabber_patch(4, 3, "BGRA", "RGB", {{0, 0, 0, 0}}), "patch_readfile:input format must be RGBA"},
        {"output", grabber_patch(4, 3, "RGBA", "BGR", {{0, 0, 0, 0}}), "patch_readfile:output format must be RGBW"},
        {"no section", TiXmlElement(kvn_keystone2grabber_artnet::patch_name), "patch_readfile:no section found"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder per case keeps the count of 1 from including messages of earlier cases.
        const kvn_test::log_recorder log;
        grabber.set_patch(c.patch);
        EXPECT_EQ(grabber_count_logged(log, c.message), 1);
        EXPECT_TRUE(grabber.patch_sections.empty());
    }

    // A pixel without "Y" is skipped; the count goes on from it.
    const kvn_test::log_recorder log;
    // Only the middle pixel is complete. The first is reported as 1 and the last as 2, and the
    // text follows the number without a space, which the search strings have to repeat.
    grabber.set_patch(grabber_patch(4, 3, "RGBA", "RGB", {{0, -1, 0, 0}, {1, 0, 4, 3}, {2, 0, 8, -1}}));
    EXPECT_EQ(grabber_count_logged(log, "pixel 1missing y value"), 1);
    EXPECT_EQ(grabber_count_logged(log, "pixel 2missing OutputOffset value"), 1);
    EXPECT_EQ(grabber.patch_sections.size(), 1u);
    // A far output offset would make the output as large as the file says.
    grabber.set_patch(grabber_patch(4, 3, "RGBA", "RGB", {{0, 0, 0, 2000000000}, {1, 0, 4, 3}}));
    // The far pixel is dropped alone and the patch survives with the other one, whose offset 3
    // plus three channels gives a size of 6.
    EXPECT_EQ(grabber.patch_sections.size(), 1u);
    EXPECT_EQ(grabber.patch_output_size, 6);
}

// A patch is checked again at each conversion. If a section would read beyond the input, the whole
// patch is discarded and the plain conversion for the output type takes over.
TEST_F(KeystoneGrabber, ASectionThatNoLongerFitsDropsThePatchForGood) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    grabber.set_grab_size(2, 1);
    grabber.set_patch(grabber_patch(2, 1, "RGBA", "RGB", {{0, 0, 0, 0}, {1, 0, 4, 3}}));
    ASSERT_EQ(grabber.patch_sections.size(), 2u);
    // Only one pixel's bytes: the second section reads past them.
    grabber.artnet_output_type = kvn_keystone2grabber_artnet::output_rgb_sum;
    // The plain sum conversion of the one pixel present: (30 + 60 + 90) / 3 is 60.
    EXPECT_EQ(grabber.convert_pixels(4, bytes{30, 60, 90, 0}.data()), (bytes{60}));
    EXPECT_TRUE(grabber.patch_sections.empty());
    // Now both pixels are there and the old patch would fit again, but it was not kept: the result
    // is still the plain one, with 60 and 3.
    EXPECT_EQ(grabber.convert_pixels(8, bytes{30, 60, 90, 0, 3, 3, 3, 0}.data()), (bytes{60, 3}));
}

TEST_F(KeystoneGrabber, TheXmlKeepsItsOrderAndComesBack) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    // Each value differs from its default, so a field that is not stored or not read back shows up
    // in the copy.
    grabber.dmx_offset = 17;
    grabber.artnet_universe_start_value = 4;
    grabber.artnet_output_type = 2;
    grabber.set_grab_size(8, 2);
    grabber.set_grab_rect(0.1, 0.2, 0.3, 0.4);
    grabber.keystone_element_name = "Strip";
    const TiXmlElement xml = stored(grabber);
    EXPECT_EQ(std::string(xml.Value()), "Keystone2Grabber_ARTNET");
    EXPECT_EQ(grabber_attribute_names(xml), (std::vector<std::string>{"dmx_offset", "artnet_universe_start_value",
                                                                      "artnet_output_type", "size_x", "size_y"}));
    EXPECT_EQ(grabber_child_names(xml), (std::vector<std::string>{"ColorMatrixControl", "Keystone2Element"}));

    kvn_keystone2grabber_artnet& copy = make_artnet();
    const kvn_test::log_recorder log;
    copy.load_xml(&xml, 0);
    // The current layout nests the base in a Keystone2Element child and must not raise the warning
    // for older files.
    EXPECT_EQ(grabber_count_logged(log, "M013"), 0);
    EXPECT_EQ(copy.dmx_offset, 17);
    EXPECT_EQ(copy.artnet_universe_start_value, 4);
    EXPECT_EQ(copy.artnet_output_type, 2);
    EXPECT_EQ(copy.get_grab_size(), (std::pair<int, int>{8, 2}));
    EXPECT_EQ(copy.keystone_element_name, "Strip");
    const auto rect = copy.get_grab_rect();
    // The corners pass through floats, so the doubles do not come back exactly.
    EXPECT_NEAR(rect[0], 0.1, 1e-5);
    EXPECT_NEAR(rect[1], 0.2, 1e-5);
    EXPECT_NEAR(rect[2], 0.3, 1e-5);
    EXPECT_NEAR(rect[3], 0.4, 1e-5);

    // The older layout keeps the base in the grabber's own element.
    TiXmlElement older = stored(editor->make_element({0, 0, 0.5f, 0.5f}, {0, 0, 1, 1}, 2, 3, 5));
    // Builds the older layout from a plain element: renamed, its own data sits directly in the
    // grabber's element without a nested Keystone2Element.
    older.SetValue("Keystone2Grabber_ARTNET");
    older.SetAttribute("size_x", 3);
    older.SetAttribute("size_y", 1);
    kvn_keystone2grabber_artnet& old = make_artnet();
    const kvn_test::log_recorder old_log;
    old.load_xml(&older, 0);
    EXPECT_EQ(grabber_count_logged(old_log,
                                   "M013: Warning: keystone file was stored with a lower software "
                                   "version(V5 and lower), import Art-Net Grabber"),
              1);
    EXPECT_EQ(old.get_grab_size(), (std::pair<int, int>{3, 1}));

    // A damaged size is refused; the element keeps what it had.
    TiXmlElement damaged = xml;
    // Far too large for a grab. The load logs the failure once and leaves the size at the default
    // of 16 by 16.
    damaged.SetAttribute("size_x", 100000);
    damaged.SetAttribute("dmx_offset", 5);
    kvn_keystone2grabber_artnet& refused = make_artnet();
    const kvn_test::log_recorder damaged_log;
    refused.load_xml(&damaged, 0);
    EXPECT_EQ(grabber_count_logged(damaged_log, "LS002: Cannot load keystone element. Possibly corrupted file."), 1);
    EXPECT_EQ(refused.get_grab_size(), (std::pair<int, int>{16, 16}));
}

// Corners 0 and 3 set the rectangle, and the notification makes the grabber derive the others:
// corner 1 takes the left x and the top y, corner 2 the right x and the bottom y.
TEST_F(KeystoneGrabber, AMovedCornerKeepsTheRectangle) {
    kvn_keystone2grabber_artnet& grabber = make_artnet();
    kvn_keystone2pivot& lower_left = pivot_at(grabber, 0);
    kvn_keystone2pivot& upper_right = pivot_at(grabber, 3);
    lower_left.set_position_xy(0.1f, 0.2f);
    upper_right.set_position_xy(0.6f, 0.7f);
    t_widget_notification moved;
    moved.kind = kvn_pivot::kind_moved;
    grabber.receive_notification(moved);
    // The expected floats are widened to double just as the stored ones are, so exact equality
    // holds.
    EXPECT_EQ(position_of(pivot_at(grabber, 1)), (std::pair<double, double>{0.1f, 0.7f}));
    EXPECT_EQ(position_of(pivot_at(grabber, 2)), (std::pair<double, double>{0.6f, 0.2f}));
}

TEST_F(KeystoneGrabber, ANewDmxGrabberGrabsOnePixelAndWritesNothing) {
    make_source({{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}}});
    kvn_keystone2grabber_dmx& grabber = make_dmx();
    EXPECT_EQ(grabber.get_type(), kvn_keystone2element::type_dmx_grabber);
    EXPECT_EQ(grabber.keystone_element_name, "DMX Grabber");
    EXPECT_EQ(grabber.get_type_label(), "Grabber DMX");
    EXPECT_EQ(grabber.get_grab_size(), (std::pair<int, int>{1, 1}));
    frame(grabber);
    // One frame would prove little, as the first has no earlier grab; after the second there is a
    // pixel to write and still no sub-fixture to write it to.
    frame(grabber);
    EXPECT_TRUE(dmx.writer.writes.empty()) << "no sub-fixtures until a fixture is defined";
}

TEST_F(KeystoneGrabber, TheDmxGrabberWritesEachPixelThroughItsSubFixture) {
    make_source({{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}}});
    kvn_keystone2grabber_dmx& grabber = make_dmx();
    // Five sub-fixtures for a matrix of four pixels, so the last one has no pixel.
    grabber.fixture = rgb_fixture(2, 2, 5);
    // Takes the grab size from the fixture's matrix. Assigning the fixture alone would leave the
    // grab at one pixel.
    ASSERT_TRUE(grabber.apply_fixture_size());
    grabber.dmx_start_value = 10;
    grabber.set_grab_rect(0.0, 0.0, 1.0, 1.0);
    frame(grabber);
    // Drops what the first frame wrote from its empty grab, leaving only the real colours to
    // compare.
    dmx.writer.writes.clear();
    frame(grabber);
    std::vector<std::array<int, 3>> want;
    const int levels[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // Pixel after pixel, three channels each, so channel 10 carries the red of the lower left
    // pixel and channel 21 the blue of the upper right.
    for (int i = 0; i < 12; ++i) want.push_back({0, 10 + i, levels[i]});
    EXPECT_EQ(dmx.writer.writes, want) << "channels 10..21, the lower left pixel first; the fifth sub-fixture "
                                          "gets nothing";
}

TEST_F(KeystoneGrabber, DefiningAFixtureTakesItOnOkAndNothingOnCancel) {
    kvn_keystone2grabber_dmx& grabber = make_dmx();
    bool accept = false;
    // Changes both arguments even when it returns false. The grabber must therefore not let these
    // edits reach its own fixture and start value before the answer is known.
    grabber.set_fixture_editor([&accept](kvn_dmx_fixture& fixture, std::int32_t& start) {
        fixture = rgb_fixture(4, 2, 8);
        start = 33;
        return accept;
    });
    grabber.define_fixture();
    EXPECT_EQ(grabber.dmx_start_value, 0);
    EXPECT_TRUE(grabber.fixture.sub_fixtures.empty());
    EXPECT_EQ(grabber.get_grab_size(), (std::pair<int, int>{1, 1}));
    // The editor captured accept by reference, so the same editor now confirms.
    accept = true;
    grabber.define_fixture();
    EXPECT_EQ(grabber.dmx_start_value, 33);
    EXPECT_EQ(grabber.fixture.sub_fixtures.size(), 8u);
    // Accepting also applies the matrix, which changes the grab size from 1 by 1 to 4 by 2.
    EXPECT_EQ(grabber.get_grab_size(), (std::pair<int, int>{4, 2}));
}

TEST_F(KeystoneGrabber, TheDmxGrabberStoresItsFixtureAndComesBack) {
    kvn_keystone2grabber_dmx& grabber = make_dmx();
    grabber.fixture = rgb_fixture(3, 1, 3);
    grabber.apply_fixture_size();
    grabber.dmx_start_value = 7;
    const TiXmlElement xml = stored(grabber);
    EXPECT_EQ(std::string(xml.Value()), "Keystone2Grabber_DMX");
    // No size is stored with this grabber; the copy gets its 3 by 1 from the matrix of the loaded
    // fixture.
    EXPECT_EQ(grabber_attribute_names(xml), (std::vector<std::string>{"dmx_start_value"}));
    EXPECT_EQ(grabber_child_names(xml),
              (std::vector<std::string>{"KVN_DMX_Fixture", "ColorMatrixControl", "Keystone2Element"}));
    kvn_keystone2grabber_dmx& copy = make_dmx();
    const kvn_test::log_recorder log;
    copy.load_xml(&xml, 0);
    EXPECT_EQ(grabber_count_logged(log, "M013"), 0);
    EXPECT_EQ(copy.dmx_start_value, 7);
    EXPECT_EQ(copy.fixture, grabber.fixture);
    EXPECT_EQ(copy.get_grab_size(), (std::pair<int, int>{3, 1}));

    TiXmlElement older = stored(editor->make_element({0, 0, 0.5f, 0.5f}, {0, 0, 1, 1}, 2, 3, 4));
    // Renaming a plain element yields the older layout, as in the Art-Net test.
    older.SetValue("Keystone2Grabber_DMX");
    kvn_keystone2grabber_dmx& old = make_dmx();
    const kvn_test::log_recorder old_log;
    old.load_xml(&older, 0);
    EXPECT_EQ(grabber_count_logged(old_log,
                                   "M013: Warning: keystone file was stored with a lower software "
                                   "version(V5 and lower), import DMX grabber"),
              1);

    // A matrix too large for a grab is refused; the grab size stays.
    TiXmlElement damaged = xml;
    // The name has to match the stored attribute to the letter, because SetAttribute adds an
    // unknown name as a new attribute and the matrix would stay valid.
    damaged.FirstChildElement("KVN_DMX_Fixture")->SetAttribute("Matrix_XSiyze", 1000000);
    kvn_keystone2grabber_dmx& refused = make_dmx();
    const kvn_test::log_recorder damaged_log;
    refused.load_xml(&damaged, 0);
    EXPECT_EQ(grabber_count_logged(damaged_log, "LS003: Cannot load keystone dmx grabber.Possibly corrupted file."), 1);
    EXPECT_EQ(refused.get_grab_size(), (std::pair<int, int>{1, 1}));
}

TEST_F(KeystoneGrabber, TheCreateMenuAppendsGrabbersAtTheirPlace) {
    kvn_test::fake_keystone2_services services;
    // The weak pointer does not own the editor, so the test destroys it explicitly at the end. The
    // services are declared first and outlive it.
    kvn_wptr<kvn_keystone2> keystone(new kvn_keystone2(services));
    for (const auto& [label, type] : {std::pair<const char*, std::int32_t>{"Art-Net Grabber", 5}, {"DMX Grabber", 4}}) {
        SCOPED_TRACE(label);
        // Taken anew in each round, since the second grabber is appended to a list that already
        // holds the first.
        const std::size_t before = keystone.get()->elements().size();
        keystone.get()->create_element_menu(label);
        ASSERT_EQ(keystone.get()->elements().size(), before + 1);
        const kvn_keystone2element& made = *keystone.get()->elements().back().get();
        EXPECT_EQ(made.get_type(), type);
        EXPECT_EQ(made.get_element_position(), (std::pair<double, double>{0.4f, 0.4f}));
    }
    // The Art-Net grabber was made first, so it is the last but one in the list.
    EXPECT_EQ(keystone.get()->elements()[keystone.get()->elements().size() - 2].get()->get_grab_size(),
              (std::pair<int, int>{16, 16}));
    keystone.destroy_target();
}

}  // namespace
