// The .display file and the save and apply of display layouts over the
// fake display-configuration functions.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kvn_display_config_file.h"
#include "support/kvn_fake_display_config_api.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;
using kvn_test::fake_display_config_api;

namespace {

// Source and target share one adapter id here; with_lows() splits them where a case needs it. The
// refresh rate is the fraction 60000/1001, about 59.94 Hz, so numerator and denominator differ and
// a swap would show in the bytes.
kvn_display_config_path path_record(std::uint32_t source_id, std::uint32_t target_id, std::uint32_t adapter_low,
                                    std::int32_t adapter_high = 0) {
    kvn_display_config_path p;
    p.source_adapter_low = adapter_low;
    p.source_adapter_high = adapter_high;
    p.source_id = source_id;
    p.target_adapter_low = adapter_low;
    p.target_adapter_high = adapter_high;
    p.target_id = target_id;
    p.refresh_numerator = 60000;
    p.refresh_denominator = 1001;
    return p;
}

kvn_display_config_mode mode_record(std::uint32_t type, std::uint32_t id, std::uint32_t adapter_low,
                                    std::int32_t adapter_high = 0) {
    kvn_display_config_mode m;
    m.info_type = type;
    m.id = id;
    m.adapter_low = adapter_low;
    m.adapter_high = adapter_high;
    // Gives each info word a value that depends on type and position, such as 2000, 2001 for type
    // 2, so a shifted or exchanged word changes the encoded bytes.
    for (std::size_t i = 0; i < m.info.size(); ++i) m.info[i] = 1000 * type + static_cast<std::uint32_t>(i);
    return m;
}

// Reads a little-endian 32-bit value by starting at the highest byte: 5A 5A 00 00 becomes 0x5A5A.
// The four bytes from at must exist, so the caller checks the size first.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // The unsigned char cast matters where char is signed: a byte such as 0xFE would otherwise be
    // sign-extended and overwrite the higher bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

class DisplayConfigFile : public testing::Test {
protected:
    kvn_test::temp_home home_;
    fake_display_config_api api_;
    // This initializer reads home_, so home_ has to stay declared above it.
    fs::path file_ = home_.root() / "Stage.display";
};

TEST_F(DisplayConfigFile, SavesTheActiveLayoutByteForByteAndAppliesItBack) {
    // The high part -2 checks that a signed value keeps its bit pattern; it is read back below as
    // 0xFFFFFFFE.
    api_.paths = {path_record(0, 0x1100, 0x5A5A, -2), path_record(1, 0x1101, 0x5A5A, -2)};
    api_.modes = {mode_record(1, 0, 0x5A5A, -2), mode_record(2, 0x1100, 0x5A5A, -2), mode_record(3, 7, 0x5A5A)};
    ASSERT_EQ(SaveDisplayConfigFile(api_, file_), 0);
    EXPECT_EQ(api_.query_flags, std::vector<std::uint32_t>{kvn_query_only_active_paths});
    const std::string bytes = kvn_test::read_file(file_);
    // The 8 bytes are the two 4-byte counts, followed by 72 bytes a path and 64 a mode: 8 + 144 +
    // 192 = 344. The size must hold before u32_at() may index into the bytes.
    ASSERT_EQ(bytes.size(), 8u + 72u * 2 + 64u * 3);
    EXPECT_EQ(u32_at(bytes, 0), 2u);
    // The first path starts right after the path count, at 4. With two paths the mode count sits
    // at 148, the first mode at 152 and the second at 216.
    EXPECT_EQ(u32_at(bytes, 4), 0x5A5Au);           // first path: source adapter low part
    EXPECT_EQ(u32_at(bytes, 8), 0xFFFFFFFEu);       // its high part
    EXPECT_EQ(u32_at(bytes, 4 + 28), 0x1100u);      // its target id
    EXPECT_EQ(u32_at(bytes, 4 + 48), 60000u);       // refresh numerator
    EXPECT_EQ(u32_at(bytes, 4 + 72 * 2), 3u);       // mode count
    EXPECT_EQ(u32_at(bytes, 8 + 72 * 2 + 64), 2u);  // second mode: a target mode
    EXPECT_EQ(u32_at(bytes, 8 + 72 * 2 + 64 + 4), 0x1100u);
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const std::optional<kvn_display_layout> decoded = decode_display_layout(bytes);
    // A fatal check, since the next line dereferences the optional.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(encode_display_layout(*decoded), bytes);

    api_.set_result = 0;
    ASSERT_EQ(ApplyDisplayConfigFile(api_, file_), 0);
    ASSERT_EQ(api_.sets.size(), 1u);
    EXPECT_EQ(api_.sets[0].flags, 0x6A0u);
    // Saving asked for the active paths, while applying asks for all paths to look up the current
    // adapter ids.
    EXPECT_EQ(api_.query_flags.back(), kvn_query_all_paths);
    // The fake still reports the adapter low parts that were saved, so the remapping changes
    // nothing and the bytes match the file again.
    EXPECT_EQ(encode_display_layout({api_.sets[0].paths, api_.sets[0].modes}), bytes);
}

TEST_F(DisplayConfigFile, QueryAndFileFailuresReturnTheirCodes) {
    api_.query_result = 87;
    // The query's own error code is passed through, and no file is left behind.
    EXPECT_EQ(SaveDisplayConfigFile(api_, file_), 87);
    EXPECT_FALSE(fs::exists(file_));
    api_.query_result = 0;
    // A missing parent folder is a failure with -1; saving does not create the folder.
    EXPECT_EQ(SaveDisplayConfigFile(api_, home_.root() / "no folder" / "x.display"), -1);
    EXPECT_FALSE(fs::exists(home_.root() / "no folder"));
    EXPECT_EQ(ApplyDisplayConfigFile(api_, home_.root() / "absent.display"), -1);

    kvn_test::write_file(file_, encode_display_layout({{path_record(0, 1, 2)}, {}}));
    api_.query_result = 31;
    EXPECT_EQ(ApplyDisplayConfigFile(api_, file_), 31);
    api_.query_result = 0;
    api_.set_result = 1610;
    EXPECT_EQ(ApplyDisplayConfigFile(api_, file_), 1610);
    // The fake records a set call even when it returns an error, so a count of one shows that the
    // failed query above ended the apply before anything was set.
    EXPECT_EQ(api_.sets.size(), 1u);
}

// One damaged or shortened file and what applying it must do. The paths and modes counts matter
// just for files that are accepted.
struct short_case {
    const char* name;
    std::string bytes;
    long result;  // -1: refused before anything is set
    std::size_t paths;
    std::size_t modes;
};

class DisplayConfigFileShort : public testing::TestWithParam<short_case> {};

TEST_P(DisplayConfigFileShort, ReadsCountsDefensively) {
    kvn_test::temp_home home;
    fake_display_config_api api;
    // A set result that differs from 0 and -1, so a returned 5 proves that the file was accepted
    // and the set function reached.
    api.set_result = 5;
    const fs::path file = home.root() / "short.display";
    kvn_test::write_file(file, GetParam().bytes);
    EXPECT_EQ(ApplyDisplayConfigFile(api, file), GetParam().result);
    if (GetParam().result == -1) {
        EXPECT_TRUE(api.sets.empty());
        // A refused file is turned down before the current paths are even queried.
        EXPECT_TRUE(api.query_flags.empty());
        return;
    }
    ASSERT_EQ(api.sets.size(), 1u);
    EXPECT_EQ(api.sets[0].paths.size(), GetParam().paths);
    EXPECT_EQ(api.sets[0].modes.size(), GetParam().modes);
}

// Cuts the file straight after its single path, at byte 76, where the mode count would begin. Such
// a file is accepted as one path and no modes.
std::string one_path_no_mode_count() { return encode_display_layout({{path_record(0, 1, 2)}, {}}).substr(0, 4 + 72); }

// Changes the count bytes 01 00 00 00 into FF 00 00 7F, which reads as 0x7F0000FF paths with one
// record present. Times 72 this no longer fits 32 bits, so a size check done in 32-bit arithmetic
// could be fooled.
std::string lying_path_count() {
    std::string bytes = encode_display_layout({{path_record(0, 1, 2)}, {}});
    bytes[0] = static_cast<char>(0xFF);
    bytes[3] = static_cast<char>(0x7F);
    return bytes;
}

std::string lying_mode_count() {
    std::string bytes = encode_display_layout({{path_record(0, 1, 2)}, {mode_record(1, 0, 2)}});
    // Byte 76 is the low byte of the mode count; it now claims two modes while one 64-byte record
    // follows.
    bytes[4 + 72] = 2;
    return bytes;
}

// A count that is cut off reads as zero, so three_bytes is accepted as an empty layout although
// its first byte is 1. A complete count that promises more records than follow refuses the file.
// The strings holding zero bytes are given an explicit length, because a plain literal would end
// at the first zero.
INSTANTIATE_TEST_SUITE_P(Files, DisplayConfigFileShort,
                         testing::Values(short_case{"empty", "", 5, 0, 0},
                                         short_case{"three_bytes", std::string("\x01\x00\x00", 3), 5, 0, 0},
                                         short_case{"no_mode_count", one_path_no_mode_count(), 5, 1, 0},
                                         short_case{"path_count_past_the_end", lying_path_count(), -1, 0, 0},
                                         short_case{"mode_count_past_the_end", lying_mode_count(), -1, 0, 0},
                                         short_case{"truncated_path", std::string("\x01\x00\x00\x00\x00", 5), -1, 0,
                                                    0}),
                         [](const testing::TestParamInfo<short_case>& info) { return std::string(info.param.name); });

// A stored layout, the paths the system reports now, and the stored layout as it must look after
// remapping.
struct remap_case {
    const char* name;
    kvn_display_layout stored;
    std::vector<kvn_display_config_path> current;
    kvn_display_layout expected;
};

class DisplayConfigRemap : public testing::TestWithParam<remap_case> {};

TEST_P(DisplayConfigRemap, TakesTheCurrentAdapterLowParts) {
    // A copy, because remap_display_layout() changes its argument in place and the test parameter
    // is const.
    kvn_display_layout layout = GetParam().stored;
    remap_display_layout(layout, GetParam().current);
    // Comparing the encodings covers each field written to the file, so the high parts and info
    // words that must stay unchanged are checked too.
    EXPECT_EQ(encode_display_layout(layout), encode_display_layout(GetParam().expected));
}

// Takes the path by value and returns the changed copy, which lets a case put source and target on
// different adapters within an initializer.
kvn_display_config_path with_lows(kvn_display_config_path p, std::uint32_t source_low, std::uint32_t target_low) {
    p.source_adapter_low = source_low;
    p.target_adapter_low = target_low;
    return p;
}

// Stored and current paths are paired by source and target id, not by adapter. In split_adapters
// the path (0, 10) matches, so the target mode goes from 0x100 to 0x500 and the source mode from
// 0x100 to 0x400, while the source mode stored under 0x999 stays. In new_low_part the type 3 mode
// keeps 0x100, and the high part stays 7 although the current path has 9.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DisplayConfigRemap,
    testing::Values(
        // The adapter's id has a new low part after a restart: paths and the
        // target and source modes take it, the high parts stay.
        remap_case{"new_low_part",
                   {{path_record(0, 10, 0x100, 7)},
                    {mode_record(1, 0, 0x100, 7), mode_record(2, 10, 0x100, 7), mode_record(3, 0, 0x100, 7)}},
                   {path_record(0, 10, 0x200, 9)},
                   {{path_record(0, 10, 0x200, 7)},
                    {mode_record(1, 0, 0x200, 7), mode_record(2, 10, 0x200, 7), mode_record(3, 0, 0x100, 7)}}},
        // A path whose target is gone keeps its ids, and so do its modes.
        remap_case{"unmatched_path",
                   {{path_record(0, 10, 0x100)}, {mode_record(2, 10, 0x100), mode_record(1, 0, 0x100)}},
                   {path_record(0, 11, 0x300)},
                   {{path_record(0, 10, 0x100)}, {mode_record(2, 10, 0x100), mode_record(1, 0, 0x100)}}},
        // Source and target on different adapters; the source mode is
        // reached only through a target mode of the same stored low part.
        remap_case{"split_adapters",
                   {{path_record(0, 10, 0x100)},
                    {mode_record(2, 10, 0x100), mode_record(1, 0, 0x100), mode_record(1, 0, 0x999)}},
                   {with_lows(path_record(0, 10, 0), 0x400, 0x500)},
                   {{with_lows(path_record(0, 10, 0), 0x400, 0x500)},
                    {mode_record(2, 10, 0x500), mode_record(1, 0, 0x400), mode_record(1, 0, 0x999)}}},
        // A target mode without a path keeps its id; the first matching
        // current path is taken.
        remap_case{"first_match_and_orphan_mode",
                   {{path_record(1, 20, 0x100)}, {mode_record(2, 99, 0x100)}},
                   {path_record(1, 20, 0x600), path_record(1, 20, 0x700)},
                   {{path_record(1, 20, 0x600)}, {mode_record(2, 99, 0x100)}}}),
    [](const testing::TestParamInfo<remap_case>& info) { return std::string(info.param.name); });

}  // namespace
