// A keystone element's notifications, edit modes, mouse acceptance,
// exclusive delivery, undo states and OSC reply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "control/kvn_osc_reply.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

using kvn_test::keystone_element_test;

// Records the arguments of a reply in order.
class keystone_recorded_reply : public kvn_osc_reply {
public:
    using argument = std::variant<float, std::string, std::int32_t, bool, std::uint32_t>;
    // Each append stores its own variant alternative, so a comparison checks the type as well as
    // the value: an int32 2 does not equal a float 2.
    void append_float(float value) override { arguments.emplace_back(value); }
    void append_string(const std::string& text) override { arguments.emplace_back(text); }
    void append_int32(std::int32_t value) override { arguments.emplace_back(value); }
    void append_bool(bool value) override { arguments.emplace_back(value); }
    // Colours arrive as unsigned, a different alternative from append_int32, so the two cannot be
    // confused in the list.
    void append_rgba(std::uint32_t value) override { arguments.emplace_back(value); }
    // Array marks are not recorded, so nested arguments appear flat in the list and a test cannot
    // see where an array began or ended.
    void begin_array() override {}
    void end_array() override {}
    // Nothing is packed, so the size stays 0 however many arguments were appended.
    std::size_t packet_size() const override { return 0; }
    std::vector<argument> arguments;
};

class KeystoneElement : public keystone_element_test {
protected:
    // Calls the element directly, without a widget or mouse event in between. Identifier, value
    // and kind are all floats, so mixing up their order would still compile.
    static void notify(kvn_keystone2element& element, float id, float value, float kind) {
        t_widget_notification notification;
        notification.id = id;
        notification.value = value;
        notification.kind = kind;
        element.receive_notification(notification);
    }
};

TEST_F(KeystoneElement, NotificationsDispatchByIdAndKind) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One notification, followed by the full state expected afterwards. Listing the untouched
    // fields too catches a notification that changes more than it should.
    struct notification_case {
        const char* what;
        float id;
        float value;
        float kind;
        int track;
        int layer;
        bool dirty;
        int mode;
        int deletes;
        bool rename;
    };
    // Numbers are cut toward zero: 3.7 gives track 3 and -1.2 gives layer -1, where rounding down
    // would give -2. NaN ends at 0 and 1e20 at the largest int32, since a plain cast of either is
    // undefined in C++. The kind matters as much as the id: 10003 sets the track with kind 4, does
    // nothing with kind 1, and with kind 48 marks the mesh as dirty.
    const notification_case cases[] = {
        {"track set", 10003, 3.7f, 4, 3, 0, false, 0, 0, false},
        {"layer set", 10004, -1.2f, 4, 0, -1, false, 0, 0, false},
        {"track NaN", 10003, nan, 4, 0, 0, false, 0, 0, false},
        {"track huge", 10003, 1e20f, 4, std::numeric_limits<std::int32_t>::max(), 0, false, 0, 0, false},
        {"track release", 10003, 5.0f, 1, 0, 0, false, 0, 0, false},
        {"delete", 10002, 1.0f, 1, 0, 0, false, 0, 1, false},
        {"delete press", 10002, 1.0f, 0, 0, 0, false, 0, 0, false},
        {"UV handle drag", 10011, 0.0f, -1, 0, 0, true, 0, 0, false},
        {"UV handle double click", 10011, 0.0f, 2, 0, 0, false, 2, 0, false},
        {"UV handle moved", 10011, 0.0f, 48, 0, 0, true, 0, 0, false},
        {"name label double click", 10010, 0.0f, 2, 0, 0, false, 0, 0, true},
        {"pivot moving", 3, 0.0f, 47, 0, 0, true, 0, 0, false},
        {"pivot moved", 10003, 0.0f, 48, 0, 0, true, 0, 0, false},
        {"other kind", 3, 0.0f, 7, 0, 0, false, 0, 0, false},
    };
    for (const notification_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new element for each case, so a track number or mode from one row cannot satisfy the
        // next.
        kvn_keystone2element& element = make_element(2);
        // Cleared by hand, so that a dirty mesh afterwards is the work of the notification and not
        // of creating the element.
        element.mesh_dirty = false;
        // The requests are kept by the editor, which all the cases share, so they need clearing
        // even though the element is new.
        editor->delete_requests.clear();
        notify(element, c.id, c.value, c.kind);
        EXPECT_EQ(element.video_track_number, c.track);
        EXPECT_EQ(element.video_layer_number, c.layer);
        EXPECT_EQ(element.is_mesh_dirty(), c.dirty);
        EXPECT_EQ(element.get_construction_mode(), c.mode);
        // The element only asks the editor to delete it. It is still alive here, and the next line
        // reads it.
        EXPECT_EQ(static_cast<int>(editor->delete_requests.size()), c.deletes);
        EXPECT_EQ(element.rename_requested, c.rename);
    }
}

