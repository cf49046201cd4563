// Keys of the main canvas with made-up toolkit events: what the key
// receivers and ImGui get, the Control shortcuts on key-up, and keys while
// the program starts up or shuts down.
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "imgui/backend/kvn_imgui_backend.h"
#include "kvn_canvas_input_fixture.h"

namespace {

using kvn_test::key_record;
using kind = kvn_wxkeyevent;

// Opens ImGui's side of the canvas to the tests. Both queries and the frame step work on the
// current ImGui context, which the canvas made in SetUp, so they hold only until destroy_canvas
// shuts ImGui down.
class CanvasKeys : public kvn_test::canvas_input_test {
protected:
    static bool imgui_key_held(int code) { return ImGui::GetIO().KeysDown[code]; }
    // ImGui takes the keys and characters that wait for it, one change of a
    // key per frame.
    static void imgui_take_frames(int count = 1) {
        // Each call stands for one frame. A press and a release of the same key that wait together
        // need two calls, the first showing the key down and the second up.
        for (int i = 0; i < count; ++i) imgui_wx_backend_update_input(false);
    }
    // Returns a copy, so a later change of ImGui's queue does not alter what a test compares.
    static std::vector<ImWchar> imgui_characters() {
        const ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
        return {queue.begin(), queue.end()};
    }
};

TEST_F(CanvasKeys, TypingALetterReachesReceiversInLowerCaseAndImGuiRaw) {
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr) << "the canvas sets ImGui up";
    // Starts from 0, the value for a held Control, so that the 1 expected after the key-down
    // proves the event set it.
    kvn_app_context::current().transform_linking().set_linking(0);

    EXPECT_FALSE(key(wxEVT_KEY_DOWN, 'A')) << "passed on, so that the toolkit makes the character";
    imgui_take_frames();
    EXPECT_TRUE(imgui_key_held('A')) << "ImGui's key table is indexed by the raw key code";
    EXPECT_EQ(kvn_app_context::current().transform_linking().linking(), 1);
    key(wxEVT_CHAR, 'a', false, 'a');
    imgui_take_frames();
    EXPECT_EQ(imgui_characters(), std::vector<ImWchar>{'a'});
    EXPECT_TRUE(key(wxEVT_KEY_UP, 'A')) << "the key-up is not passed on";
    imgui_take_frames();
    EXPECT_FALSE(imgui_key_held('A'));

    // The receivers get the letter as 'a' (97) although the key events carried 'A' (65). Only the
    // character event fills the character field; the two key events leave it at WXK_NONE.
    EXPECT_EQ(keys.got,
              (std::vector<key_record>{
                  {kind::key_down, 'a', WXK_NONE}, {kind::character, 'a', 'a'}, {kind::key_up, 'a', WXK_NONE}}));
}

TEST_F(CanvasKeys, ControlTracksTheLastKeyEventAndACharacterClearsIt) {
    struct step {
        wxEventType type;
        int code;
        bool ctrl;
        bool released_after;
    };
    // Control's state follows the flag of each key event, not just the Control key itself. The
    // character event is the exception: code 2 (Ctrl+B) comes with the flag set and still counts
    // as released. The key-up of B then sets held again, and the key-up of Control ends it.
    for (const step s : {step{wxEVT_KEY_DOWN, WXK_CONTROL, true, false}, step{wxEVT_KEY_DOWN, 'B', true, false},
                         step{wxEVT_CHAR, 2, true, true}, step{wxEVT_KEY_UP, 'B', true, false},
                         step{wxEVT_KEY_UP, WXK_CONTROL, false, true}}) {
        SCOPED_TRACE(testing::Message() << "key " << s.code << " event " << s.type);
        key(s.type, s.code, s.ctrl, s.type == wxEVT_CHAR ? static_cast<wxChar>(s.code) : static_cast<wxChar>(WXK_NONE));
        EXPECT_EQ(kvn_app_context::current().transform_linking().linking(), s.released_after ? 1 : 0);
    }
}

TEST_F(CanvasKeys, ControlShortcutsRunTheFramesCommandOnKeyUpInsteadOfAKeyUpEvent) {
    // The last pressed widget is the target; another widget was copied
    // before and has the same kind, so paste takes its value.
    kvn_test::recording_widget copied;
    copied.setValue(0.75f);
    registry->last_pressed_widget = widget->self();
    struct shortcut_case {
        int code;
        const char* hook;
        bool becomes_copied;
    };
    // Copy and cut make the pressed widget the registry's copied one. Paste only reads that
    // reference, so it must still name the other widget afterwards.
    for (const shortcut_case c :
         {shortcut_case{'C', "copy", true}, shortcut_case{'X', "cut", true}, shortcut_case{'V', "paste", false}}) {
        SCOPED_TRACE(c.hook);
        keys.got.clear();
        widget->hooks.clear();
        // Set again in each round because copy and cut replace it. Left alone, the cut round would
        // pass on the copy round's result, and paste would have the target itself as its source.
        registry->copied_widget = copied.self();
        key(wxEVT_KEY_DOWN, WXK_CONTROL, true);
        key(wxEVT_KEY_DOWN, c.code, true);
        EXPECT_TRUE(key(wxEVT_KEY_UP, c.code, true));
        EXPECT_EQ(widget->hooks, std::vector<std::string>{c.hook});
        EXPECT_EQ(registry->copied_widget == widget->self(), c.becomes_copied);
        // Receivers get lower case: 'C' is 67, and 67 + 32 gives 99, 'c'.
        const int lower = c.code + ('a' - 'A');
        EXPECT_EQ(keys.got,
                  (std::vector<key_record>{{kind::key_down, WXK_CONTROL, WXK_NONE}, {kind::key_down, lower, WXK_NONE}}))
            << "no key-up event for the shortcut's letter";
        // The letter's press and release take a frame each, and the Control release queued at the
        // end of the previous round can need one before them.
        imgui_take_frames(3);
        EXPECT_FALSE(ImGui::GetIO().KeysDown[c.code]) << "ImGui still sees the key released";
        key(wxEVT_KEY_UP, WXK_CONTROL, false);
    }
    // Paste is the last round, and recording_widget::paste calls the base class after noting the
    // hook, so the value really moves.
    EXPECT_FLOAT_EQ(widget->get_value(), 0.75f) << "paste took the copied widget's value";

    // Any other letter with Control held goes on to the receivers.
    keys.got.clear();
    // The last round left "paste" here, which would hide whether Ctrl+A ran a hook.
    widget->hooks.clear();
    key(wxEVT_KEY_UP, 'A', true);
    EXPECT_EQ(keys.got, (std::vector<key_record>{{kind::key_up, 'a', WXK_NONE}}));
    EXPECT_TRUE(widget->hooks.empty());
}

