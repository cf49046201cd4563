// Effect packs made here as zip archives: which stages load, what a broken
// pack logs, pictures unpacked privately beside the effect's name, a loaded
// pack never read again, a repaired pack loading on the next try, the
// patch rule of tessellation and geometry stages, and '#' in a path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/kvn_private_temp_folder.h"
#include "kvn_effectmanager_fixture.h"

namespace {

using namespace kvn_effectmanager_test;

// Positions leave this stage untransformed. With the tessellation stages the matrix is applied in
// the evaluation stage, so multiplying here too would transform each corner twice.
const char* const fxpack_tess_vertex =
    "#version 400 compatibility\n"
    "void main() { gl_Position = gl_Vertex; }\n";
// Passes the four corners on and sets the outer and inner levels to 1.0, so the quad is not
// divided any further.
const char* const fxpack_tess_control =
    "#version 400 compatibility\n"
    "layout(vertices = 4) out;\n"
    "void main() {\n"
    "    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
    "    gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0;\n"
    "    gl_TessLevelOuter[2] = 1.0; gl_TessLevelOuter[3] = 1.0;\n"
    "    gl_TessLevelInner[0] = 1.0; gl_TessLevelInner[1] = 1.0;\n"
    "}\n";
// The corners run round the patch in the order 0, 1, 2, 3, so x blends 0 with 3 and 1 with 2, then
// y blends those two results. Coordinate (0,0) gives corner 0, (1,0) corner 3, (1,1) corner 2 and
// (0,1) corner 1; another pairing would fold the quad.
const char* const fxpack_tess_evaluation =
    "#version 400 compatibility\n"
    "layout(quads) in;\n"
    "void main() {\n"
    "    vec4 a = mix(gl_in[0].gl_Position, gl_in[3].gl_Position, gl_TessCoord.x);\n"
    "    vec4 b = mix(gl_in[1].gl_Position, gl_in[2].gl_Position, gl_TessCoord.x);\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * mix(a, b, gl_TessCoord.y);\n"
    "}\n";
// Emits the three corners of each triangle as they came, so adding this stage changes which stages
// the pack has but not the shape drawn.
const char* const fxpack_geometry =
    "#version 400 compatibility\n"
    "layout(triangles) in;\n"
    "layout(triangle_strip, max_vertices = 3) out;\n"
    "void main() {\n"
    "    for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
    "    EndPrimitive();\n"
    "}\n";
// Reads no input from an earlier stage, so it fits behind the evaluation stage and behind the
// geometry stage alike.
const char* const fxpack_green =
    "#version 400 compatibility\n"
    "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// Holds one pack at a time plus a picture folder of its own, apart from the folder the archives
// are written to, so a test can tell unpacked pictures from its own input.
class EffectPack : public manager_test {
protected:
    void SetUp() override {
        manager_test::SetUp();
        // A fatal assertion in the base class returns from that function alone, so the failure has
        // to be asked for here before going on with a half-made fixture.
        if (HasFatalFailure()) return;
        pictures.emplace("kvn_fxpack_test_");
        texture_folder = wxString::FromUTF8(pictures->path().string()) + "/";
    }
    void TearDown() override {
        // The pack was given the address of the environment and the path of the picture folder, so
        // it is destroyed before either is torn down.
        pack.reset();
        pictures.reset();
        manager_test::TearDown();
    }

    // Whether the load worked is not returned; tests ask is_loaded(). The reference holds until
    // the next make_pack() or TearDown(), since both destroy the pack behind it.
    kvn_fxpack& make_pack(const std::string& name, const std::filesystem::path& path) {
        // The new pack is built before the assignment destroys the old one, so for a moment two
        // packs share the picture folder and the environment.
        pack = std::make_unique<kvn_fxpack>(wxString::FromUTF8(name), texture_folder, &environment);
        pack->set_file(wxString::FromUTF8(path.string()));
        pack->load();
        return *pack;
    }

