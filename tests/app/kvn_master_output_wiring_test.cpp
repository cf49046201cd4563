// The application's wiring of the master output: its engine slot, the
// output windows' binding, the show load's and the tracks' rebuild
// requests, the clips' master opacity, the frame outputs and a script's
// screenshots.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/kvn_engine_objects.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "platform/kvn_shared_frame_buffer.h"
#include "render/kvn_master_output_fixture.h"
#include "render/kvn_render_panel.h"
#include "script/kvn_script_engine.h"

namespace {

using namespace kvn_master_output_test;

// Track manager and wiring stand ready before each test, but each test creates the master output
// itself, so that it can set the config first and watch what comes and goes with it.
class MasterOutputWiring : public master_output_test {
protected:
    void SetUp() override {
        master_output_test::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so without this check the
        // wiring would go on over a half-made fixture.
        if (HasFatalFailure()) return;
        configure(1, 1, false);
        composition.tracks().install(objects);
        objects.create(kvn_engine_object::track_manager);
        composition.master_output_wiring().install(objects);
    }
    // Undoes SetUp in reverse: each object is destroyed while its wiring is still installed, the
    // master output before the track manager. For a test that has destroyed the master output
    // itself, the first call is a repeat.
    void TearDown() override {
        objects.destroy(kvn_engine_object::master_output);
        composition.master_output_wiring().uninstall(objects);
        objects.destroy(kvn_engine_object::track_manager);
        composition.tracks().uninstall(objects);
        master_output_test::TearDown();
    }

    // One frame of the master output, as the widget registry's top layer
    // draws it.
    void draw_master_output() {
        kvn_render* made = composition.master_output();
        // A failed assertion leaves only this helper; the calling test carries on after it.
        ASSERT_NE(made, nullptr);
        made->draw();
    }

    // Members are destroyed in reverse order, so objects goes before the composition that was
    // installed into it.
    kvn_composition composition;
    kvn_engine_objects objects;
};

TEST_F(MasterOutputWiring, TheSlotMakesTheOneMasterOutputThatTheShellReaches) {
    objects.create(kvn_engine_object::master_output);
    kvn_render* made = composition.master_output();
    ASSERT_NE(made, nullptr);

    draw_master_output();
    draw_master_output();  // the track's first frame asks for a rebuild
    GLint bound = 0;
    composition.master_output_wiring().bind_output_texture(false);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), made->get_output_texture(false));
    // Guards the comparison above: if no texture had been made or bound, 0 would equal 0 and it
    // would pass.
    EXPECT_NE(bound, 0);

    // The request has two routes, the composition's flag and the track services. The draw between
    // them clears the first request, so the last check can only see the second.
    EXPECT_FALSE(made->recompile_pending());
    composition.flag_composition_shader();
    EXPECT_TRUE(made->recompile_pending());
    draw_master_output();
    EXPECT_FALSE(made->recompile_pending());
    composition.track_services().request_composition_rebuild();
    EXPECT_TRUE(made->recompile_pending());

    made->Opacity.setValue(0.4f);
    // The opacity comes back as a double, and 0.4f widened is not the double 0.4; hence the cast
    // back to float before comparing.
    EXPECT_FLOAT_EQ(static_cast<float>(composition.clip_services().master_opacity()), 0.4f);

    objects.destroy(kvn_engine_object::master_output);
    EXPECT_EQ(composition.master_output(), nullptr);
    // With no master output to ask, clips get full opacity instead of the 0.4 set above.
    EXPECT_DOUBLE_EQ(composition.clip_services().master_opacity(), 1.0);
}

TEST_F(MasterOutputWiring, ItsOutputPanelJoinsTheRightHandGroupWhileItLives) {
    objects.create(kvn_engine_object::master_output);
    kvn_shell_layout_host& host = composition.editor_slots().layout_host();
    host.add_right_panel(kvn_right_panel::master_output, -1, 0.5f, true);
    kvn_render_panel& panel = composition.master_output()->get_panel();
    // Comparing whole vectors of pointers proves both that the panel is this master output's own
    // and that nothing else is in the group.
    ASSERT_EQ(host.right_panels().members, (std::vector<t_kvn_imgui_sizer_member_base*>{&panel}));
    EXPECT_EQ(panel.window_name, "Output");
    objects.destroy(kvn_engine_object::master_output);
    EXPECT_TRUE(host.right_panels_empty());
}

