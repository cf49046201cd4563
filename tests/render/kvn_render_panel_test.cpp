// The master output's Output panel and audio faders, drawn in headless
// ImGui frames over a real master output with a stand-in audio output of
// 0, 2 and 8 channels: faders, names, the shown count and its cap, stored
// volumes across count changes and a restart, untouched channels past the
// shown ones; zoom, pan and reset on the canvas; the fit; the footer tabs
// and the stored tab; the Normal and Keystone pictures.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "clips/audio/kvn_audio_output_devices.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "kvn_master_output_fixture.h"
#include "render/kvn_render_canvas_view.h"
#include "render/kvn_render_panel.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

using namespace kvn_master_output_test;

// The first test checks the arithmetic of kvn_render_canvas_view without any drawing. The
// RenderPanel tests draw whole ImGui frames over a master output, with panel_frame as one step of
// the program at a given pointer position. Faders, tabs and child windows take shape while
// drawing, so a test draws first and then looks, and a click is spread over frames for moving,
// pressing and releasing. Volumes, the channel count and the active tab pass through the
// configuration store, which the fixture resets before and after each test.
TEST(RenderCanvasView, FitsByWidthOrHeightAndKeepsTheZoomInItsRange) {
    struct fit_case {
        const char* name;
        // The output is w x h and the canvas n x m, in the order place takes them.
        float w, h, n, m;
        kvn_canvas_placement want;
    };
    // A margin of 10 on each side leaves 200 of 220. For 1920 x 1080 the height becomes 200 * 1080
    // / 1920 = 112.5 and y = (220 - 112.5) / 2 = 53.75. A canvas 20 wide has no room inside the
    // margins, and an output 0 wide has no aspect ratio, so both give an empty placement.
    const fit_case cases[] = {
        // 16:9 in a square canvas: by width (R = W / O), centred.
        {"wide output", 1920, 1080, 220, 220, {10, 53.75f, 200, 112.5f}},
        // 9:16: by height (R = H / P).
        {"tall output", 1080, 1920, 220, 220, {53.75f, 10, 112.5f, 200}},
        {"canvas without room", 1920, 1080, 20, 300, {}},
        {"no output", 0, 1080, 300, 300, {}},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view has zoom 1 and no pan, so only the fit is measured.
        const kvn_canvas_placement at = kvn_render_canvas_view().place(c.w, c.h, c.n, c.m);
        EXPECT_NEAR(at.x, c.want.x, 1e-3);
        EXPECT_NEAR(at.y, c.want.y, 1e-3);
        EXPECT_NEAR(at.width, c.want.width, 1e-3);
        EXPECT_NEAR(at.height, c.want.height, 1e-3);
    }
    kvn_render_canvas_view view;
    // One wheel step changes the zoom by 0.01, so 50 steps lead from 1 to 1.5.
    view.wheel(50.0f);
    EXPECT_FLOAT_EQ(view.zoom, 1.5f);
    view.right_drag(4.0f, -2.0f);
    const kvn_canvas_placement zoomed = view.place(1920, 1080, 220, 220);
    EXPECT_FLOAT_EQ(zoomed.width, 300.0f);
    // The zoom keeps the picture centred on the canvas and the pan is added unscaled: 110 - 300 /
    // 2 + 4 = -36.
    EXPECT_FLOAT_EQ(zoomed.x, 110.0f - 150.0f + 4.0f);
    EXPECT_FLOAT_EQ(zoomed.y, 110.0f - 84.375f - 2.0f);
    view.wheel(10000.0f);
    EXPECT_FLOAT_EQ(view.zoom, kvn_render_canvas_view::max_zoom);
    view.middle_drag(-100000.0f);
    EXPECT_FLOAT_EQ(view.zoom, kvn_render_canvas_view::min_zoom);
    // left_drag takes the distance since the press, not since the last call, and a call with 0, 0
    // begins a new drag. The distances 10 and 20 therefore move the view by 20, not 30; with the 4
    // from the right drag, pan_x is 24, and pan_y is -2 + 5 = 3.
    view.left_drag(0.0f, 0.0f);
    view.left_drag(10.0f, 5.0f);
    view.left_drag(20.0f, 5.0f);
    EXPECT_FLOAT_EQ(view.pan_x, 24.0f);
    EXPECT_FLOAT_EQ(view.pan_y, 3.0f);
    view.request_reset();
    view.apply_reset();
    EXPECT_FLOAT_EQ(view.zoom, 1.0f);
    EXPECT_FLOAT_EQ(view.pan_x, 0.0f);
    EXPECT_FLOAT_EQ(view.pan_y, 0.0f);
}

