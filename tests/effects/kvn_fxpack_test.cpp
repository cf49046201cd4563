// Effect packs made at test time (zip archives, pictures by ImageMagick):
// which stage files a pack reads, how its pictures are unpacked and found,
// what a failed load logs, and that a load is retried after a repair and
// never repeated after a success.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "media/kvn_cached_media.h"
#include "render/kvn_fxpack.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/kvn_media_opener.h"

namespace {

namespace fs = std::filesystem;

class pack_picture final : public kvn_cached_media {
public:
    int get_media_kind() const override { return kvn_media_kind::picture; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
};

// Opens the files that exist; keeps the names it was asked for.
class pack_file_opener final : public kvn_media_opener {
public:
    kvn_media_frames* open_media(const wxString& file_name, bool /*internal*/, bool /*replace*/) override {
        asked.push_back(file_name.utf8_string());
        return wxFileName::FileExists(file_name) ? &picture : nullptr;
    }
    pack_picture picture;
    std::vector<std::string> asked;
};

// A stage file of a pack: its path inside the archive and its bytes.
using pack_entry = std::pair<std::string, std::string>;

const char* const pack_fragment_with_slider =
    "uniform float kvn_vertslider_Amount_0_1_0x5_kvn;\n"
    "void main() { gl_FragColor = vec4(kvn_vertslider_Amount_0_1_0x5_kvn); }\n";

// The slider comes first: a load that fails at the picture has read it.
const char* const pack_fragment_with_picture =
    "uniform float kvn_vertslider_Amount_0_1_0x5_kvn;\n"
    "uniform sampler2D kvn_tex_noise_png_kvn;\n"
    "void main() {\n"
    "  gl_FragColor = kvn_vertslider_Amount_0_1_0x5_kvn * texture2D(kvn_tex_noise_png_kvn, gl_TexCoord[0].xy);\n"
    "}\n";

const char* const pack_vertex_400 = "#version 400 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";

const char* const pack_tessellation_control =
    "#version 400\nlayout(vertices = 4) out;\n"
    "void main() {\n"
    "  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
    "  gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0;\n"
    "  gl_TessLevelOuter[2] = 1.0; gl_TessLevelOuter[3] = 1.0;\n"
    "  gl_TessLevelInner[0] = 1.0; gl_TessLevelInner[1] = 1.0;\n"
    "}\n";

const char* const pack_tessellation_evaluation =
    "#version 400\nlayout(quads) in;\n"
    "void main() {\n"
    "  vec4 bottom = mix(gl_in[0].gl_Position, gl_in[3].gl_Position, gl_TessCoord.x);\n"
    "  vec4 top = mix(gl_in[1].gl_Position, gl_in[2].gl_Position, gl_TessCoord.x);\n"
    "  gl_Position = mix(bottom, top, gl_TessCoord.y);\n"
    "}\n";

const char* const pack_geometry =
    "#version 150 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
    "void main() {\n"
    "  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
    "  EndPrimitive();\n"
    "}\n";

const char* const pack_fragment_150 =
    "#version 150 compatibility\nuniform float kvn_millis_kvn;\n"
    "void main() { gl_FragColor = vec4(1.0, kvn_millis_kvn, 0.0, 1.0); }\n";

class EffectPack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // A context of its own: nothing of another test's context is kept.
        gl_shadow() = kvn_gl_shadow{};
        shader_program_cache().clear();
        fs::create_directories(texture_folder());
    }
    void TearDown() override { shader_program_cache().clear(); }

    fs::path texture_folder() const { return home.root() / "effect pictures"; }

