// Number tokens of remote-control addresses.
#include <gtest/gtest.h>

#include "control/kvn_parse_address_index.h"

namespace {

// Checks that number texts counting from one become indexes counting from zero, so "12" gives 11
// and "0" gives -1.
TEST(ParseAddressIndex, NumbersCountFromOneAnythingElseIsNoIndex) {
    // Leading blanks and a plus sign are accepted, anything after the digits is not. "-2147483648"
    // gives no index, as one less does not fit 32 bits.
    const struct {
        const char* token;
        std::int32_t index;
    } rows[] = {
        {"1", 0},
        {"0", -1},
        {"12", 11},
        {" 7", 6},
        {"+7", 6},
        {"-1", -2},
        {"2147483647", 2147483646},
        {"active", no_address_index},
        {"", no_address_index},
        {"3x", no_address_index},
        {"7 ", no_address_index},
        {"99999999999", no_address_index},
        {"-2147483648", no_address_index},
        {"0x10", no_address_index},
    };
    for (const auto& row : rows) EXPECT_EQ(parse_address_index(row.token), row.index) << '"' << row.token << '"';
}

}  // namespace
