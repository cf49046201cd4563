// The Live Editor's clip list as the editor, the tracks and the clips use
// it: clips made at a place, raised, removed (deleted at the next frame
// update) and dropped when their last layer lets go; the shell's answers
// to the tracks and clips go through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/composition/kvn_app_clip_services.h"
#include "app/composition/kvn_app_track_services.h"
#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_track_services.h"
#include "editor/kvn_live_editor.h"
#include "kvn_editor_fixture.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widgetregistry.h"

namespace {

using kvn_editor_test::editor_test;
using place = std::pair<float, float>;

class LiveEditor : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        editor_clip_services = &clip_services;
        clip_services.attach_editor_shell(&editor_shell);
        track_services.attach_editor_shell(&editor_shell);
    }
    static std::vector<kvn_clip*> listed(const kvn_editor& editor) {
        std::vector<kvn_clip*> clips;
        for (const auto& clip : editor.get_live_editor().get_clips()) clips.push_back(clip.target());
        return clips;
    }
    static void next_frame() { kvn_app_context::current().registry()->frame_update(); }

    kvn_app_clip_services_impl clip_services;
    kvn_app_track_services_impl track_services;
};

TEST_F(LiveEditor, ClipsAreMadeAtTheirPlaceRaisedAndRemovedAtTheNextFrame) {
    kvn_editor& editor = make_editor();
    const kvn_wptr<kvn_clip> first = editor.add_live_clip(nullptr, 40);
    const kvn_wptr<kvn_clip> second = editor.add_live_clip(nullptr, -1);
    const kvn_wptr<kvn_clip> copy = editor.add_live_clip_from(first, false);
    ASSERT_TRUE(first && second && copy);
    EXPECT_EQ(first->get_canvas_position(), place(40, 40));
    EXPECT_EQ(second->get_canvas_position(), place(0, 0)) << "the pointer's place is the canvas origin";
    EXPECT_EQ(copy->get_canvas_position(), place(-1, -1));
    EXPECT_EQ(listed(editor), (std::vector<kvn_clip*>{first.target(), second.target(), copy.target()}));

    editor.raise_live_clip(first);
    EXPECT_EQ(listed(editor), (std::vector<kvn_clip*>{second.target(), copy.target(), first.target()}));
    kvn_clip outside(clip_services);
    editor.raise_live_clip(kvn_wptr<kvn_clip>(&outside));
    EXPECT_EQ(listed(editor).back(), first.target()) << "raising a clip not in the list changes nothing";
    EXPECT_FALSE(editor.remove_live_clip(kvn_wptr<kvn_clip>(&outside)));
    EXPECT_THROW(editor.remove_live_clip({}), std::runtime_error);
    EXPECT_THROW(editor.add_live_clip_from({}, false), std::runtime_error);

    EXPECT_TRUE(editor.remove_live_clip(second));
    EXPECT_EQ(listed(editor), (std::vector<kvn_clip*>{copy.target(), first.target()}));
    EXPECT_TRUE(second) << "a removed clip lives to the end of the frame";
    next_frame();
    EXPECT_FALSE(second);

    editor_.reset();
    next_frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(copy) << "the editor's clips go with it";
}

TEST_F(LiveEditor, AClipLeavesWhenItsLastLayerLetsGo) {
    kvn_editor& editor = make_editor();
    const kvn_wptr<kvn_clip> clip = editor.add_live_clip(nullptr, -1);
    kvn_textbutton layer_a;
    kvn_textbutton layer_b;
    const kvn_wptr<kvn_widget> a(&layer_a);
    const kvn_wptr<kvn_widget> b(&layer_b);
    clip->set_in_layer(a, true);
    clip->set_in_layer(b, true);
    clip->set_in_layer(a, false);
    next_frame();
    ASSERT_TRUE(clip) << "one layer still shows it";
    EXPECT_EQ(listed(editor).size(), 1u);
    clip->set_in_layer(b, false);
    EXPECT_TRUE(listed(editor).empty());
    next_frame();
    EXPECT_FALSE(clip);
}

TEST_F(LiveEditor, TheShellMakesTheTracksLiveClipsWhileAnEditorExists) {
    kvn_track_services& services = track_services;
    EXPECT_FALSE(services.add_live_clip(nullptr)) << "no editor, no clip";
    EXPECT_FALSE(clip_services.editor_exists());
    kvn_editor& editor = make_editor();
    EXPECT_TRUE(clip_services.editor_exists());
    const kvn_wptr<kvn_clip> clip = services.add_live_clip(nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(listed(editor), std::vector<kvn_clip*>{clip.target()});
    clip_services.remove_live_clip(clip);
    EXPECT_TRUE(listed(editor).empty());
}

// The program's clips store and find their media by the project of the
// editor that loads the show (before any show: the working folder), and
// keep every path as it is while there is no editor.
TEST_F(LiveEditor, ClipsStoreMediaByTheEditorsProjectWhileItExists) {
    const std::filesystem::path project = home.root() / "project";
    std::filesystem::create_directories(project / "media");
    std::ofstream(project / "media" / "take.mp4").put('x');
    const kvn_test::scoped_cwd cwd(project);
    const wxString full = wxString::FromUTF8((std::filesystem::current_path() / "media" / "take.mp4").string());
    const wxString relative = "media/take.mp4";

    EXPECT_EQ(clip_services.project_relative_path(full), full) << "no editor";
    EXPECT_EQ(clip_services.project_resolved_path(relative), relative) << "no editor";
    make_editor();
    EXPECT_EQ(clip_services.project_relative_path(full), relative);
    EXPECT_EQ(clip_services.project_resolved_path(relative), full);
    editor_.reset();
    EXPECT_EQ(clip_services.project_relative_path(full), full) << "the editor is gone";
}

}  // namespace
