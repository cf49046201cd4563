// The Wii remote kit's reading of input reports (no device needed): the
// button word, the infrared dots in the extended and the basic format,
// the extension flag of a status report, and the change flags.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kvn_hid_wii_kit.h"

namespace {

std::uint32_t read(kvn_hid_wii_kit& kit, const std::vector<std::uint8_t>& report) {
    return kit.read_report(report.data(), report.size());
}

TEST(HidWiiKit, InputReportsGiveButtonsDotsAndChangeFlags) {
    kvn_hid_wii_kit kit;
    EXPECT_FALSE(kit.is_connected());
    EXPECT_EQ(kit.refresh(), 0u) << "nothing connected: no change";

    // Report 0x33: buttons A (0x08 of the second byte) and Left, no dots.
    std::vector<std::uint8_t> report(22, 0xff);
    report[0] = 0x33;
    report[1] = 0x01;
    report[2] = 0x08;
    EXPECT_EQ(read(kit, report), kvn_wii_kit::buttons_changed);
    EXPECT_EQ(kit.buttons(), 0x0801);
    EXPECT_EQ(read(kit, report), 0u) << "the same report again changes nothing";

    // Dot 2 at (512, 384): the high bits of x (2) and y (1) in its third byte.
    report[9] = 0x00;
    report[10] = 0x80;
    report[11] = 0x60;
    EXPECT_EQ(read(kit, report), kvn_wii_kit::ir_changed);
    auto dots = kit.ir_dots();
    EXPECT_FALSE(dots[0].visible);
    EXPECT_TRUE(dots[1].visible);
    EXPECT_EQ(dots[1].raw_x, 512);
    EXPECT_EQ(dots[1].raw_y, 384);

    // Report 0x37 (basic format): dot 1 at (1, 2), dot 2 hidden (1023, 1023),
    // dots 3 and 4 hidden; Home held.
    std::vector<std::uint8_t> basic(22, 0);
    basic[0] = 0x37;
    basic[2] = 0x80;
    const std::uint8_t pair1[] = {0x01, 0x02, 0x0f, 0xff, 0xff};
    const std::uint8_t pair2[] = {0xff, 0xff, 0xff, 0xff, 0xff};
    std::copy(std::begin(pair1), std::end(pair1), basic.begin() + 6);
    std::copy(std::begin(pair2), std::end(pair2), basic.begin() + 11);
    EXPECT_EQ(read(kit, basic), kvn_wii_kit::buttons_changed | kvn_wii_kit::ir_changed);
    EXPECT_EQ(kit.buttons(), 0x8000);
    dots = kit.ir_dots();
    EXPECT_TRUE(dots[0].visible);
    EXPECT_EQ(dots[0].raw_x, 1);
    EXPECT_EQ(dots[0].raw_y, 2);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(dots[static_cast<std::size_t>(i)].visible) << i;

    // A status report tells of an extension; short and unknown reports change nothing.
    EXPECT_FALSE(kit.has_extension());
    read(kit, {0x20, 0x00, 0x80, 0x02, 0x00, 0x00, 0x40});
    EXPECT_TRUE(kit.has_extension());
    EXPECT_EQ(read(kit, {0x33, 0x00}), 0u);
    EXPECT_EQ(read(kit, {0x21, 0x10, 0x10, 0x00}), 0u);
    EXPECT_EQ(read(kit, {0x33, 0x00, 0x00}), kvn_wii_kit::buttons_changed) << "a short 0x33 still carries buttons";
}

}  // namespace
