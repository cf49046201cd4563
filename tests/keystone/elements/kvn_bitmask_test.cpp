// The keystone editor's mask without GL: sizing and reset, and its
// "Bitmask" element written and read back, with the sizes it refuses.
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keystone/elements/kvn_bitmask.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "support/kvn_test_env.h"

namespace {

// Searches every captured record for the fragment, so a caller needs to give only the fixed start
// of a message and not the values that may follow it.
bool bitmask_logged(const kvn_test::log_recorder& log, const std::string& part) {
    for (const kvn_test::log_record& record : log.records()) {
        if (record.text.find(part) != std::string::npos) return true;
    }
    return false;
}

class KeystoneBitmask : public kvn_test::keystone2_widget_test {
protected:
    kvn_bitmask& mask() { return editor().bitmask(); }
};

TEST_F(KeystoneBitmask, SizingResetsEveryByteAndMakesANewElement) {
    const kvn_keystone2element* before = mask().element().target();
    // One byte is dirtied first, so that a sizing which kept old contents would show up in the
    // comparison below.
    mask().pixels()[5] = 7;
    mask().set_size(3, 2);
    // Four bytes per pixel: 3 x 2 x 4 = 24, and each of them must come back as 255.
    EXPECT_EQ(mask().byte_size(), 24u);
    EXPECT_EQ(mask().pixels(), std::vector<std::uint8_t>(24, 255));
    kvn_keystone2element* element = mask().element().target();
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element, before);
    EXPECT_FLOAT_EQ(element->texture_rect[2], 3.0f) << "the texture rectangle is in mask pixels";
    EXPECT_FLOAT_EQ(element->texture_rect[3], 2.0f);
    EXPECT_EQ(element->get_edit_mode(), 2);
    EXPECT_FLOAT_EQ(element->fopacity, 1.0f);
    EXPECT_EQ(element->keystone_element_name, "Bitmask");
    EXPECT_FALSE(element->can_be_deleted());

    mask().set_size(0, 5);
    EXPECT_EQ(mask().byte_size(), 0u) << "a zero side leaves no pixels";

    // The size now comes from the services rather than from arguments, and it replaces the empty
    // mask left by the zero side.
    services.size = {8, 4};
    mask().fit_to_render_size();
    EXPECT_EQ(mask().width(), 8);
    EXPECT_EQ(mask().byte_size(), 8u * 4u * 4u);
}

TEST_F(KeystoneBitmask, SavedMaskLoadsBackWithItsPixelsAndElement) {
    mask().set_size(4, 3);
    // A 4 x 3 mask has 48 bytes, so the values run from 0 to 47 x 5 = 235: no wrap, no two alike
    // and none equal to the reset value 255.
    for (std::size_t i = 0; i < mask().byte_size(); ++i) mask().pixels()[i] = static_cast<std::uint8_t>(i * 5);
    mask().element()->set_position_xy(0.25f, 0.4f);
    // This is a copy, because the sizing before the load overwrites the mask's own bytes.
    const std::vector<std::uint8_t> painted = mask().pixels();
    TiXmlElement root("KovantaKeystone2File");
    mask().save(&root);
    const TiXmlElement* saved = root.FirstChildElement("Bitmask");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->Attribute("width"), "4");
    EXPECT_STREQ(saved->Attribute("height"), "3");
    ASSERT_NE(saved->FirstChildElement("Keystone2Element"), nullptr);

    // A different size makes the load restore the dimensions as well as the bytes.
    mask().set_size(2, 2);
    mask().load(&root);
    EXPECT_EQ(mask().width(), 4);
    EXPECT_EQ(mask().pixels(), painted);
    ASSERT_NE(mask().element().target(), nullptr);
    // 0.25 is exact in binary and may be compared as a double, while 0.4f is not, so the next
    // check allows a small tolerance.
    EXPECT_DOUBLE_EQ(mask().element()->get_x(), 0.25);
    EXPECT_NEAR(mask().element()->get_y(), 0.4, 1e-6);
}

TEST_F(KeystoneBitmask, SizesOutsideTheTextureLimitAreRefusedAndTheMaskStays) {
    struct size_case {
        const char* width;
        const char* height;
        bool refused;
    };
    // The edge is tested from both sides: 16384 is accepted and 16385 refused. 70000 x 70000 x 4
    // is 19,600,000,000, and 4294967297 is 2^32 + 1, which would turn into a harmless looking 1 if
    // it were cut to 32 bits.
    const size_case cases[] = {
        {"70000", "70000", true},   // W x H x 4 past 32 bits
        {"4294967297", "1", true},  // past an int
        {"-4", "3", true},         {"1", "16385", true},
        {"16384", "1", false},     {"0", "3", false},  // no pixels, as written by an empty painter
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        // Each case starts from the same 5 x 5 mask with one marked byte, so a refused load can be
        // told from one that resized or cleared it.
        mask().set_size(5, 5);
        mask().pixels()[0] = 9;
        TiXmlElement root("KovantaKeystone2File");
        TiXmlElement bitmask("Bitmask");
        bitmask.SetAttribute("width", c.width);
        bitmask.SetAttribute("height", c.height);
        root.InsertEndChild(bitmask);
        kvn_test::log_recorder log;
        mask().load(&root);
        // The comparison works both ways: a refused size must log the message, and an accepted one
        // must not.
        EXPECT_EQ(bitmask_logged(log, "M008: Cannot load keystone2 bitmask"), c.refused);
        if (c.refused) {
            EXPECT_EQ(mask().width(), 5);
            EXPECT_EQ(mask().pixels()[0], 9) << "the mask stays as it was";
        } else {
            // Only accepted widths reach this conversion. std::stoi would throw for 4294967297
            // where int has 32 bits.
            EXPECT_EQ(mask().width(), std::stoi(c.width));
        }
    }

    TiXmlElement without("KovantaKeystone2File");
    mask().set_size(5, 5);
    mask().load(&without);
    EXPECT_EQ(mask().width(), 5) << "a file without a Bitmask element leaves the mask";
}

TEST_F(KeystoneBitmask, AnUndoAfterTheFirstStrokeReturnsToTheLoadedMask) {
    mask().set_size(4, 3);
    // The bytes run from 0 to 47, so the painted mask cannot be mistaken for a blank one filled
    // with 255.
    for (std::size_t i = 0; i < mask().byte_size(); ++i) mask().pixels()[i] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> painted = mask().pixels();
    TiXmlElement root("KovantaKeystone2File");
    mask().save(&root);
    mask().set_size(4, 3);
    // The commits keep sizing, loading and the stroke apart. Without them one undo could take back
    // more than the stroke.
    history.commit_pending();

    mask().load(&root);
    history.commit_pending();
    // The loaded first byte is 0, so writing 1 is a real change for the undo to take back.
    mask().pixels()[0] = 1;  // a stroke
    mask().store_undo_state(0);
    history.commit_pending();
    history.undo_last();
    EXPECT_EQ(mask().pixels(), painted) << "not the blank mask the sizing recorded";
}

}  // namespace
