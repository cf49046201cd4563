// What the program's clip services answer the clip cards about the Live
// Editor: its top clip, its width and its canvas's bounds, and nothing
// while there is no editor.
#include <gtest/gtest.h>

#include "app/composition/kvn_app_clip_services.h"
#include "clips/kvn_clip.h"
#include "editor/kvn_live_editor.h"
#include "kvn_editor_fixture.h"

namespace {

using kvn_editor_test::editor_test;

// Runs the program's clip services against the fixture's editor shell, first with no editor and
// then with one. The services are attached to the shell once in SetUp, before an editor exists,
// and their answers change as soon as the test makes one.
class LiveEditorClipServices : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        editor_clip_services = &clip_services;
        clip_services.attach_editor_shell(&editor_shell);
    }

    kvn_app_clip_services_impl clip_services{*config_held};
};

TEST_F(LiveEditorClipServices, CardsReachTheEditorsTopClipWidthAndCanvas) {
    float x = 1000.0f;
    float y = -1300.0f;
    clip_services.clamp_to_live_canvas(x, y, 300.0f, 300.0f);
    EXPECT_EQ(x, 1000.0f) << "no editor: nothing is clamped";
    EXPECT_EQ(y, -1300.0f);
    clip_services.center_live_view_on(100.0f, 100.0f);
    EXPECT_FALSE(clip_services.top_live_clip());
    EXPECT_EQ(clip_services.live_editor_width(), 0.0f);

    kvn_editor& editor = make_editor();
    EXPECT_FALSE(clip_services.top_live_clip()) << "an empty list has no top";
    const kvn_wptr<kvn_clip> first = editor.add_live_clip(nullptr, 10, 10);
    const kvn_wptr<kvn_clip> second = editor.add_live_clip(nullptr, 20, 20);
    EXPECT_EQ(clip_services.top_live_clip(), second);
    // Raising moves the first clip to the end of the list, and the end is the top.
    editor.raise_live_clip(first);
    EXPECT_EQ(clip_services.top_live_clip(), first);
    EXPECT_EQ(clip_services.live_editor_width(), editor.get_screen_rect().width());

    // x and y still hold 1000 and -1300. A box 300 wide at 1000 would end at 1300, so x drops to
    // 900, where it ends at 1200; y rises to the other bound, -1200.
    clip_services.clamp_to_live_canvas(x, y, 300.0f, 300.0f);
    EXPECT_EQ(x, 900.0f) << "the 300 x 300 box stays inside the canvas";
    EXPECT_EQ(y, -1200.0f);
}

}  // namespace