TEST_F(KeystoneElement, ElementPositionPropertiesMoveTheElement) {
    kvn_keystone2element& element = make_element(2);
    // The two ids each move one axis, 10000 x and 10001 y, so the second call must leave the x of
    // 0.25 alone.
    notify(element, 10000, 0.25f, 4);
    notify(element, 10001, -0.5f, 4);
    EXPECT_EQ(element.get_element_position(), std::make_pair(0.25, -0.5));
    // The pivots' output positions follow the element.
    EXPECT_NEAR(pivot_at(element, 0).get_output_position().first, -0.25, 1e-6);
}

TEST_F(KeystoneElement, DoubleClickOnTheUvHandleTogglesPivotMode) {
    kvn_keystone2element& element = make_element(2);
    // Starting from element mode shows that the double click leads to pivot mode from there as
    // well; the table above covers the start from Lock.
    element.set_edit_mode(kvn_keystone_edit_mode::element);
    notify(element, 10011, 0.0f, 2);
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::pivot);
    // From pivot mode the next double click goes to Lock, not back to the element mode that came
    // first.
    notify(element, 10011, 0.0f, 2);
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::lock);
    EXPECT_TRUE(element.uv_pivot->drag_locked);
}

TEST_F(KeystoneElement, CyclingTheModeSelectsTheElementAndDropsPivotSelections) {
    kvn_keystone2element& element = make_element(2);
    using element_selection = kvn_selectablepivot<kvn_keystone2element>;
    using grid_selection = kvn_selectablepivot<kvn_keystone2pivot>;
    // Elements and grid pivots have separate selections. A pivot is selected first, so the cycle
    // below has something to drop.
    grid_selection::select(&pivot_at(element, 1), true);

    // A new element is in Lock, so the cycle runs element, pivot, Lock. Leaving Lock also frees
    // the UV handle for dragging.
    element.cycle_edit_mode();
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::element);
    EXPECT_TRUE(element_selection::is_selected(&element));
    EXPECT_FALSE(grid_selection::is_selected(&pivot_at(element, 1)));
    EXPECT_FALSE(element.uv_pivot->drag_locked);

    // Going on to pivot mode keeps the element selected; only the step into Lock clears that.
    element.cycle_edit_mode();
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::pivot);
    EXPECT_TRUE(element_selection::is_selected(&element));

    element.cycle_edit_mode();
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::lock);
    EXPECT_FALSE(element_selection::is_selected(&element)) << "entering Lock deselects";
    EXPECT_TRUE(element.uv_pivot->drag_locked);
}

TEST_F(KeystoneElement, MouseAcceptanceFollowsTheModeAndTheEditor) {
    kvn_keystone2element& element = make_element(2);
    struct acceptance_case {
        int mode;
        int kind;
        bool editor_allows;
        bool accepted;
    };
    // In modes 0 and 2 a press or drag is refused even when the editor allows it. In mode 1 a
    // press needs the editor's permission but a right press does not. Mode 5 is outside the three
    // named modes and takes a drag without asking the editor.
    const acceptance_case cases[] = {
        {0, kvn_mouse_kind::press, true, false},       {0, kvn_mouse_kind::right_release, true, true},
        {0, kvn_mouse_kind::hover, true, true},        {2, kvn_mouse_kind::drag, true, false},
        {2, kvn_mouse_kind::double_click, true, true}, {1, kvn_mouse_kind::press, true, true},
        {1, kvn_mouse_kind::press, false, false},      {1, kvn_mouse_kind::right_press, false, true},
        {5, kvn_mouse_kind::drag, false, true},
    };
    for (const acceptance_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        element.set_edit_mode(c.mode);
        editor->allow_drag = c.editor_allows;
        t_widget_mouse_event event;
        event.kind = c.kind;
        EXPECT_EQ(element.accepts_mouse_event(event), c.accepted);
    }
}