    // Zips the entries, in this order, into pack (made anew).
    void make_pack(const fs::path& pack, const std::vector<pack_entry>& entries) {
        const fs::path staging = home.root() / "staging";
        fs::remove_all(staging);
        std::string files;
        for (const auto& [inside, bytes] : entries) {
            fs::create_directories((staging / inside).parent_path());
            kvn_test::write_file(staging / inside, bytes);
            files += " '" + inside + "'";
        }
        fs::create_directories(pack.parent_path());
        fs::remove(pack);
        const std::string command = "cd '" + staging.string() + "' && zip -q -D '" + pack.string() + "'" + files;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A 2 x 2 PNG picture by ImageMagick.
    std::string png_picture() {
        const fs::path picture = home.root() / "noise.png";
        const std::string command = "convert -size 2x2 xc:red '" + picture.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return kvn_test::read_file(picture);
    }

    std::unique_ptr<kvn_fxpack> open_pack(const fs::path& pack, const wxString& name = "Glow") {
        auto effect = std::make_unique<kvn_fxpack>(name, wxString::FromUTF8(texture_folder().string() + "/"), nullptr);
        effect->set_file(wxString::FromUTF8(pack.string()));
        return effect;
    }

    std::vector<std::string> messages() const { return log.texts(wxLOG_Message); }

    kvn_test::gl_window window{16, 16};
    kvn_test::temp_home home;
    pack_file_opener opener;
    kvn_scoped_install<kvn_media_opener> installed{opener};
    kvn_test::log_recorder log;
};

TEST_F(EffectPack, FragmentStageAloneLoads) {
    const fs::path pack = home.root() / "Blur.fxpack";
    make_pack(pack, {{"effects/blur.kvf", pack_fragment_with_slider}});
    const auto effect = open_pack(pack, "Blur");
    EXPECT_TRUE(effect->is_loaded());
    EXPECT_TRUE(effect->load());
    ASSERT_EQ(effect->get_parameters().size(), 1u);
    EXPECT_EQ(effect->get_parameters()[0].label, "Amount");
    EXPECT_FALSE(effect->get_uses_patches());
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Of two fragment files the first in the archive is read; files in deeper
// folders are no stage files.
TEST_F(EffectPack, FirstFragmentFileOfTheStageFolderIsRead) {
    const fs::path pack = home.root() / "Glow.fxpack";
    make_pack(pack, {{"effects/old/a.kvf", "uniform float kvn_milis_kvn;\n"},
                     {"effects/b.kvf", pack_fragment_with_slider},
                     {"effects/a.kvf", "uniform float kvn_vertslider_Other_0_1_0_kvn;\nvoid main() {}\n"}});
    const auto effect = open_pack(pack);
    EXPECT_TRUE(effect->is_loaded());
    ASSERT_EQ(effect->get_parameters().size(), 1u);
    EXPECT_EQ(effect->get_parameters()[0].label, "Amount");
}

// A stage in UTF-16 with CR LF line ends reads as the same GLSL text.
TEST_F(EffectPack, StageTextIsDecodedBeforeItIsRead) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string(pack_fragment_with_slider)) {
        if (c == '\n') utf16 += std::string("\r\0", 2);
        utf16 += c;
        utf16 += '\0';
    }
    const fs::path pack = home.root() / "Glow.fxpack";
    make_pack(pack, {{"effects/glow.kvf", utf16}});
    const auto effect = open_pack(pack);
    EXPECT_TRUE(effect->is_loaded());
    EXPECT_EQ(effect->get_parameters().size(), 1u);
}