class RenderPanel : public master_output_test {
protected:
    void SetUp() override {
        master_output_test::SetUp();
        // A fatal failure in the base class only returns from its own SetUp, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // The services hold a plain pointer to a member of this fixture, so the master output has
        // to go before the fixture does; TearDown sees to that.
        render_services.audio = &audio;
        render_size = {64, 36};
        clear_stored_volumes();
    }
    void TearDown() override {
        // The master output goes first, so that what it stores up to its end, such as the active
        // tab, is overwritten by the reset and does not reach the next test.
        render.reset();
        clear_stored_volumes();
        master_output_test::TearDown();
    }
    void clear_stored_volumes() {
        kvn_config* cfg = &this->cfg->store();
        // Covers eight channels, the largest number these tests use. A test with more channels
        // would need a larger bound here.
        for (int i = 0; i < 8; ++i) cfg->set_double("/render/audiocontrol_" + std::to_string(i), "Volume", 1.0);
        cfg->set(kvn_settings::audiomanager_out_visible_audio_channel_count, 8);
        cfg->set(kvn_settings::render_store_active_tab, 0);
    }
    // One frame of the program: the master output's draw inside an ImGui
    // frame, with the pointer at (x, y).
    void panel_frame(float x = -100.0f, float y = -100.0f, bool left_down = false) {
        // The default pointer position (-100, -100) lies outside the display, so nothing is
        // hovered. The placement must come before the drawing, because ImGui applies it to the
        // next window begun.
        imgui.frame(x, y, left_down, [&] {
            place_output_window();
            frame();
        });
    }
    // The window "Output" at (0, 0), 600 x 500.
    static void place_output_window() {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 500.0f));
    }
    // The Output window, once drawn.
    static ImGuiWindow* output_window() { return ImGui::FindWindowByName("Output"); }
    static ImGuiWindow* child_named(const char* part) {
        // ImGui builds the name of a child window from its parent's name, its own and an id, so a
        // search by part of the name is used. The first match wins, and null means the child was
        // not drawn yet.
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (std::strstr(window->Name, part)) return window;
        return nullptr;
    }
    // Whether a draw command of the canvas shows texture.
    static bool canvas_shows(GLuint texture) {
        // A child window has a draw list of its own. It holds the commands of the latest frame, so
        // ask before the next one is drawn.
        const ImGuiWindow* canvas = child_named("render_canvas_container");
        if (!canvas) return false;
        for (const ImDrawCmd& cmd : canvas->DrawList->CmdBuffer)
            if (reinterpret_cast<std::uintptr_t>(cmd.TextureId) == texture) return true;
        return false;
    }

    kvn_audio_output_devices audio;
    kvn_test::imgui_test_context imgui{800.0f, 600.0f};
};

TEST_F(RenderPanel, FadersFollowTheOutputChannelsAndShowTheChosenCount) {
    struct channels_case {
        std::size_t channels;
        int shown;
        std::size_t faders;
        std::size_t drawn;
    };
    // The number of faders follows the channels, and the number drawn is the smaller of channels
    // and chosen count: 8 and 5 draw 5, while 2 and 8 draw 2. The order makes one master output
    // grow from 0 to 8 channels and shrink back to 2.
    const channels_case cases[] = {{0, 2, 0, 0}, {2, 2, 2, 2}, {8, 2, 8, 2}, {8, 5, 8, 5}, {2, 8, 2, 2}};
    {
        // The local cfg hides the fixture's member of the same name, so the initializer needs
        // this->.
        kvn_config* cfg = &this->cfg->store();
        // Stored before the master output is made, so that the panel opens on the Audio tab; the
        // faders are drawn only there.
        cfg->set(kvn_settings::render_store_active_tab, 2);
    }
    make_render(1);
    for (const channels_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.shown << " shown");
        audio.set_stream(c.channels, "Test Device");
        render->get_audio_faders().channels_shown = c.shown;
        panel_frame();
        // A second frame lets changes settle that ImGui applies one frame late, such as the
        // selected tab.
        panel_frame();
        kvn_render_audio_faders& faders = render->get_audio_faders();
        ASSERT_EQ(faders.count(), c.faders);
        EXPECT_EQ(faders.drawn_count(), c.drawn);
        for (std::size_t i = 0; i < faders.count(); ++i) {
            // Names count from 1 and channels from 0: the fader at index 0 is "Audio Channel 1".
            EXPECT_EQ(faders.fader(i).get_name(), wxString::Format("Audio Channel %zu", i + 1));
            EXPECT_EQ(faders.fader(i).get_channel(), static_cast<int>(i));
        }
    }
    EXPECT_EQ(render->get_panel().get_active_tab(), 2) << "the stored tab opens first";
}

