// The master output in the running program's frames: a final effect whose
// accumulation buffer counts its passes shows the count in its output, and
// the count advances exactly as the frame counter does. A master output
// drawn twice a frame would advance it two a frame, its "previous frame"
// being the first pass of the same frame.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "app/composition/kvn_composition.h"
#include "app/kvn_main_canvas_current.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_running_program.h"
#include "render/kvn_effectmanager.h"
#include "render/kvn_fxpack.h"
#include "render/kvn_render.h"
#include "support/kvn_test_pixels.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int render_width = 64;
constexpr int render_height = 36;
const char* const counter_name = "PassCounter";

const char* const pass_vertex =
    "#version 130\n"
    "void main() {\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";

// Red: the passes counted so far, modulo 256 (the buffer keeps the count
// of the pass before); green marks the effect's picture.
const char* const counting_fragment =
    "#version 130\n"
    "uniform sampler2D kvn_accum_buffer_0_kvn;\n"
    "void main() {\n"
    "    float passes = floor(texture2D(kvn_accum_buffer_0_kvn, gl_TexCoord[0].st).r * 255.0 + 0.5);\n"
    "    vec4 counted = vec4(mod(passes + 1.0, 256.0) / 255.0, 1.0, 0.0, 1.0);\n"
    "    gl_FragData[0] = counted;\n"
    "    gl_FragData[1] = counted;\n"
    "}\n";

bool write_counter_pack(const fs::path& path) {
    wxFFileOutputStream file(wxString::FromUTF8(path.string()));
    wxZipOutputStream zip(file);
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"effects/pass.kvv", pass_vertex},
                                     std::pair<const char*, const char*>{"effects/pass.kvf", counting_fragment}}) {
        zip.PutNextEntry(name);
        zip.Write(text, std::char_traits<char>::length(text));
    }
    return zip.Close() && file.IsOk();
}

struct counted_frame {
    int frame_counter;
    int red;    // the count the output shows
    int green;  // 255 when the effect made the picture
};

class MasterOutputFrame : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_config& config = program.composition.config();
        config.set_bool("/windows/out/", "use_different_rendersize", true);
        config.set_int("/windows/out/", "rendersizeX", render_width);
        config.set_int("/windows/out/", "rendersizeY", render_height);
        program.composition.editor_slots().install(program.composition);
    }
    void TearDown() override {
        program.stop();
        program.composition.editor_slots().uninstall(program.composition);
    }

    // The pack, made in the program's home, joins the program's effects and
    // becomes the master output's final effect.
    ::testing::AssertionResult choose_counter(kvn_render& render) {
        auto* effects = dynamic_cast<kvn_effectmanager*>(program.composition.effect_renderer());
        if (!effects) return ::testing::AssertionFailure() << "the program has no effect manager";
        const fs::path pack = fs::path(std::getenv("HOME")) / (std::string(counter_name) + ".fxpack");
        if (!write_counter_pack(pack)) return ::testing::AssertionFailure() << "cannot write " << pack;
        const main_canvas_current_scope back_to_main;
        kvn_make_main_canvas_current();
        auto counter = std::make_unique<kvn_fxpack>(counter_name, effects->get_texture_folder(), nullptr);
        counter->set_file(wxString::FromUTF8(pack.string()));
        if (!counter->load()) return ::testing::AssertionFailure() << "the pack does not load";
        effects->add_effect(counter_name, std::move(counter));
        TiXmlElement stored("RenderOutput");
        TiXmlElement fx("FinalFX");
        fx.SetAttribute("name", counter_name);
        stored.InsertEndChild(fx);
        render.load_xml(&stored, 0);
        if (render.get_final_effect_name() != counter_name)
            return ::testing::AssertionFailure() << "the master output did not take the effect";
        return ::testing::AssertionSuccess();
    }

    // The frame counter and the centre of the final output, between frames.
    counted_frame read_frame(const kvn_render& render) {
        const main_canvas_current_scope back_to_main;
        kvn_make_main_canvas_current();
        const kvn_test::picture read = kvn_test::read_texture(render.get_output_texture(true));
        glBindTexture(GL_TEXTURE_2D, 0);
        if (read.width <= 0 || read.height <= 0) return {kvn_shell::frame_counter(), -1, -1};
        const std::size_t centre = (static_cast<std::size_t>(read.height / 2) * read.width + read.width / 2) * 4;
        return {kvn_shell::frame_counter(), read.bytes[centre], read.bytes[centre + 1]};
    }

    kvn_test::running_program program;  // first: its home holds the pack
};

TEST_F(MasterOutputFrame, AFinalEffectsAccumulationBufferAdvancesOneAFrame) {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.frames_pass(3));
    kvn_render* render = program.composition.master_output();
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(choose_counter(*render));
    ASSERT_TRUE(program.frames_pass(2));

    std::vector<counted_frame> seen{read_frame(*render)};
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(program.frames_pass(1));
        seen.push_back(read_frame(*render));
    }
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const counted_frame& before = seen[i - 1];
        const counted_frame& after = seen[i];
        ASSERT_EQ(after.green, 255) << "the output is the counting effect's picture";
        const int frames = after.frame_counter - before.frame_counter;
        const int passes = (after.red - before.red + 256) % 256;
        EXPECT_EQ(passes, frames) << "passes of the final effect from frame " << before.frame_counter << " to "
                                  << after.frame_counter;
    }
}

}  // namespace
