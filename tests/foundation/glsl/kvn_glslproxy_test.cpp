// GLSL programs: building from stage sources, the shared program cache,
// its copy on disk and the reports of programs that do not link. Drawn and
// read back under Xvfb.
#include <gtest/gtest.h>

#include "foundation/glsl/kvn_glsl_program_scope.h"
#include "foundation/glsl/kvn_glsl_test_fixture.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/glsl/kvn_shader_cache_file.h"

using kvn_test::plain_vertex;
using kvn_test::red_fragment;
using kvn_test::stage_set;
using kvn_test::tint_fragment;

namespace {

using GlslProxy = kvn_test::glsl_test;

// Runs kvn_glslproxy against a live GL context: stage texts are compiled and linked, drawn with,
// and judged by pixels read back, by the shared program cache and by the error texts collected in
// errors(). Proxies share one cache in memory, looked up by key and sources together. The end of
// the last proxy writes that cache to cache_folder() and empties it, and the construction of the
// first one reads the folder back. Many tests therefore depend on where a proxy's scope ends, and
// files must be in place before the first proxy is created.
GLint current_program() {
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// Names the file of the first entry with this key. A second entry with the same key gets a number
// in between, as in "<key>.1.kvn_shadercache".
std::string cache_file_name(std::uint32_t key) { return std::to_string(key) + ".kvn_shadercache"; }

TEST_F(GlslProxy, BuildsSharesAndDrawsPrograms) {
    kvn_glslproxy first;
    // Constructing a proxy builds nothing; it becomes valid only through a compileProgram that
    // succeeds.
    EXPECT_FALSE(first.is_valid());
    ASSERT_TRUE(first.compileProgram("red", stage_set(plain_vertex, red_fragment)));
    EXPECT_TRUE(first.is_valid());
    ASSERT_NE(first.get_program(), 0u);
    draw_with(first.get_program());
    EXPECT_EQ(rgb(10, 10), "255,0,0");

    kvn_glslproxy second;
    // The name differs on purpose: it takes no part in the cache lookup, so equal sources give a
    // hit and the entry count stays at 1.
    ASSERT_TRUE(second.compileProgram("red again", stage_set(plain_vertex, red_fragment)));
    EXPECT_EQ(second.get_program(), first.get_program()) << "same sources share one program";
    EXPECT_EQ(cached_entries(), 1u);

    first.use(true);
    EXPECT_EQ(current_program(), static_cast<GLint>(first.get_program()));
    first.use(false);
    EXPECT_EQ(current_program(), 0);
    kvn_glslproxy empty;
    empty.use(true);
    EXPECT_EQ(current_program(), 0) << "a proxy without a program binds 0";
    EXPECT_TRUE(errors().empty());
}

TEST_F(GlslProxy, ScopeSetsUniformsAndRemembersLocations) {
    kvn_glslproxy proxy;
    ASSERT_TRUE(proxy.compileProgram("tint", stage_set(plain_vertex, tint_fragment)));
    draw_in_pixels();
    {
        // The scope binds the program when constructed and unbinds it when destroyed, so the fill
        // has to happen inside this block and the check for program 0 after it.
        glsl_program_scope scope(proxy);
        EXPECT_EQ(current_program(), static_cast<GLint>(proxy.get_program()));
        // "missing" is no uniform of the shader. Setting it must do no harm and raise no failure,
        // and the -1 found for it is remembered just like the location of "tint".
        scope.set_uniform_vec4("tint", 0.0f, 1.0f, 0.0f, 1.0f).set_uniform_float("missing", 1.0f);
        fill(kvn_rect(0.0f, 0.0f, size, size));
    }
    EXPECT_EQ(current_program(), 0);
    EXPECT_EQ(rgb(5, 5), "0,255,0");
    // Remembered, -1 included: a lookup without GL gives the same answers.
    EXPECT_GE(proxy.get_uniform_location("tint", false), 0);
    EXPECT_EQ(proxy.get_uniform_location("missing", false), -1);
    // A new build (here a cache hit) forgets the locations of the old program.
    ASSERT_TRUE(proxy.compileProgram("tint", stage_set(plain_vertex, tint_fragment)));
    EXPECT_EQ(proxy.get_uniform_location("missing", false), -1);
}

TEST_F(GlslProxy, SwappedStagesGetProgramsOfTheirOwn) {
    // Texts that compile in either stage, swapped: the key is the same.
    const std::string x = "#version 330\nvoid main() {}\n";
    // The comment line makes this text differ from x while it still compiles in either stage. With
    // equal texts the swapped sets would be the same set, and one shared program would be the
    // right answer.
    const std::string y = "#version 330\n// y\nvoid main() {}\n";
    ASSERT_EQ(shader_program_key(stage_set(x, y)), shader_program_key(stage_set(y, x)));
    kvn_glslproxy a;
    kvn_glslproxy b;
    ASSERT_TRUE(a.compileProgram("xy", stage_set(x, y))) << testing::PrintToString(errors());
    ASSERT_TRUE(b.compileProgram("yx", stage_set(y, x))) << testing::PrintToString(errors());
    // The key XORs the hashes of the stage texts, so it can't tell (x, y) from (y, x). Only the
    // comparison of the sources keeps the second build from being handed the first program.
    EXPECT_NE(a.get_program(), b.get_program());
    EXPECT_EQ(cached_entries(), 2u);
    const std::uint32_t key = shader_program_key(stage_set(x, y));
    // Two entries now have this key; the stage set passed along decides which one is found.
    const shader_cache_entry* second = find_cached_program(key, stage_set(y, x));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->program, b.get_program());
}

TEST_F(GlslProxy, CompileErrorIsReportedWithTheNamedSourceLine) {
    const std::string broken = "#version 120\nvoid main() {\n    gl_Position = nonsense;\n}\n";
    kvn_glslproxy proxy;
    EXPECT_FALSE(proxy.compileProgram("broken", stage_set(broken, red_fragment)));
    EXPECT_FALSE(proxy.is_valid());
    EXPECT_EQ(proxy.get_program(), 0u);
    // A failed build leaves no entry, so a later attempt with the same sources compiles again
    // instead of hitting a broken program.
    EXPECT_EQ(cached_entries(), 0u);
    ASSERT_EQ(errors().size(), 1u);
    const std::string text = errors()[0];
    // rfind with position 0 can match only at the start of the text, so this is a "begins with"
    // check.
    EXPECT_EQ(text.rfind("Error:Shader Load Error:\n\n", 0), 0u) << text;
    // The row of four dashes separates the two log texts that the report carries.
    EXPECT_NE(text.find("\n----\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nin shader\nbroken/Shader type/0.fxpack\n\n---------------------\n\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("(3)\t\t    gl_Position = nonsense;\n"), std::string::npos) << text;
}

TEST_F(GlslProxy, LinkErrorIsReportedUnderTheFirstStageWithASource) {
    // Only a fragment stage, without main: compiles, does not link.
    shader_stage_set stages;
    // Stage 0 stays empty and is passed over, so the report names stage 1, the first that has a
    // source.
    stages.source[1] = "#version 120\nvoid helper() {}\n";
    kvn_glslproxy proxy;
    EXPECT_FALSE(proxy.compileProgram("fx", stages));
    ASSERT_EQ(errors().size(), 1u);
    const std::string text = errors()[0];
    EXPECT_NE(text.find("in shader\nfx/Shader type/1.fxpack\n\n---------------------\n\n"), std::string::npos) << text;
    // Listed source lines have the form "(n)", two tabs, then the text. Without any ")" followed
    // by two tabs, no line was listed.
    EXPECT_EQ(text.find(")\t\t"), std::string::npos) << "no line named, none listed: " << text;
    EXPECT_EQ(cached_entries(), 0u);
}

TEST_F(GlslProxy, StageSetWithoutSourcesFails) {
    kvn_glslproxy proxy;
    EXPECT_FALSE(proxy.compileProgram("nothing", shader_stage_set{}));
    EXPECT_FALSE(proxy.is_valid());
    EXPECT_EQ(proxy.get_program(), 0u);
    EXPECT_EQ(cached_entries(), 0u);
    ASSERT_EQ(errors().size(), 1u);
    // No stage has a source to blame, so the name stands alone, without the "/Shader type/n" part.
    EXPECT_NE(errors()[0].find("in shader\nnothing.fxpack"), std::string::npos) << errors()[0];
}

TEST_F(GlslProxy, DiskCacheRestoresProgramsAtTheNextStart) {
    const shader_stage_set red = stage_set(plain_vertex, red_fragment);
    const std::uint32_t key = shader_program_key(red);
    {
        kvn_glslproxy proxy;
        ASSERT_TRUE(proxy.compileProgram("red", red));
    }  // the last proxy writes the cache
    const auto file = cache_folder() / cache_file_name(key);
    // The file must hold exactly the encoder's bytes, under a name made from the same key that is
    // stored inside.
    EXPECT_EQ(kvn_test::read_file(file), kvn_shader_cache_file::encode(key, red));
    // The mask keeps just the read, write and execute bits of owner, group and others. Of these
    // the owner must have all three and nobody else any.
    EXPECT_EQ(std::filesystem::status(cache_folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    shader_program_cache().clear();  // the next start
    kvn_glslproxy proxy;             // the first proxy restores the cache
    // Looked up before compileProgram runs, so an entry found here can only have come from the
    // disk.
    const shader_cache_entry* restored = find_cached_program(key, red);
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(proxy.compileProgram("red", red));
    EXPECT_EQ(proxy.get_program(), restored->program) << "a hit builds nothing";
    EXPECT_EQ(cached_entries(), 1u);
    draw_with(proxy.get_program());
    EXPECT_EQ(rgb(30, 30), "255,0,0");
}

// Programs belong to the context that linked them: once the last proxy has
// gone, a later proxy (maybe in another context) must not be handed them.
TEST_F(GlslProxy, TheLastProxyLeavesNoProgramForTheNextContext) {
    const shader_stage_set red = stage_set(plain_vertex, red_fragment);
    {
        kvn_glslproxy proxy;
        ASSERT_TRUE(proxy.compileProgram("red", red));
        EXPECT_EQ(cached_entries(), 1u);
    }
    EXPECT_EQ(cached_entries(), 0u) << "the programs went to disk, and the cache forgot them";

    kvn_glslproxy next;  // links the disk cache in the context current now
    const shader_cache_entry* restored = find_cached_program(shader_program_key(red), red);
    ASSERT_NE(restored, nullptr);
    // An entry alone proves little, as it could carry a number from an earlier context. GL itself
    // has to know the name as a program in the context current now.
    EXPECT_TRUE(glIsProgram(restored->program));
    ASSERT_TRUE(next.compileProgram("red", red));
    draw_with(next.get_program());
    EXPECT_EQ(rgb(20, 20), "255,0,0");
}

TEST_F(GlslProxy, SeparateEntriesOfOneKeyKeepSeparateFiles) {
    const std::string x = "#version 330\nvoid main() {}\n";
    const std::string y = "#version 330\n// y\nvoid main() {}\n";
    const std::uint32_t key = shader_program_key(stage_set(x, y));
    {
        kvn_glslproxy a;
        ASSERT_TRUE(a.compileProgram("xy", stage_set(x, y)));
        // The same proxy moves on to a second program. The first stays in the cache all the same,
        // so both are written when the proxy ends.
        ASSERT_TRUE(a.compileProgram("yx", stage_set(y, x)));
    }
    EXPECT_TRUE(std::filesystem::exists(cache_folder() / cache_file_name(key)));
    EXPECT_TRUE(std::filesystem::exists(cache_folder() / (std::to_string(key) + ".1.kvn_shadercache")));
    shader_program_cache().clear();
    kvn_glslproxy b;
    EXPECT_NE(find_cached_program(key, stage_set(x, y)), nullptr);
    EXPECT_NE(find_cached_program(key, stage_set(y, x)), nullptr);
}

TEST_F(GlslProxy, DamagedCacheFilesAreSurvived) {
    namespace fs = std::filesystem;
    const shader_stage_set red = stage_set(plain_vertex, red_fragment);
    const std::uint32_t key = shader_program_key(red);
    const std::string good = kvn_shader_cache_file::encode(key, red);
    std::string lying = good;
    // The first text length sits behind the 4 bytes of version and 4 bytes of key, at offsets 8 to
    // 11 with the low byte first. With 0x7f in the top byte it claims over two billion bytes yet
    // stays positive as a signed 32-bit number.
    lying[8] = '\xff';  // the first length claims far more than the file holds
    lying[11] = '\x7f';
    std::string newer = good;
    newer[0] = '\x97';  // version 5015
    shader_stage_set no_main;
    no_main.source[1] = "#version 120\nvoid helper() {}\n";
    const std::uint32_t no_main_key = shader_program_key(no_main);

    // No proxy has run in this test yet, so the folder is made here before files are put into it.
    fs::create_directories(cache_folder());
    kvn_test::write_file(cache_folder() / "1.kvn_shadercache", good.substr(0, good.size() - 3));
    kvn_test::write_file(cache_folder() / "2.kvn_shadercache", lying);
    // The contents are whole; only the stored key, 999, is wrong for them.
    kvn_test::write_file(cache_folder() / "3.kvn_shadercache", kvn_shader_cache_file::encode(999, red));
    kvn_test::write_file(cache_folder() / "4.kvn_shadercache", newer);
    // Well formed and filed under its proper key, so it passes decoding and fails only when
    // linked. That is why it is the one file here that leads to an error report.
    kvn_test::write_file(cache_folder() / cache_file_name(no_main_key),
                         kvn_shader_cache_file::encode(no_main_key, no_main));
    // The contents are valid, so the count of 0 entries below shows that files with another
    // extension are not loaded.
    kvn_test::write_file(cache_folder() / "5.other", good);

    kvn_glslproxy proxy;
    EXPECT_EQ(cached_entries(), 0u);
    EXPECT_FALSE(fs::exists(cache_folder() / "1.kvn_shadercache")) << "truncated: dropped";
    EXPECT_FALSE(fs::exists(cache_folder() / "2.kvn_shadercache")) << "length beyond the file: dropped";
    EXPECT_FALSE(fs::exists(cache_folder() / "3.kvn_shadercache")) << "key does not match: dropped";
    EXPECT_TRUE(fs::exists(cache_folder() / "4.kvn_shadercache")) << "another build's file stays";
    EXPECT_TRUE(fs::exists(cache_folder() / cache_file_name(no_main_key))) << "a program that no longer links stays";
    // Dropped files and the file of another version are passed over silently; the single report
    // comes from the program that does not link.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("in shader\nrestored from cache/Shader type/1.fxpack"), std::string::npos)
        << errors()[0];

    // The cache still works.
    ASSERT_TRUE(proxy.compileProgram("red", red));
    draw_with(proxy.get_program());
    EXPECT_EQ(rgb(1, 1), "255,0,0");
}

TEST_F(GlslProxy, StageFilesAreReadAsTextWithLineFeeds) {
    const auto vertex = home.root() / "bom_crlf.vert";
    kvn_test::write_file(vertex, "\xEF\xBB\xBF#version 120\r\nvoid main() {\r\n    gl_Position = ftransform();\r\n}");
    kvn_test::write_file(home.root() / "red.frag", red_fragment);
    kvn_glslproxy proxy;
    ASSERT_TRUE(proxy.load_stage_files("files", wxString::FromUTF8(vertex.string()),
                                       wxString::FromUTF8((home.root() / "red.frag").string())));
    // A lookup compares whole texts, so finding this entry under plain_vertex proves that the
    // file's text was brought to exactly that form before it was hashed and compiled.
    EXPECT_NE(find_cached_program(shader_program_key(stage_set(plain_vertex, red_fragment)),
                                  stage_set(plain_vertex, red_fragment)),
              nullptr)
        << "BOM dropped, CR LF and the missing last line end made line feeds";
    draw_with(proxy.get_program());
    EXPECT_EQ(rgb(60, 60), "255,0,0");
}

}  // namespace