TEST_F(RenderPanel, VolumesSurviveCountChangesAndARestartAndHiddenChannelsKeepTheirLevel) {
    audio.set_stream(8, "");
    // A marker on a channel past the shown ones: if the fader's 0.2 were sent to the output, the
    // 0.7 would be gone.
    audio.set_channel_level(5, 0.7f);
    audio.set_measured_level(1, 0.6f);
    make_render(1);
    panel_frame();
    kvn_render_audio_faders& faders = render->get_audio_faders();
    ASSERT_EQ(faders.count(), 8u);
    // The level passed through a float, so it is compared with 0.6f; the double 0.6 is a different
    // number.
    EXPECT_DOUBLE_EQ(faders.fader(1).level, 0.6f);
    faders.fader(1).setValue(0.3f);
    faders.fader(5).setValue(0.2f);
    panel_frame();
    EXPECT_FLOAT_EQ(audio.channel_level(1), 0.3f);
    EXPECT_FLOAT_EQ(audio.channel_level(5), 0.7f) << "past the shown channels nothing is set";

    {
        kvn_config* cfg = &this->cfg->store();
        // The setting caps the count below the eight channels of the device. The faders at 1 and 5
        // are gone after this, so their values have to come back from the store.
        cfg->set(kvn_settings::audiomanager_out_visible_audio_channel_count, 1);
    }
    panel_frame();
    EXPECT_EQ(render->get_audio_faders().count(), 1u);
    {
        kvn_config* cfg = &this->cfg->store();
        // Converted directly to an unsigned count, -3 would become a huge number, so it must be
        // cut to zero first.
        cfg->set(kvn_settings::audiomanager_out_visible_audio_channel_count, -3);
    }
    panel_frame();
    EXPECT_EQ(render->get_audio_faders().count(), 0u) << "a negative count is none";
    {
        kvn_config* cfg = &this->cfg->store();
        cfg->set(kvn_settings::audiomanager_out_visible_audio_channel_count, 8);
    }
    panel_frame();
    ASSERT_EQ(render->get_audio_faders().count(), 8u);
    EXPECT_FLOAT_EQ(render->get_audio_faders().fader(1).get_value(), 0.3f);
    // The volume of a hidden channel is stored as well, although it was not sent to the output.
    EXPECT_FLOAT_EQ(render->get_audio_faders().fader(5).get_value(), 0.2f);

    // The old master output is destroyed before the new one is made, so the values below can only
    // come from the store.
    render.reset();
    make_render(1);
    panel_frame();
    ASSERT_EQ(render->get_audio_faders().count(), 8u);
    EXPECT_FLOAT_EQ(render->get_audio_faders().fader(1).get_value(), 0.3f);
    // This fader was not moved and shows the 1.0 written by clear_stored_volumes.
    EXPECT_FLOAT_EQ(render->get_audio_faders().fader(0).get_value(), 1.0f);
}

TEST_F(RenderPanel, WheelDragDoubleClickAndResetIconMoveTheView) {
    make_render(1);
    panel_frame();
    panel_frame();
    const ImGuiWindow* canvas = child_named("render_canvas_container");
    ASSERT_NE(canvas, nullptr);
    const ImVec2 centre = canvas->Rect().GetCenter();
    kvn_render_canvas_view& view = render->get_panel().view;

    // ImGui clears the wheel value at the end of a frame, so it has to be set again before each
    // frame that should scroll.
    ImGui::GetIO().MouseWheel = 1000.0f;
    panel_frame(centre.x, centre.y);
    EXPECT_FLOAT_EQ(view.zoom, kvn_render_canvas_view::max_zoom);
    ImGui::GetIO().MouseWheel = -3.0f;
    panel_frame(centre.x, centre.y);
    // Three steps down from the limit of 5 give 5 - 0.03 = 4.97: the surplus of the 1000 steps
    // before is dropped, not remembered.
    EXPECT_FLOAT_EQ(view.zoom, 4.97f);

    // A left drag moves the picture by the distance since the press.
    panel_frame(centre.x, centre.y, true);
    panel_frame(centre.x + 10.0f, centre.y + 4.0f, true);
    // The two moves report 10 and then 12 from the press, so the pan ends at 12 and not at 22.
    panel_frame(centre.x + 12.0f, centre.y + 6.0f, true);
    panel_frame(centre.x + 12.0f, centre.y + 6.0f, false);
    EXPECT_FLOAT_EQ(view.pan_x, 12.0f);
    EXPECT_FLOAT_EQ(view.pan_y, 6.0f);

    // A double click returns to zoom 1 and no pan.
    panel_frame(centre.x, centre.y, true);
    // Both presses fall on the same spot, since ImGui takes a second press as a double click only
    // when it follows soon and close by.
    panel_frame(centre.x, centre.y, false);
    panel_frame(centre.x, centre.y, true);
    panel_frame(centre.x, centre.y, false);
    EXPECT_FLOAT_EQ(view.zoom, 1.0f);
    EXPECT_FLOAT_EQ(view.pan_x, 0.0f);

    // The middle button zooms by the vertical drag.
    ImGui::GetIO().MouseDown[2] = true;
    panel_frame(centre.x, centre.y);
    // The frame before this one registers the press, and this one moves the pointer by 50 while
    // the button is held.
    panel_frame(centre.x, centre.y + 50.0f);
    ImGui::GetIO().MouseDown[2] = false;
    panel_frame(centre.x, centre.y + 50.0f);
    EXPECT_GT(view.zoom, 1.05f);

    // The reset icon, last in the top bar.
    view.right_drag(30.0f, 0.0f);
    const ImGuiWindow* bar = child_named("canvas_top_bar");
    ASSERT_NE(bar, nullptr);
    const float width = 75.0f * get_dpi_scale();
    // Three items, each followed by a gap of 8, come before the icon. At a DPI scale of 1 the
    // point lies 3 * 83 + 11.25 = 260.25 from the left edge. A change to the bar's layout needs a
    // change here.
    const ImVec2 icon(bar->Pos.x + 3.0f * (width + 8.0f) + 0.15f * width, bar->Pos.y + bar->Size.y / 2.0f);
    panel_frame(icon.x, icon.y);
    panel_frame(icon.x, icon.y, true);
    panel_frame(icon.x, icon.y, false);
    // One more frame after the release, so that a reset requested by the click has been applied
    // before the check.
    panel_frame(icon.x, icon.y, false);
    EXPECT_FLOAT_EQ(view.zoom, 1.0f);
    EXPECT_FLOAT_EQ(view.pan_x, 0.0f);
}