// A quick Ctrl+A (and Ctrl+B after it) ends before the frame reads the
// keyboard: ImGui still sees each letter pressed with Control held, so a text
// field selects all; once the queue is empty Control is the keyboard's.
TEST_F(CanvasKeys, ControlLettersQueuedWithinOneFrameReachImGuiAsShortcuts) {
    // All six events are queued before the first frame is taken; a frame in between would let
    // ImGui catch up and the test would show nothing.
    key(wxEVT_KEY_DOWN, WXK_CONTROL, true);
    for (const int letter : {'A', 'B'}) {
        key(wxEVT_KEY_DOWN, letter, true);
        key(wxEVT_KEY_UP, letter, true);
    }
    key(wxEVT_KEY_UP, WXK_CONTROL, false);
    struct frame_state {
        bool a, b, ctrl;
    };
    // Frame 0 takes the presses of Control and A. A's release is a second change of A, so it waits
    // for frame 1, which also takes B's press. Frame 2 takes the releases of B and Control, and
    // frame 3 shows that the state then stays put.
    const frame_state frames[] = {
        {true, false, true}, {false, true, true}, {false, false, false}, {false, false, false}};
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        imgui_take_frames();
        EXPECT_EQ(imgui_key_held('A'), frames[i].a);
        EXPECT_EQ(imgui_key_held('B'), frames[i].b);
        EXPECT_EQ(ImGui::GetIO().KeyCtrl, frames[i].ctrl);
    }
}

TEST_F(CanvasKeys, WhileImGuiWantsTheKeyboardShortcutsAndKeysGoNowhere) {
    // Gives the shortcut a target, so that the empty hook list below is due to ImGui's claim and
    // not to a missing widget.
    registry->last_pressed_widget = widget->self();
    ImGui::GetIO().WantCaptureKeyboard = true;
    key(wxEVT_KEY_DOWN, 'C', true);
    // Character 3 is what Ctrl+C types, as C is the third letter.
    key(wxEVT_CHAR, 3, true, 3);
    key(wxEVT_KEY_UP, 'C', true);
    ImGui::GetIO().WantCaptureKeyboard = false;
    EXPECT_TRUE(widget->hooks.empty()) << "the text field gets Ctrl+C, not the frame";
    EXPECT_TRUE(keys.got.empty());
}

TEST_F(CanvasKeys, DuringStartUpAndShutDownKeysReachImGuiButNoReceiver) {
    struct state_case {
        const char* name;
        bool starting_up;
        bool shutting_down;
    };
    for (const state_case c : {state_case{"start-up", true, false}, state_case{"shut-down", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.starting_up) restart_startup();
        kvn_shell::set_shutting_down(c.shutting_down);
        // Without the start-up or shut-down state a key-down without Control would turn this into
        // 1, so a 0 at the end shows that the event never got that far.
        kvn_app_context::current().transform_linking().set_linking(0);
        // Empties what the earlier round typed; otherwise the second round would find two 'k'
        // characters.
        ImGui::GetIO().InputQueueCharacters.resize(0);

        key(wxEVT_KEY_DOWN, 'K');
        imgui_take_frames();
        EXPECT_TRUE(imgui_key_held('K'));
        key(wxEVT_CHAR, 'k', false, 'k');
        imgui_take_frames();
        EXPECT_EQ(imgui_characters(), std::vector<ImWchar>{'k'});
        key(wxEVT_KEY_UP, 'K');
        imgui_take_frames();
        EXPECT_FALSE(imgui_key_held('K'));
        // The list is not cleared between the rounds, so one stray event would fail this one and
        // the next.
        EXPECT_TRUE(keys.got.empty());
        EXPECT_EQ(kvn_app_context::current().transform_linking().linking(), 0)
            << "untouched while input is not allowed";

        // Both states go back to normal, so that the shut-down round is not held back by a
        // start-up still under way.
        end_startup();
        kvn_shell::set_shutting_down(false);
    }
}

TEST_F(CanvasKeys, KeyCodesBeyondImGuisKeyTableStillReachTheReceivers) {
    // The toolkit's codes of special keys go past ImGui's 512 entries.
    for (const int code : {511, 512, 651, 5000}) {
        SCOPED_TRACE(code);
        keys.got.clear();
        key(wxEVT_KEY_DOWN, code);
        key(wxEVT_KEY_UP, code);
        EXPECT_EQ(keys.got,
                  (std::vector<key_record>{{kind::key_down, code, WXK_NONE}, {kind::key_up, code, WXK_NONE}}));
    }
    // Of the four codes only 511 can be looked up: the table's 512 entries are numbered 0 to 511,
    // and a higher index would read past its end.
    EXPECT_FALSE(imgui_key_held(511));
}

}  // namespace
