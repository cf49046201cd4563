// Effect packs as outside input: a stage file in another encoding, a
// grammar error that stops the stages after it, and files that are no
// whole archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kvn_effectmanager_fixture.h"
#include "render/kvn_fxpack_archive.h"

namespace {

using namespace kvn_effectmanager_test;

class EffectPackInput : public manager_test {
protected:
    std::unique_ptr<kvn_fxpack> load_pack(const std::filesystem::path& path, const char* name = "Glow") {
        const std::filesystem::path pictures = home.root() / "pictures";
        std::filesystem::create_directories(pictures);
        auto pack = std::make_unique<kvn_fxpack>(name, wxString::FromUTF8(pictures.string()) + "/", &environment);
        pack->set_file(wxString::FromUTF8(path.string()));
        pack->load();
        return pack;
    }
};

// UTF-16 with a byte order mark and CR LF line ends: the pack reads the
// GLSL text the bytes stand for.
TEST_F(EffectPackInput, StageInUtf16WithCrLfReads) {
    const std::string fragment =
        "#version 130\nuniform float kvn_vertslider_Amount_0_1_0x5_kvn;\n"
        "void main() { gl_FragColor = vec4(kvn_vertslider_Amount_0_1_0x5_kvn); }\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : fragment) {
        if (c == '\n') utf16 += std::string("\r\0", 2);
        utf16 += c;
        utf16 += '\0';
    }
    const std::filesystem::path path = folder / "Glow.fxpack";
    write_pack(path, {{"effects/a.kvv", pass_vertex}, {"effects/a.kvf", utf16}});
    const auto pack = load_pack(path);
    EXPECT_TRUE(pack->is_loaded()) << (log.records().empty() ? "" : log.records().back().text);
    ASSERT_EQ(pack->get_parameters().size(), 1u);
    EXPECT_EQ(pack->get_parameters()[0].label, "Amount");
}

// An error in the vertex stage: one line, the fragment stage is not read
// and nothing is compiled.
TEST_F(EffectPackInput, GrammarErrorStopsTheLaterStages) {
    const std::filesystem::path path = folder / "Glow.fxpack";
    write_pack(path, {{"effects/a.kvv", "uniform float kvn_milis_kvn;\n"},
                      {"effects/a.kvf", "uniform float kvn_framenumber_kvn;\nvoid main() {}\n"}});
    const auto pack = load_pack(path);
    EXPECT_FALSE(pack->is_loaded());
    EXPECT_EQ(logged("unknown uniform named milis Glow" + path.string()), 1);
    EXPECT_EQ(logged("Shader Load Error"), 0);
    EXPECT_TRUE(pack->get_builtins().empty());
}

// A missing file, an empty one, bytes that are no archive and an archive
// cut short: none loads, none breaks the reader.
TEST_F(EffectPackInput, FilesThatAreNoWholeArchiveLoadNothing) {
    const std::filesystem::path whole = folder / "Whole.fxpack";
    write_pack(whole, {{"effects/a.kvv", pass_vertex}, {"effects/a.kvf", invert_fragment}});
    const std::string bytes = kvn_test::read_file(whole);
    ASSERT_TRUE(load_pack(whole, "Whole")->is_loaded());
    struct broken_file {
        const char* name;
        std::string bytes;
    };
    const std::vector<broken_file> files = {{"Empty", ""},
                                            {"Text", "not a zip archive"},
                                            {"Half", bytes.substr(0, bytes.size() / 2)},
                                            {"Header", bytes.substr(0, 40)}};
    for (const broken_file& file : files) {
        SCOPED_TRACE(file.name);
        const std::filesystem::path path = folder / (std::string(file.name) + ".fxpack");
        kvn_test::write_file(path, file.bytes);
        EXPECT_FALSE(load_pack(path, file.name)->is_loaded());
    }
    EXPECT_FALSE(load_pack(folder / "Missing.fxpack", "Missing")->is_loaded());
}

// A pack of more entries than any effect needs is refused whole, with its
// code, before one picture is written.
TEST_F(EffectPackInput, APackOfTooManyEntriesIsRefusedUnpacked) {
    pack_entries entries = {{"effects/a.kvv", pass_vertex}, {"effects/a.kvf", invert_fragment}};
    for (std::size_t i = 0; i < kvn_fxpack_archive::max_entries; ++i)
        entries.emplace_back("textures/p" + std::to_string(i) + ".png", "x");
    const std::filesystem::path path = folder / "Many.fxpack";
    write_pack(path, entries);
    EXPECT_FALSE(load_pack(path, "Many")->is_loaded());
    EXPECT_EQ(logged("FX005: Effect pack refused: " + path.string() + ": it holds more than 1024 entries"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(home.root() / "pictures"));
}

// Entries whose names climb out of the pack's folders are left out: every
// picture lands in the picture folder, none beside or above it, and the
// pack still loads.
TEST_F(EffectPackInput, EntriesThatClimbOutAreLeftOut) {
    const pack_entries entries = {{"effects/a.kvv", pass_vertex},
                                  {"effects/a.kvf", invert_fragment},
                                  {"textures/../../escaped.png", "x"},
                                  {"textures/sub/../../escaped2.png", "x"},
                                  {"../escaped3.png", "x"},
                                  {"/tmp/escaped4.png", "x"},
                                  {"effects/../../escaped5.kvf", "x"},
                                  {"textures/kept.png", "x"}};
    const std::filesystem::path path = folder / "Climb.fxpack";
    write_pack(path, entries);
    EXPECT_TRUE(load_pack(path, "Climb")->is_loaded());
    const std::filesystem::path pictures = home.root() / "pictures";
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.root()))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            written.push_back(entry.path().lexically_relative(home.root()).string());
    EXPECT_EQ(written, std::vector<std::string>{"pictures/Climbkept.png"});
    EXPECT_FALSE(std::filesystem::exists("/tmp/escaped4.png"));
}

}  // namespace