TEST_F(RenderPanel, TabsComeInOrderAndTheChosenOneIsStored) {
    make_render(1);
    const auto& tabs = render->get_panel().tabs();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].name, "Transforms");
    EXPECT_EQ(tabs[1].name, "Effects");
    EXPECT_EQ(tabs[2].name, "Audio");
    panel_frame();
    panel_frame();
    EXPECT_EQ(render->get_panel().get_active_tab(), 0);
    // The Audio tab is closed, so no fader is drawn, although faders may exist.
    EXPECT_EQ(render->get_audio_faders().drawn_count(), 0u);
    // Click the third tab.
    const ImGuiWindow* window = output_window();
    ASSERT_NE(window, nullptr);
    // Takes the first tab bar of the ImGui context, which relies on the panel's bar being the
    // first one created. The size check below guards against a different bar.
    ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByIndex(0);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Tabs.Size, 3);
    const ImGuiTabItem& audio_tab = bar->Tabs[2];
    // A tab's offset counts from the left end of the bar. The point is computed before the next
    // frame, because the reference into the tab list should not be used after ImGui has updated
    // it.
    const ImVec2 at(bar->BarRect.Min.x + audio_tab.Offset + audio_tab.Width / 2.0f, bar->BarRect.GetCenter().y);
    panel_frame(at.x, at.y);
    panel_frame(at.x, at.y, true);
    panel_frame(at.x, at.y, false);
    panel_frame(at.x, at.y, false);
    EXPECT_EQ(render->get_panel().get_active_tab(), 2);
    EXPECT_EQ(render->get_audio_faders().drawn_count(), 2u);
    render.reset();
    kvn_config* cfg = &this->cfg->store();
    // Read after the master output is gone, so the choice has outlived it.
    EXPECT_EQ(cfg->get(kvn_settings::render_store_active_tab), 2);
}

TEST_F(RenderPanel, TheCanvasShowsTheNormalOrTheKeystonePicture) {
    FramebufferObject keystone_target;
    render_services.keystone = [&](GLuint target) {
        keystone_target.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0, 0);
        keystone_target.bind();
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is global OpenGL state; setting it back keeps later clears from turning
        // blue.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    };
    make_render(1);
    show(0, solid({200, 0, 0, 255}));
    panel_frame();
    panel_frame();
    struct view_case {
        float toggle;
        output_rgba want;
    };
    for (const view_case& c : {view_case{0.0f, {200, 0, 0, 255}}, view_case{1.0f, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.toggle);
        render->get_panel().show_corrected.setValue(c.toggle);
        // The frame's textures live until the frame ends: read them before.
        imgui.frame(-100.0f, -100.0f, false, [&] {
            place_output_window();
            // Calls draw directly instead of the fixture's frame, so the one-frame textures stay
            // valid for the checks; the end of the loop releases them by hand.
            render->draw();
        });
        const GLuint shown = render->get_panel().shown_texture();
        EXPECT_EQ(shown, c.toggle > 0.5f ? render->get_output_texture(false) : render->get_view_texture());
        // Checks that the canvas really draws this texture, as the panel could name one and show
        // another.
        EXPECT_TRUE(canvas_shows(shown));
        EXPECT_TRUE(near(texture_centre(shown), c.want));
        release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
    }
}

}  // namespace