    // Optional so that the folder is made in SetUp(), after the base class has succeeded, and
    // dropped at a chosen point in TearDown().
    std::optional<kvn_private_temp_folder> pictures;
    wxString texture_folder;
    std::unique_ptr<kvn_fxpack> pack;
};

TEST_F(EffectPack, FormsOfPacksLoadAsTheirStagesSay) {
    const std::string noise = magick_png(home.root(), "red");
    ASSERT_FALSE(noise.empty()) << "ImageMagick made no picture";
    // The sampler's name carries the picture's file name with an underscore for the dot: noise_png
    // asks for textures/noise.png.
    const std::string noise_fragment =
        "#version 130\n"
        "uniform sampler2D kvn_tex_noise_png_kvn;\n"
        "void main() { gl_FragColor = texture2D(kvn_tex_noise_png_kvn, gl_TexCoord[0].st); }\n";
    struct pack_case {
        const char* what;
        pack_entries entries;
        bool loads;
        bool uses_patches;
        // Kept apart from uses_patches because the two can differ: the geometry row expects true
        // for uses_patches and false here.
        bool draws_patches;
        std::size_t builtins;
    };
    // The "not GLSL" bodies act as probes: a pack that took such a file as its stage would fail to
    // load, so loads being true shows that the file was passed over.
    const std::vector<pack_case> cases = {
        {"fragment stage only", {{"effects/blur.kvf", invert_fragment}}, true, false, false, 0},
        {"two fragment files: the first counts",
         {{"effects/a.kvf", invert_fragment}, {"effects/b.kvf", "not GLSL"}},
         true,
         false,
         false,
         0},
        {"stage files in a deeper folder do not count",
         {{"effects/old/a.kvf", "not GLSL"}, {"effects/a.kvf", invert_fragment}},
         true,
         false,
         false,
         0},
        // A line comment ended by CR alone must not swallow the next line.
        {"CR LF and CR line ends",
         {{"effects/a.kvv", std::string("#version 130\r\n// time\runiform float kvn_millis_kvn;\r\n") +
                                "void main() { gl_Position = ftransform() + vec4(kvn_millis_kvn * 0.0); }\r\n"},
          {"effects/a.kvf", invert_fragment}},
         true,
         false,
         false,
         1},
        {"picture in textures/",
         {{"textures/noise.png", noise}, {"effects/a.kvf", noise_fragment}},
         true,
         false,
         false,
         0},
        {"tessellation stages: one patch",
         {{"effects/t.kvv", fxpack_tess_vertex},
          {"effects/t.kvf", fxpack_green},
          {"effects/t.kvtc", fxpack_tess_control},
          {"effects/t.kvte", fxpack_tess_evaluation}},
         true,
         true,
         true,
         0},
        {"geometry stage only: the quad",
         {{"effects/g.kvv", fxpack_tess_vertex}, {"effects/g.kvf", fxpack_green}, {"effects/g.kvg", fxpack_geometry}},
         true,
         true,
         false,
         0},
        {"no stage at all", {{"textures/noise.png", noise}}, false, false, false, 0},
    };
    for (const pack_case& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row writes its archive over the last one under the same path and name. make_pack()
        // builds a new pack each time, so no loaded state carries over from the row before.
        const std::filesystem::path path = folder / "Glow.fxpack";
        write_pack(path, row.entries);
        const kvn_fxpack& loaded = make_pack("Glow", path);
        // The last log line explains a failed row; the check for an empty log is needed because
        // back() on an empty vector is undefined.
        EXPECT_EQ(loaded.is_loaded(), row.loads) << (log.records().empty() ? "" : log.records().back().text);
        EXPECT_EQ(loaded.get_uses_patches(), row.uses_patches);
        EXPECT_EQ(loaded.draws_patches(), row.draws_patches);
        EXPECT_EQ(loaded.get_builtins().size(), row.builtins);
    }
}

TEST_F(EffectPack, PicturesAreUnpackedPrivatelyUnderTheEffectsName) {
    const std::string noise = magick_png(home.root(), "red");
    ASSERT_FALSE(noise.empty());
    const std::filesystem::path path = folder / "Glow.fxpack";
    write_pack(path, {{"textures/noise.png", noise},
                      {"textures/sub/other.png", noise},
                      {"effects/a.kvf",
                       "#version 130\nuniform sampler2D kvn_tex_noise_png_kvn;\n"
                       "void main() { gl_FragColor = texture2D(kvn_tex_noise_png_kvn, gl_TexCoord[0].st); }\n"}});
    ASSERT_TRUE(make_pack("Glow", path).is_loaded());
    const std::filesystem::path unpacked = pictures->path() / "Glownoise.png";
    EXPECT_EQ(kvn_test::read_file(unpacked), noise);
    // Comparing the whole list also shows that the picture was asked for once and that
    // textures/sub/other.png was not asked for.
    EXPECT_EQ(opener.asked, std::vector<std::string>{unpacked.string()});
    struct stat file_status {};
    ASSERT_EQ(::stat(unpacked.c_str(), &file_status), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 lets the owner read and
    // write, and gives group and others nothing.
    EXPECT_EQ(file_status.st_mode & 0777, 0600u);
    // Only entries directly in textures/ are unpacked.
    EXPECT_FALSE(std::filesystem::exists(pictures->path() / "Globother.png"));
    EXPECT_FALSE(std::filesystem::exists(pictures->path() / "Glowsub"));
}

TEST_F(EffectPack, MissingPictureLogsTheMessageThenThePath) {
    const std::filesystem::path path = folder / "Glow.fxpack";
    write_pack(path, {{"effects/a.kvf", "uniform sampler2D kvn_tex_noise_png_kvn;\nvoid main() {}\n"}});
    EXPECT_FALSE(make_pack("Glow", path).is_loaded());
    // The picture is named as it would be unpacked, effect name first. The effect's name and the
    // pack's path then follow with no space between them.
    EXPECT_EQ(logged("corrupt shader missing aux texture Glownoise.png Glow" + path.string()), 1);
}

TEST_F(EffectPack, ALoadedPackIsNotReadAgainAndARepairedOneLoadsOnTheNextTry) {
    const std::filesystem::path path = folder / "Mix.fxpack";
    const std::string slider = "uniform float kvn_vertslider_Amount_0_1_0x5_kvn;\n";
    // The slider stands before the unknown uniform, so one parameter is already recorded when the
    // error ends the load.
    write_pack(path, {{"effects/a.kvf", slider + "uniform float kvn_milis_kvn;\nvoid main() {}\n"}});
    kvn_fxpack& mix = make_pack("Mix", path);
    EXPECT_FALSE(mix.is_loaded());
    EXPECT_EQ(logged("unknown uniform named milis Mix" + path.string()), 1);
    EXPECT_EQ(mix.get_parameters().size(), 1u) << "records read before the error stay";

    // The repaired archive goes to the same path, and load() is called on the same object;
    // make_pack() would build a new pack and prove nothing about a retry.
    write_pack(path,
               {{"effects/a.kvf", "#version 130\n" + slider +
                                      "void main() { gl_FragColor = vec4(kvn_vertslider_Amount_0_1_0x5_kvn); }\n"}});
    EXPECT_TRUE(mix.load());
    // Had the slider from the failed try been kept, the count would be 2.
    EXPECT_EQ(mix.get_parameters().size(), 1u) << "the retry starts from empty records";

    // With the archive gone, a second read could not succeed, so a true result shows that load()
    // answers from what it already holds.
    std::filesystem::remove(path);
    EXPECT_TRUE(mix.load());
    EXPECT_EQ(mix.get_parameters().size(), 1u);
}

TEST_F(EffectPack, AHashInThePathIsPartOfTheFileName) {
    // In wxWidgets file system locations "#zip:" separates an archive from the entry inside it, so
    // a path pasted into one unescaped would be cut after "a".
    const std::filesystem::path path = folder / "a#zip:b" / "Glow.fxpack";
    write_pack(path, {{"effects/a.kvf", invert_fragment}});
    EXPECT_TRUE(make_pack("Glow", path).is_loaded());
}

}  // namespace
