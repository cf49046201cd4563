// A mapping element's mouse acceptance by edit mode and event kind, as its
// UV-view handle sees it (Alt included), and the UV-view handle handing
// mouse and key events to the keystone editor while hovered.
#include <gtest/gtest.h>

#include <wx/event.h>

#include <vector>

#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/kvn_keystone_pivot_fixture.h"
#include "support/kvn_fake_keystone_editor.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"
#include "widgets/kvn_dispatch_test_support.h"

namespace {

// The mode and the drag permission are set on the element and the editor, then the same event kind
// is put to the element directly and to its UV handle.
class KeystoneElementMouse : public kvn_keystone_test::pivot_test {
protected:
    void SetUp() override {
        pivot_test::SetUp();
        // The editor is built only after the base fixture is set up, and TearDown undoes the two
        // in reverse order.
        editor.emplace();
        made = &editor->make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, 0);
    }
    void TearDown() override {
        // Destroys the editor while the base fixture still stands. From here on, made points to
        // nothing usable.
        editor.reset();
        pivot_test::TearDown();
    }
    // The handle's hit test while an event of this kind is dispatched.
    bool handle_hit_by(int kind) {
        // hit_test takes only coordinates, so the event kind has to come from the dispatch. That
        // is why the pointer is placed and the event dispatched first.
        kvn_test::point_at(5, 5);
        dispatch_mouse_event(0, kind);
        return made->uv_pivot->hit_test(5, 5);
    }

    std::optional<kvn_test::fake_keystone_editor> editor;
    kvn_keystone2element* made = nullptr;
};

TEST_F(KeystoneElementMouse, AcceptanceByModeAndKindAndAltOnTheUvHandle) {
    struct mode_case {
        int mode;
        bool allow_drag;
        bool press_taken;  // press, release, drag and leave alike
    };
    // The editor's drag permission is tried both ways only in mode 1, the one mode here that takes
    // a press at all. Modes 0 and 2 refuse it even with the permission given.
    const std::vector<mode_case> cases = {{0, true, false}, {1, true, true}, {1, false, false}, {2, true, false}};
    // These kinds are accepted in each mode of the table, with or without the drag permission.
    const std::vector<int> always = {kvn_mouse_kind::right_press, kvn_mouse_kind::right_release,
                                     kvn_mouse_kind::double_click, kvn_mouse_kind::hover};
    const std::vector<int> others = {kvn_mouse_kind::press, kvn_mouse_kind::release, kvn_mouse_kind::drag,
                                     kvn_mouse_kind::leave};
    for (const mode_case& c : cases) {
        made->set_edit_mode(c.mode);
        editor->allow_drag = c.allow_drag;
        for (const int kind : always) {
            EXPECT_TRUE(made->accepts_mouse_event(t_widget_mouse_event{0, 0, kind, 0})) << c.mode << " " << kind;
            EXPECT_TRUE(handle_hit_by(kind)) << c.mode << " " << kind;
        }
        for (const int kind : others) {
            EXPECT_EQ(made->accepts_mouse_event(t_widget_mouse_event{0, 0, kind, 0}), c.press_taken)
                << c.mode << " " << kind;
            EXPECT_EQ(handle_hit_by(kind), c.press_taken) << c.mode << " " << kind;
        }
        // Hover was accepted just above in the same mode, so a refusal now is due to Alt alone.
        // The key is released again for the next case.
        alt.down = true;
        EXPECT_FALSE(handle_hit_by(kvn_mouse_kind::hover)) << "Alt: the handle takes nothing";
        alt.down = false;
    }
}

TEST_F(KeystoneElementMouse, TheHoveredUvHandleHandsEventsToTheEditor) {
    kvn_uvpivot& handle = *made->uv_pivot;
    // The hover makes the handle a receiver. The events sent afterwards carry no target, so they
    // reach the editor only through it.
    send(handle, kvn_mouse_kind::hover, 5, 5);
    wxMouseEvent moved(wxEVT_MOTION);
    dispatch_mouse_to_receivers(moved);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_UP;
    dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::key_down));
    EXPECT_EQ(editor->mouse_events, 1);
    EXPECT_EQ(editor->key_events, 1);

    send(handle, kvn_mouse_kind::leave, 5, 5);
    // The same two events are sent again after the leave; counters still at 1 show that the handle
    // no longer receives.
    dispatch_mouse_to_receivers(moved);
    dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::key_down));
    EXPECT_EQ(editor->mouse_events, 1) << "after the leave the editor gets nothing through the handle";
    EXPECT_EQ(editor->key_events, 1);
}

}  // namespace