TEST_F(KeystoneElement, ExclusiveDeliveryForwardsEventsToTheEditor) {
    kvn_keystone2element& element = make_element(2);
    // The element has one receiver base for each event type. Going through a reference to the base
    // makes it plain which of the two handle_event functions is called.
    kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse = element;
    kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>& keys = element;
    EXPECT_EQ(mouse.handle_event(wxMouseEvent(wxEVT_MOTION)), t_eventreceiver_event_result::event_consumed);
    EXPECT_EQ(keys.handle_event(kvn_wxkeyevent()), t_eventreceiver_event_result::event_consumed);
    EXPECT_EQ(editor->mouse_events, 1);
    EXPECT_EQ(editor->key_events, 1);
}

TEST_F(KeystoneElement, UndoBringsBackThePositionAndTheGrid) {
    kvn_keystone2element& element = make_element(2);
    // A copy of the handles, not of the pivots, so the later comparison asks for the same pivot
    // objects and not merely for equal positions.
    const auto old_pivots = element.pivots;
    // The starting state must be stored before the changes, or the undo would have nothing to
    // return to.
    element.store_undo_state(false);
    element.set_position_d({0.25, 0.125});
    element.inumpivots = 3;
    // Changing inumpivots alone leaves the grid as it is. The rebuild brings it to 3 by 3, the 9
    // pivots checked below.
    element.rebuild_pivot_grid(false);
    element.set_edit_mode(kvn_keystone_edit_mode::pivot);
    // The changed state is stored too: undo steps from the latest stored state to the one before
    // it, and redo needs this one to come back to.
    element.store_undo_state(false);
    ASSERT_EQ(element.pivots.size(), 9u);

    owner->heard.clear();
    // The target is set only now, with the recorded notifications cleared, so the count below
    // holds what the undo sent and nothing from the edits.
    element.set_target(owner->self(), 77);
    element.undo();
    EXPECT_EQ(element.get_element_position(), std::make_pair(0.0, 0.0));
    EXPECT_EQ(element.inumpivots, 2);
    EXPECT_EQ(element.pivots, old_pivots) << "the registry kept the old pivots alive";
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::lock);
    EXPECT_TRUE(element.uv_pivot->drag_locked);
    EXPECT_TRUE(element.is_mesh_dirty());
    EXPECT_EQ(heard(77, 48.0f), 1) << "one change notification after the state is applied";

    element.redo();
    EXPECT_EQ(element.get_element_position(), std::make_pair(0.25, 0.125));
    EXPECT_EQ(element.pivots.size(), 9u);
}

TEST_F(KeystoneElement, ForcedUndoStatesAreRecordedWhileRecordingIsSuspended) {
    kvn_keystone2element& element = make_element(2);
    // History: the origin is stored here, then (0.5, 0.5) by the forced call. The undo at the end
    // goes from the second entry to the first, so it lands on the origin. The unstored move to
    // (0.25, 0.25) is lost.
    element.store_undo_state(false);
    element.set_position_d({0.5, 0.5});
    {
        // Recording stays suspended until the end of this block, so the unforced store adds
        // nothing and the undo finds only the origin entry, with none before it.
        const undo_suspend_scope suspended;
        element.store_undo_state(false);
        element.undo();
        EXPECT_EQ(element.get_element_position(), std::make_pair(0.5, 0.5)) << "nothing recorded: nothing to undo";
        // The argument true records in spite of the suspension. Without this entry, the last undo
        // would again have nothing to step back to.
        element.store_undo_state(true);
    }
    element.set_position_d({0.25, 0.25});
    element.undo();
    EXPECT_EQ(element.get_element_position(), std::make_pair(0.0, 0.0));
}

