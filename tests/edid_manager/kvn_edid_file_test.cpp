// The .edid file: raw EDID bytes, at most 1024 of them.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kvn_edid_file.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// A base EDID block of a 1920 x 1080 display with its checksum.
std::array<std::uint8_t, 128> sample_edid() {
    // Zero filling matters for the bytes no copy below reaches. Byte 126, the count of extension
    // blocks, stays 0, so the block stands alone.
    std::array<std::uint8_t, 128> e{};
    const std::uint8_t head[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x2C, 0xCE, 0x01, 0x00, 0x01, 0x00,
                                 0x00, 0x00, 0x01, 0x20, 0x01, 0x04, 0xA5, 0x35, 0x1E, 0x78, 0x3A, 0xEE, 0x91, 0xA3,
                                 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01,
                                 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    // The head is 54 bytes long and fills offsets 0 to 53. The four 18-byte descriptors follow at
    // 54, 72, 90 and 108 and end at 125.
    std::copy(std::begin(head), std::end(head), e.begin());
    // Preferred timing: 1920 x 1080 at 60 Hz (148.5 MHz).
    const std::uint8_t timing[] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                   0x2C, 0x45, 0x00, 0x0F, 0x28, 0x21, 0x00, 0x00, 0x1E};
    std::copy(std::begin(timing), std::end(timing), e.begin() + 54);
    // Range limits, product name and an unused descriptor.
    const std::uint8_t range[] = {0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x4C, 0x1E, 0x53,
                                  0x11, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    std::copy(std::begin(range), std::end(range), e.begin() + 72);
    const std::uint8_t product[] = {0x00, 0x00, 0x00, 0xFC, 0x00, 'K',  'V',  'N',  ' ',
                                    'T',  'e',  's',  't',  0x0A, 0x20, 0x20, 0x20, 0x20};
    std::copy(std::begin(product), std::end(product), e.begin() + 90);
    const std::uint8_t dummy[] = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::copy(std::begin(dummy), std::end(dummy), e.begin() + 108);
    // Byte 127 is chosen so that all 128 bytes add up to a multiple of 256, so it must be computed
    // after every other byte is in place. For a sum of 1000, 1000 % 256 is 232 and the byte
    // becomes 24, giving 1024. The outer % 256 turns 256 into 0 when the sum is already a
    // multiple.
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i) sum += e[static_cast<std::size_t>(i)];
    e[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return e;
}

// The parameter is the size of the file in bytes. home_ must stay declared before path_, because
// members are initialised in declaration order and path_ is built from home_.root().
class EdidFile : public testing::TestWithParam<int> {
protected:
    kvn_test::temp_home home_;
    fs::path path_ = home_.root() / "sample.edid";
};

TEST_P(EdidFile, ReadsUpToTheRecordsCapacity) {
    const int size = GetParam();
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The cast keeps the low eight bits, so the bytes run 1, 8, 15 and so on. As 7 is odd, 256
    // neighbouring bytes all differ, and a shifted or shortened read would show up in the
    // comparison.
    for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 1);
    kvn_test::write_file(path_, bytes);
    kvn_adl_connection_data data;
    // These values are markers set before the read. The connection type must survive both
    // outcomes, while the count 3 and the byte 0xAB show whether a refused file touched the
    // record.
    data.connection_type = 11;
    data.edid_size = 3;
    data.edid[0] = 0xAB;
    const int read = ReadEdidFile(data, path_.string());
    EXPECT_EQ(data.connection_type, 11);
    if (size > kvn_adl_edid_capacity) {
        // Refused: the record is as it was.
        EXPECT_EQ(read, 0);
        EXPECT_EQ(data.edid_size, 3);
        EXPECT_EQ(data.edid[0], 0xAB);
        return;
    }
    EXPECT_EQ(read, 1);
    // An empty file counts as a successful read: the result is 1 and the count goes from 3 to 0.
    ASSERT_EQ(data.edid_size, size);
    EXPECT_EQ(std::string(data.edid.begin(), data.edid.begin() + size), bytes);
}

// The sizes sit around the limit of 1024: an empty file, one block, an exactly full record, one
// byte too many and a file far over it.
INSTANTIATE_TEST_SUITE_P(Sizes, EdidFile, testing::Values(0, 128, 1024, 1025, 4096));

// The saved file is checked three ways: byte for byte against the source, by the external
// edid-decode program, and by reading it back into a fresh record.
TEST(EdidFileWrite, WritesExactlyTheEdidBytesThatDecode) {
    kvn_test::temp_home home;
    const fs::path path = home.root() / "EDID 1920x1080 32bit 60FPS.edid";
    kvn_adl_connection_data data;
    const std::array<std::uint8_t, 128> edid = sample_edid();
    std::copy(edid.begin(), edid.end(), data.edid.begin());
    data.edid[200] = 0x55;  // beyond the count: not written
    data.edid_size = 128;
    ASSERT_EQ(WriteEdidFile(data, path.string()), 1);
    const std::string written = kvn_test::read_file(path);
    ASSERT_EQ(written.size(), 128u);
    EXPECT_EQ(written, std::string(edid.begin(), edid.end()));
    // The mask keeps just the read, write and execute bits, which must equal 0600: the owner may
    // read and write, and group and others get nothing.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path report = home.root() / "decoded.txt";
    // The file name contains spaces, so both paths are quoted for the shell. Error output joins
    // the report, which the assertions below print on failure. The edid-decode program has to be
    // on the path for this test to pass.
    const std::string command = "edid-decode '" + path.string() + "' > '" + report.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << kvn_test::read_file(report);
    const std::string decoded = kvn_test::read_file(report);
    EXPECT_NE(decoded.find("Checksum: 0x"), std::string::npos) << decoded;
    // The decoder adds "should be" after a checksum that doesn't match, so its absence confirms
    // byte 127.
    EXPECT_EQ(decoded.find("should be"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("1920x1080"), std::string::npos) << decoded;

    kvn_adl_connection_data back;
    ASSERT_EQ(ReadEdidFile(back, path.string()), 1);
    EXPECT_EQ(back.edid_size, 128);
    EXPECT_TRUE(std::equal(edid.begin(), edid.end(), back.edid.begin()));
}

// The parent folder doesn't exist, so the save has to return 0 and must not create the folder on
// the way. An empty path is refused too, and both failing reads leave the record's count at 0.
TEST(EdidFileWrite, AFailedSaveLeavesNoFile) {
    kvn_test::temp_home home;
    kvn_adl_connection_data data;
    data.edid_size = 128;
    const fs::path missing_folder = home.root() / "gone" / "x.edid";
    EXPECT_EQ(WriteEdidFile(data, missing_folder.string()), 0);
    EXPECT_FALSE(fs::exists(home.root() / "gone"));
    EXPECT_EQ(WriteEdidFile(data, ""), 0);
    kvn_adl_connection_data none;
    EXPECT_EQ(ReadEdidFile(none, (home.root() / "absent.edid").string()), 0);
    EXPECT_EQ(ReadEdidFile(none, ""), 0);
    EXPECT_EQ(none.edid_size, 0);
}

}  // namespace