TEST_F(MasterOutputWiring, TheCameraBlockOpensWithTheMasterOutputAndClosesAfterIt) {
    const std::string block = kvn_virtual_camera_writer::default_block_name();
    // A shared block can outlive the process that made it, so a leftover is removed before the
    // test looks for a new one.
    SharedFrameBuffer::Remove(block);
    composition.config().set(kvn_settings::media_virtual_pure_internal, false);
    objects.create(kvn_engine_object::master_output);
    kvn_virtual_camera_writer* camera = composition.master_output_wiring().render_services().camera_writer();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->memory().IsOpen());
    EXPECT_EQ(camera->memory().PayloadSize(), 320 * 240 * 4);
    // The writer is the master output's sink: its frames reach the block.
    draw_master_output();
    draw_master_output();
    SharedFrameBuffer reader;
    ASSERT_TRUE(reader.Open(block, 16, 1000));
    // Shows that the reader attached to a block that was already there, not to one made by its own
    // Open.
    EXPECT_TRUE(reader.Existed());
    reader.Close();

    objects.destroy(kvn_engine_object::master_output);
    // Asks the services again because the camera pointer taken earlier must not be used once the
    // master output is gone.
    EXPECT_EQ(composition.master_output_wiring().render_services().camera_writer(), nullptr);
    composition.config().set(kvn_settings::media_virtual_pure_internal, true);
    SharedFrameBuffer::Remove(block);
}

TEST_F(MasterOutputWiring, ChosenSendersAreNamedOnceAsLeftWithout) {
    // Each entry is an address followed by its chosen outputs. The second leaves the NDI field
    // empty, so the NDI line below names only /kvn/render, while the Spout line names both.
    composition.config().set(kvn_settings::media_live_virtual_senders,
                             std::vector<std::string>{"/kvn/render;ndi;spout;", "/kvn/indicator;;spout;"});
    log_capture log;
    objects.create(kvn_engine_object::master_output);
    // Two frames are drawn so that a message repeated on every frame would be counted twice and
    // fail the checks for 1.
    draw_master_output();
    draw_master_output();
    // Without an application the output has no size; with one the null
    // runtimes give the reason (the render tests show that line).
    EXPECT_EQ(log.count("NDI: no sender for /kvn/render ("), 1);
    EXPECT_EQ(log.count("Spout: no sender for /kvn/indicator, /kvn/render ("), 1);
    objects.destroy(kvn_engine_object::master_output);
    composition.config().set(kvn_settings::media_live_virtual_senders, std::vector<std::string>{});
}

}  // namespace

namespace {

TEST_F(MasterOutputWiring, AScriptsScreenshotsStayInTheScreenshotFolderAndTheLastOfAFrameIsTaken) {
    objects.create(kvn_engine_object::master_output);
    kvn_render* made = composition.master_output();
    ASSERT_NE(made, nullptr);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kvn_script_shots_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    made->set_screenshot_directory(wxString::FromUTF8((folder.string() + "/").c_str()));
    kvn_script_engine& engine = composition.script_composition().engine();
    // Evaluates the source in a new program context, then draws one frame, so all the requests of
    // one script fall before the same draw.
    const auto run = [&](const char* source) {
        const kvn_script_engine::evaluation asked = engine.evaluate(engine.new_program_context(), source);
        ASSERT_FALSE(asked.failed) << asked.failed->text;
        draw_master_output();
    };
    draw_master_output();
    // Only the last part of the absolute path survives: the picture is expected as
    // kvn_script_escape.png inside the folder.
    run("kvn.makescreenshot('/tmp/kvn_script_escape')");
    // Both requests come before a single draw and the later one wins, so second.png is written and
    // no first.png.
    run("kvn.makescreenshot('first'); kvn.makescreenshot('second')");
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path().filename());
    // A directory iterator gives its entries in no fixed order, so they are sorted to match the
    // expected list.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"kvn_script_escape.png", "second.png"}));
    EXPECT_FALSE(std::filesystem::exists("/tmp/kvn_script_escape"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/kvn_script_escape.png"));
    std::filesystem::remove_all(folder);
}

}  // namespace