TEST_F(KeystoneElement, TheRegistryKeepsElementsUntilTheEditorEmptiesIt) {
    // Counts are compared with this starting value, so other elements that may be alive do not
    // disturb the test.
    const int live_before = kvn_keystone2element::live_count();
    kvn_keystone2element& element = make_element(3);
    const kvn_wptr<kvn_keystone2element> reference(&element);
    const kvn_wptr<kvn_keystone2pivot> pivot = element.pivots.front();
    // Leaving the editor's list does not destroy the element. Undo states may still refer to it,
    // so it lives on in the registry.
    editor->elements.clear();  // out of the list, as a deleted element
    EXPECT_TRUE(reference);
    EXPECT_EQ(kvn_keystone2element::live_count(), live_before + 1);
    // Going from 3 to 2 pivots per side leaves a grid of 4, and the old front pivot is used to
    // show what becomes of those left out.
    element.inumpivots = 2;
    element.rebuild_pivot_grid(true);
    EXPECT_TRUE(pivot) << "a pivot left out of the grid stays for the undo states";

    // From here the reference named element is dangling, so the checks use only the handles, which
    // turn false when their target is destroyed.
    editor->empty_registries();
    EXPECT_FALSE(reference);
    EXPECT_FALSE(pivot);
    EXPECT_EQ(kvn_keystone2element::live_count(), live_before);
    EXPECT_TRUE(editor->pivots.pivots().empty());
}

TEST_F(KeystoneElement, OscReplyListsThePivotCountTwice) {
    kvn_keystone2element& element = make_element(2);
    // Two bytes of UTF-8 for one letter: the reply must carry the name as UTF-8 again. The hex
    // escape ends at the h, which is no hex digit; a following letter from a to f would be read
    // into it.
    element.keystone_element_name = wxString::FromUTF8("B\xC3\xBChne");
    keystone_recorded_reply reply;
    element.osc_append_reply(reply);
    using arg = keystone_recorded_reply::argument;
    // Ten arguments, compared by position and type. The 10 is the precision, followed by the two
    // equal counts of pivots per side and the scale of 100. The floats are compared exactly, so
    // they must be passed on without any arithmetic.
    const std::vector<arg> want = {arg(std::string("B\xC3\xBChne")),
                                   arg(std::string("Element")),
                                   arg(std::int32_t{0}),
                                   arg(std::int32_t{0}),
                                   arg(std::int32_t{10}),
                                   arg(std::int32_t{2}),
                                   arg(std::int32_t{2}),
                                   arg(std::int32_t{100}),
                                   arg(0.2f),
                                   arg(0.0f)};
    EXPECT_EQ(reply.arguments, want);
}

TEST_F(KeystoneElement, TypeLabelsAndDefaultsFollowTheType) {
    struct type_case {
        int type;
        const char* label;
        bool shown_in_uv;
    };
    // Type 2 gets its label although the object is a plain element, so the label comes from the
    // number alone. Types without a label here, 1 and 7, become "Unknown", and only type 0 is
    // shown in the UV view.
    for (const type_case& c : {type_case{0, "Element", true}, type_case{1, "Unknown", false},
                               type_case{2, "Softedge", false}, type_case{7, "Unknown", false}}) {
        SCOPED_TRACE(c.type);
        kvn_keystone2element& element =
            editor->make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, c.type);
        EXPECT_EQ(element.get_type_label(), c.label);
        // A new element takes its type label as its name, so an unnamed element of an unknown type
        // is called "Unknown".
        EXPECT_EQ(element.keystone_element_name, c.label);
        EXPECT_EQ(element.bshow_in_uv, c.shown_in_uv);
        EXPECT_EQ(element.get_type_id(), 34);
        EXPECT_EQ(element.helper_texture, "Video");
        EXPECT_FALSE(element.has_helper_image());
        EXPECT_EQ(element.element_fade_mode, kvn_keystone2element::fade_to_transparent);
        EXPECT_TRUE(element.get_child("video_track_number"));
        EXPECT_TRUE(element.get_child("video_layer_number"));
    }
}

}  // namespace
