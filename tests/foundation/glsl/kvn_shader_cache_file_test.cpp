// Program keys, the bytes of shader cache files and the text of shader
// load errors: no GL needed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/glsl/kvn_shader_cache_file.h"
#include "foundation/glsl/kvn_shader_error_text.h"
#include "foundation/glsl/kvn_shader_stage_set.h"
#include "foundation/math/kvn_murmur_hash2.h"

namespace {

using kvn_shader_cache_file::decode;
using kvn_shader_cache_file::decode_status;
using kvn_shader_cache_file::encode;

// Checks the parts of the shader cache that work on plain data: the key made from the stage texts,
// the byte form of a cache file and its decoding, the line numbers picked out of driver logs, and
// the error report built from them. Stage sets are filled by index, vertex text at 0 and fragment
// text at 1, and the same index decides the order of the texts in a file.
shader_stage_set stages_of(std::string vertex, std::string fragment) {
    shader_stage_set stages;
    stages.source[0] = std::move(vertex);
    stages.source[1] = std::move(fragment);
    return stages;
}

// Expected keys are put together from the same hash function, so the key test checks how the
// hashes are combined and not the hash values.
std::uint32_t hash(const std::string& text) {
    return murmur_hash2(text.data(), static_cast<std::int32_t>(text.size()));
}

TEST(ShaderProgramKey, XorsStageHashesOntoTheBuildNumber) {
    // Stages without a source add nothing, which leaves the bare build number.
    EXPECT_EQ(shader_program_key(shader_stage_set{}), 5014u);
    EXPECT_EQ(shader_program_key(stages_of("A", "B")), 5014u ^ hash("A") ^ hash("B"));
    // The key ignores the stage: swapped texts and equal texts collide,
    // which is why a cache hit also compares the sources.
    EXPECT_EQ(shader_program_key(stages_of("A", "B")), shader_program_key(stages_of("B", "A")));
    // Equal hashes cancel out under XOR: 5014 ^ h ^ h = 5014, the same key as that of an empty
    // set.
    EXPECT_EQ(shader_program_key(stages_of("same", "same")), 5014u);
    EXPECT_FALSE(stages_of("A", "B").same_sources(stages_of("B", "A")));
}

TEST(ShaderStageSet, DefaultsAndStageTypes) {
    const shader_stage_set stages;
    EXPECT_FALSE(stages.has_any_source());
    EXPECT_EQ(stages.file_pattern[0], "*.kvv");
    EXPECT_EQ(stages.file_pattern[4], "*.kvg");
    EXPECT_EQ(shader_stage_types, (std::vector<GLenum>{0x8B31, 0x8B30, 0x8E88, 0x8E87, 0x8DD9}));
}

TEST(ShaderCacheFile, EncodesLittleEndianLengthsAndTexts) {
    shader_stage_set stages = stages_of("vx", "");
    stages.source[4] = "g";
    // The length is passed explicitly because the literal contains zero bytes, at the first of
    // which a plain C string would end. The sum is 31: 8 for version and key, then 4 per length
    // plus the bytes of each text.
    const std::string expected(
        "\x96\x13\x00\x00"  // 5014
        "\x7b\x00\x00\x00"  // key 123
        "\x02\x00\x00\x00vx"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00"
        "\x01\x00\x00\x00g",
        8 + 4 + 2 + 4 + 4 + 4 + 4 + 1);
    EXPECT_EQ(encode(123, stages), expected);

    const auto decoded = decode(expected);
    EXPECT_EQ(decoded.status, decode_status::ok);
    EXPECT_EQ(decoded.key, 123u);
    EXPECT_EQ(decoded.stages.source, stages.source);
    // File patterns are not part of the bytes; a decoded set has the defaults.
    EXPECT_EQ(decoded.stages.file_pattern[1], "*.kvf");
}

TEST(ShaderCacheFile, BrokenFilesAreRecognised) {
    // Encoded this takes 42 bytes: 8 of header, 4 + 13 and 4 + 1 for the two texts, and three zero
    // lengths of 4 bytes. Cutting 1 byte leaves the last length incomplete; cutting 6 removes it
    // and half of the one before.
    const std::string good = encode(7, stages_of("void main(){}", "x"));
    std::string lying_length = good;
    // The length bytes turn from 0d 00 00 00 into ff 00 00 7f, that is from 13 into 2130706687.
    lying_length[8] = '\xff';  // first length far beyond the file
    lying_length[11] = '\x7f';
    std::string other_version = good;
    // 5014 is 0x1396, stored low byte first, so raising byte 0 by one gives 5015. The rest stays
    // intact, and the status has to tell this apart from damage.
    other_version[0] = '\x97';  // 5015

    struct broken_case {
        const char* what;
        std::string bytes;
        decode_status status;
    };
    for (const auto& [what, bytes, status] :
         {broken_case{"empty", "", decode_status::truncated},
          broken_case{"half header", good.substr(0, 6), decode_status::truncated},
          broken_case{"cut inside a text", good.substr(0, good.size() - 1), decode_status::truncated},
          broken_case{"missing last length", good.substr(0, good.size() - 6), decode_status::truncated},
          broken_case{"length beyond the file", lying_length, decode_status::truncated},
          broken_case{"version 5015", other_version, decode_status::other_version}}) {
        EXPECT_EQ(decode(bytes).status, status) << what;
    }
    // Bytes after the fifth text are ignored.
    EXPECT_EQ(decode(good + "trailing").status, decode_status::ok);
}

TEST(ShaderLogLines, BothDriverFormsMarkLines) {
    struct log_case {
        const char* log;
        std::set<long> lines;
    };
    // Two forms are understood: "ERROR: 0:7:" and "0:12(5): error:", where 5 is not the line.
    // Warnings, errors without a position and positions that are no number mark nothing, and such
    // a line does not stop the search in the lines after it.
    for (const auto& [log, lines] : {
             log_case{"ERROR: 0:7: 'x' : undeclared identifier\nERROR: 0:12: syntax error\n", {7, 12}},
             log_case{"WARNING: 0:7: unused\n", {}},  // no "ERROR" in the log
             log_case{"0:12(5): error: `x' undeclared\n0:3(1): warning: unused\n", {12}},
             log_case{"error: linking with uncompiled/unspecialized shader", {}},
             log_case{"ERROR: 0:abc: nonsense\n\n\nERROR: 0:4:", {4}},
         }) {
        EXPECT_EQ(shader_log_marked_lines(log), lines) << log;
    }
}

TEST(ShaderLoadErrorText, ListsNamedLinesThatExist) {
    const std::string source = "line one\nline two\n\nline four";
    const wxString head =
        "Shader Load Error:\n\nP\n----\nS\n\nin shader\nfx/Shader type/0.fxpack\n\n---------------------\n\n";
    // Neither "P" nor "S" names a line, so the report ends right after the dashes.
    EXPECT_EQ(shader_load_error_text("fx/Shader type/0", "P", "S", source), head);

    // Lines are gathered from both logs, 2 from the first and 4 from the second. Empty source
    // lines count, or "line four" would be number 3. It is listed with a line feed although the
    // source ends without one.
    const wxString listed = shader_load_error_text("fx", "ERROR: 0:2: bad\nERROR: 0:99: far away\nERROR: 0:0: x",
                                                   "0:4(1): error: also bad", source);
    EXPECT_TRUE(listed.EndsWith(".fxpack\n\n---------------------\n\n(2)\t\tline two\n(4)\t\tline four\n")) << listed;
    EXPECT_EQ(listed.Find("(99)"), wxNOT_FOUND) << "beyond the source: not listed";
    EXPECT_EQ(listed.Find("(0)"), wxNOT_FOUND) << "before the source: not listed";
}

}  // namespace
