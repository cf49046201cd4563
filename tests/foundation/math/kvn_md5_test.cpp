// MD5 against the RFC 1321 test suite, the padding boundaries, the
// projector-link authentication example and the system's md5sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/kvn_md5.h"
#include "support/kvn_test_env.h"

namespace {

// Computes digests in one call, as bytes and as text, and through a context, then compares them
// with fixed hex strings or with the output of md5sum. The context path has a fixed order:
// md5_init, then one or more md5_update calls, then a single final call, which also clears the
// context. Splitting the input differently must not change the digest, so the tests feed the same
// data whole, byte by byte and in uneven pieces.
struct digest_case {
    std::string input;
    const char* hex;
};

// Each byte becomes two lowercase digits with a leading zero, so 0x0a gives "0a"; the third char
// of pair is for the terminator.
std::string to_hex(const unsigned char* digest) {
    std::string hex;
    char pair[3];
    for (std::size_t i = 0; i < md5_digest_size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// Single bytes take the context through each fill level of a block, and inputs of 64 bytes or more
// complete a block midway. An empty input goes from init straight to final.
std::string hex_by_single_bytes(const std::string& input) {
    md5_context context;
    md5_init(context);
    for (char c : input) md5_update(context, &c, 1);
    char hex[md5_hex_size];
    md5_final_hex(context, hex);
    return hex;
}

// Padding adds at least 9 bytes: 55 + 9 = 64 still fits one block, 56 + 9 = 65 needs a second, and
// 120 + 9 = 129 needs a third.
std::vector<digest_case> known_digests() {
    return {
        // RFC 1321, appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding boundaries: one block, two blocks, exactly one block of data.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
        // The projector-link protocol's published example: random number
        // "498e4a67" followed by the password "JBMIAProjectorLink".
        {"498e4a67JBMIAProjectorLink", "5d8409bc1c3fa39749434aa3a5c38682"},
    };
}

TEST(kvn_md5, known_digests_in_byte_and_text_form_and_fed_byte_by_byte) {
    for (const auto& c : known_digests()) {
        SCOPED_TRACE("input length " + std::to_string(c.input.size()));
        const auto length = static_cast<std::uint32_t>(c.input.size());

        unsigned char digest[md5_digest_size];
        EXPECT_EQ(md5_digest(c.input.data(), length, digest), digest);
        EXPECT_EQ(to_hex(digest), c.hex);

        char hex[md5_hex_size];
        // This compares pointers: the call must return the caller's own buffer. The text is
        // checked on the next line.
        EXPECT_EQ(md5_hex_digest(c.input.data(), length, hex), hex);
        EXPECT_EQ(std::string(hex), c.hex);

        EXPECT_EQ(hex_by_single_bytes(c.input), c.hex);
    }
}

TEST(kvn_md5, allocates_the_result_when_no_output_is_given) {
    // The caller owns the returned array, so it goes straight into an owner that uses delete[].
    std::unique_ptr<unsigned char[]> digest(md5_digest("abc", 3));
    EXPECT_EQ(to_hex(digest.get()), "900150983cd24fb0d6963f7d28e17f72");
    std::unique_ptr<char[]> hex(md5_hex_digest("abc", 3));
    EXPECT_EQ(hex[md5_hex_size - 1], '\0');
    EXPECT_STREQ(hex.get(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(kvn_md5, final_wipes_the_context) {
    md5_context context;
    md5_init(context);
    md5_update(context, "secret", 6);
    unsigned char digest[md5_digest_size];
    md5_final(context, digest);
    const md5_context zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

// Uneven update sizes over block edges, and every byte value, against the
// system's md5sum.
TEST(kvn_md5, matches_md5sum_for_longer_inputs_fed_in_uneven_pieces) {
    ASSERT_EQ(std::system("command -v md5sum >/dev/null 2>&1"), 0) << "md5sum is not installed (coreutils)";
    kvn_test::temp_home home;
    std::string input;
    // The factor 7 is odd, so each run of 256 steps yields every byte value once; i / 256 shifts
    // the next run by one, so i = 0 gives 0 and i = 256 gives 1.
    for (int i = 0; i < 100000; ++i) input += static_cast<char>((i * 7 + i / 256) & 0xff);
    const auto file = home.root() / "md5_input.bin";
    kvn_test::write_file(file, input);

    const std::string command = "md5sum '" + file.string() + "'";
    // The owner calls pclose even when an assertion below leaves the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    // Zero-filled, so the 32 digits read from the front of md5sum's line stay terminated.
    char expected[md5_hex_size] = {};
    ASSERT_EQ(std::fread(expected, 1, 32, pipe.get()), 32u);

    md5_context context;
    md5_init(context);
    std::size_t offset = 0;
    // The pieces run 1, 4, 13, 40, 121, 164, 93 and so on; the + 1 keeps them between 1 and 200,
    // so the loop always advances.
    for (std::uint32_t piece = 1; offset < input.size(); piece = piece * 3 % 200 + 1) {
        // The last piece is cut to what is left of the input.
        const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(piece, input.size() - offset));
        md5_update(context, input.data() + offset, length);
        offset += length;
    }
    char hex[md5_hex_size];
    md5_final_hex(context, hex);
    EXPECT_STREQ(hex, expected);
    EXPECT_STREQ(std::unique_ptr<char[]>(md5_hex_digest(input.data(), static_cast<std::uint32_t>(input.size()))).get(),
                 expected);
}

}  // namespace
