// Lists of technical names: the same texts in every language, and stored
// numbers without an entry read as entry 0.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "foundation/system/kvn_no_index.h"
#include "startup/kvn_name_list_entries.h"
#include "startup/kvn_name_tables.h"

namespace {

using kvn_test::entries;

TEST(NameTables, HoldTheirTextsInIndexOrder) {
    struct list_case {
        const char* name;
        const kvn_name_list& list;
        std::vector<wxString> texts;
    };
    for (const auto& [name, list, texts] : {
             list_case{"transfer modes", transfer_mode_names, {"Unused", "OpenGL", "DirectGMA", "Blit Copy"}},
             list_case{"Art-Net output types", artnet_output_type_names, {"RGB", "RGBW", "RGB SUM"}},
             list_case{"IO times", io_time_suggestions, {"0", "10", "100", "200", "500", "1000", "2000", "10000"}},
             list_case{"IO values", io_value_suggestions, {"10.0", "2.0", "1.0", "0.5", "0.1", "0.0", "-0.1"}},
         }) {
        EXPECT_EQ(entries(list), texts) << name;
        for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(list[static_cast<int>(i)], texts[i]) << name;
    }
}

TEST(NameTables, OpenGlIsTransferModeOneByExactComparison) {
    EXPECT_EQ(transfer_mode_names.index_of("OpenGL"), 1);
    EXPECT_EQ(transfer_mode_names.index_of("Blit Copy"), 3);
    EXPECT_EQ(transfer_mode_names.index_of("opengl"), std::nullopt);
    EXPECT_EQ(transfer_mode_names.index_of("OpenGL "), std::nullopt);
}

// A window set-up document or keystone file may hold a number the list has
// no entry for; it shows entry 0 instead of reading past the list.
TEST(NameTables, StoredNumbersWithoutAnEntryReadAsEntryZero) {
    for (int mode : {-1, 4, 5, 1000, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(transfer_mode_names.has_entry(mode)) << mode;
        EXPECT_EQ(transfer_mode_names[mode], "Unused") << mode;
    }
    for (int type : {kvn_no_index, 3}) EXPECT_EQ(artnet_output_type_names[type], "RGB") << type;
    EXPECT_TRUE(transfer_mode_names.has_entry(0));
    EXPECT_TRUE(transfer_mode_names.has_entry(3));
    EXPECT_EQ(transfer_mode_names[3], "Blit Copy");
}

}  // namespace