// The picture is unpacked as the effect's name followed by its file name,
// private to the user, and found by the picture uniform. Without it the
// load fails with one line: the message, then the pack's path; the pack
// repaired, the next load succeeds and describes the uniform once.
TEST_F(EffectPack, PictureUnpackedAndFoundAndALoadRetriedAfterRepair) {
    const fs::path pack = home.root() / "Glow.fxpack";
    make_pack(pack, {{"effects/glow.kvf", pack_fragment_with_picture}});
    const auto effect = open_pack(pack);
    EXPECT_FALSE(effect->is_loaded());
    EXPECT_EQ(messages(),
              std::vector<std::string>{"corrupt shader missing aux texture Glownoise.png Glow" + pack.string()});
    log.clear();

    const std::string picture = png_picture();
    make_pack(pack, {{"effects/glow.kvf", pack_fragment_with_picture}, {"textures/noise.png", picture}});
    EXPECT_TRUE(effect->load());
    EXPECT_EQ(messages(), std::vector<std::string>{});
    const fs::path unpacked = texture_folder() / "Glownoise.png";
    EXPECT_EQ(kvn_test::read_file(unpacked), picture);
    struct stat status {};
    ASSERT_EQ(::stat(unpacked.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(opener.asked.back(), unpacked.string());
    ASSERT_EQ(effect->get_textures().size(), 1u);
    EXPECT_NE(effect->get_textures()[0].media, nullptr);
    EXPECT_EQ(effect->get_parameters().size(), 1u);
}

// A loaded pack answers at once: the archive is not read again.
TEST_F(EffectPack, SecondLoadDoesNotReadTheArchive) {
    const fs::path pack = home.root() / "Glow.fxpack";
    make_pack(pack, {{"effects/glow.kvf", pack_fragment_with_slider}});
    const auto effect = open_pack(pack);
    ASSERT_TRUE(effect->is_loaded());
    fs::remove(pack);
    EXPECT_TRUE(effect->load());
    EXPECT_EQ(effect->get_parameters().size(), 1u);
}

TEST_F(EffectPack, PathWithAHashLoads) {
    const fs::path pack = home.root() / "show #2" / "Glow#1.fxpack";
    make_pack(pack, {{"effects/glow.kvf", pack_fragment_with_slider}});
    EXPECT_TRUE(open_pack(pack)->is_loaded());
}

// A tessellation evaluation stage makes the pass one patch; a geometry
// stage alone keeps the quad (patches without that stage draw nothing),
// though both say they use patches.
TEST_F(EffectPack, TessellationAndGeometryStages) {
    const fs::path tessellation = home.root() / "Tess.fxpack";
    make_pack(tessellation, {{"effects/t.kvv", pack_vertex_400},
                             {"effects/t.kvf", pack_fragment_150},
                             {"effects/t.kvtc", pack_tessellation_control},
                             {"effects/t.kvte", pack_tessellation_evaluation}});
    const auto tessellated = open_pack(tessellation, "Tess");
    EXPECT_TRUE(tessellated->is_loaded());
    EXPECT_TRUE(tessellated->get_uses_patches());
    EXPECT_TRUE(tessellated->draws_patches());

    const fs::path geometry = home.root() / "Geo.fxpack";
    make_pack(
        geometry,
        {{"effects/g.kvv", pack_vertex_400}, {"effects/g.kvf", pack_fragment_150}, {"effects/g.kvg", pack_geometry}});
    const auto geometric = open_pack(geometry, "Geo");
    EXPECT_TRUE(geometric->is_loaded());
    EXPECT_TRUE(geometric->get_uses_patches());
    EXPECT_FALSE(geometric->draws_patches());
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// A grammar error in an early stage: one line, later stages unread, nothing
// compiled; a file that is no archive has no stages and does not load.
TEST_F(EffectPack, BrokenPacksDoNotLoad) {
    const fs::path pack = home.root() / "Glow.fxpack";
    make_pack(pack, {{"effects/glow.kvv", "uniform float kvn_milis_kvn;\n"},
                     {"effects/glow.kvf", "uniform float kvn_framenumber_kvn;\n"}});
    const auto effect = open_pack(pack);
    EXPECT_FALSE(effect->is_loaded());
    EXPECT_EQ(messages(), std::vector<std::string>{"unknown uniform named milis Glow" + pack.string()});
    EXPECT_TRUE(effect->get_builtins().empty());

    const fs::path not_zip = home.root() / "Text.fxpack";
    kvn_test::write_file(not_zip, "not a zip archive");
    EXPECT_FALSE(open_pack(not_zip, "Text")->is_loaded());
}

}  // namespace
