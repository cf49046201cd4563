// The element's UV-view handle: which events it takes by edit mode and
// kind, Alt, exclusive delivery handed to the keystone editor, and its
// context popup.
#include <gtest/gtest.h>

#include <wx/event.h>

#include <string>
#include <vector>

#include "imgui/items/kvn_imgui_popup_request.h"
#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/kvn_keystone_pivot_fixture.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"

namespace {

using kvn_keystone_test::pivot_test;

class KeystoneUvPivot : public pivot_test {
protected:
    // The base class makes the element that becomes the handle's owner, so it has to run first.
    void SetUp() override {
        pivot_test::SetUp();
        handle = std::make_unique<kvn_uvpivot>();
        handle->set_owner(element.get());
    }
    // Reversed order: the handle goes while its owner still exists.
    void TearDown() override {
        handle.reset();
        pivot_test::TearDown();
    }
    std::unique_ptr<kvn_uvpivot> handle;
};

// Crosses the modes with two groups of mouse kinds. The first group must be taken in each listed
// mode, the second only where others_taken says so.
TEST(KeystoneMouseAcceptance, ByEditModeAndKind) {
    const std::vector<int> always = {kvn_mouse_kind::right_press, kvn_mouse_kind::right_release,
                                     kvn_mouse_kind::double_click, kvn_mouse_kind::hover};
    const std::vector<int> others = {kvn_mouse_kind::press, kvn_mouse_kind::release, kvn_mouse_kind::drag,
                                     kvn_mouse_kind::leave};
    struct mode_case {
        int mode;
        bool allows_drag;
        bool others_taken;
    };
    // Modes 0 and 2 refuse the second group even with dragging allowed. Mode 1 takes it only if
    // dragging is allowed, and other values, such as 3 and -1, take it regardless.
    const std::vector<mode_case> cases = {
        {0, true, false}, {2, true, false}, {1, true, true}, {1, false, false}, {3, false, true}, {-1, false, true},
    };
    for (const mode_case& c : cases) {
        for (const int kind : always) {
            EXPECT_TRUE(keystone_accepts_mouse_kind(c.mode, kind, c.allows_drag)) << c.mode << " " << kind;
        }
        for (const int kind : others) {
            EXPECT_EQ(keystone_accepts_mouse_kind(c.mode, kind, c.allows_drag), c.others_taken)
                << c.mode << " " << kind;
        }
    }
}

TEST_F(KeystoneUvPivot, AltRefusesEveryEventAndOtherwiseTheOwnerDecides) {
    element->edit_mode = 1;
    EXPECT_TRUE(handle->hit_test(5, 5));
    alt.down = true;
    EXPECT_FALSE(handle->hit_test(5, 5)) << "Alt lets the pointer reach what lies below the handle";
    alt.down = false;
    element->edit_mode = 0;
    // Uses the kind being dispatched at this moment for both sides, so the expectation does not
    // depend on which kind that is.
    EXPECT_EQ(handle->hit_test(5, 5), keystone_accepts_mouse_kind(0, dispatched_mouse_kind(), true));
}

TEST_F(KeystoneUvPivot, HoveringHandsMouseAndKeysToTheEditorUntilTheLeave) {
    // The handle is an exclusive receiver twice, once for mouse and once for key events; the
    // references choose which of the two is asked.
    kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse = *handle;
    kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>& keys = *handle;
    send(*handle, kvn_mouse_kind::hover, 5, 5);
    EXPECT_TRUE(mouse.has_exclusive());
    EXPECT_TRUE(keys.has_exclusive());
    EXPECT_TRUE(kvn_app_context::current().pivot_selection().pivots().empty()) << "a hover is not a press";

    // These events go through the general dispatch and not to the handle, so they reach the editor
    // only because the hover made the handle the exclusive receiver.
    wxMouseEvent moved(wxEVT_MOTION);
    moved.SetX(42);
    dispatch_mouse_to_receivers(moved);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_LEFT;
    dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::key_down));
    EXPECT_EQ(element->editor_mouse, std::vector<int>{42});
    EXPECT_EQ(element->editor_keys, std::vector<int>{WXK_LEFT});

    send(*handle, kvn_mouse_kind::leave, 5, 5);
    EXPECT_FALSE(mouse.has_exclusive());
    EXPECT_FALSE(keys.has_exclusive());
}

TEST_F(KeystoneUvPivot, ARightReleaseRequestsTheElementsPopup) {
    send(*handle, kvn_mouse_kind::right_release, 5, 5);
    EXPECT_TRUE(imgui_popup_request_pending());
    // The popup is named after the id of the element, not that of the handle.
    EXPECT_EQ(imgui_requested_popup_name(), std::to_string(element->get_id()));
}

}  // namespace
