// The stage texts of an effect pack made here: stages found by their
// wildcards in effects/ (the first file of a stage counts), line ends and a
// byte order mark made plain, and a pack that is not there.
#include <gtest/gtest.h>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <utility>
#include <vector>

#include "kvn_sysfx_fixture.h"
#include "render/kvn_system_effect_pack.h"
#include "support/kvn_test_env.h"

namespace {

void write_effect_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    for (const auto& [name, text] : entries) {
        zip.PutNextEntry(name);
        zip.Write(text.data(), text.size());
    }
    zip.Close();
}

TEST(EffectPackStages, StagesAreTheFirstFileOfEachWildcardWithPlainLineEnds) {
    ASSERT_TRUE(kvn_test::require_gui());  // the toolkit's file system handlers
    kvn_sysfx_test::register_zip_handler();
    const kvn_test::temp_home home;
    const std::string pack = (home.root() / "sys_Test.fxpack").string();
    write_effect_zip(pack, {{"textures/noise.png", "not a stage"},
                            {"effects/first.kvf", "\xEF\xBB\xBFvoid main() {\r\n  gl_FragColor = vec4(1.0);\r}"},
                            {"effects/second.kvf", "second"},
                            {"effects/quad.kvv", "void main() {}\n"},
                            {"effects/shape.kvg", "\n\n"}});

    const shader_stage_set stages = read_effect_pack_stages(pack);
    EXPECT_EQ(stages.source[0], "void main() {}\n");
    EXPECT_EQ(stages.source[1], "void main() {\n  gl_FragColor = vec4(1.0);\n}\n");
    EXPECT_EQ(stages.source[2], "");
    EXPECT_EQ(stages.source[3], "");
    EXPECT_EQ(stages.source[4], "\n\n");

    const shader_stage_set none = read_effect_pack_stages((home.root() / "missing.fxpack").string());
    EXPECT_FALSE(none.has_any_source());
}

}  // namespace
