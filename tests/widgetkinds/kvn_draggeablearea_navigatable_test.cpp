// The navigable area's gestures and settings: a settings section named after
// the sanitised area name, read at construction and written at destruction;
// Tab on key down only while the pointer is over the area; Alt pans with the
// hand cursor, the content following the pointer, and the standard cursor
// comes back; a double click shows the whole area; the wheel zooms; the
// view transform and the dialog's share of the width.
#include <gtest/gtest.h>

#include <wx/cursor.h>
#include <wx/event.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "kvn_navigatable_fixture.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"

namespace {

using kvn_test::drag;
using kvn_test::expect_rect_near;
using kvn_test::mouse;
using kvn_test::open_navigatable;
using navigatable_result = t_eventreceiver_event_result;

kvn_wxkeyevent navigatable_key(int code, std::int32_t key_kind) {
    const wxEventType type = key_kind == kvn_wxkeyevent::key_down ? wxEVT_KEY_DOWN
                             : key_kind == kvn_wxkeyevent::key_up ? wxEVT_KEY_UP
                                                                  : wxEVT_CHAR;
    wxKeyEvent key(type);
    key.m_keyCode = code;
    return kvn_wxkeyevent(key, key_kind);
}

wxMouseEvent navigatable_wheel(int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    return event;
}

bool navigatable_cursor_is(const wxCursor& cursor) {
    return registered_main_frame("navigable area test").GetCursor().IsSameAs(cursor);
}

const kvn_rect navigatable_unit_square(0.0f, 0.0f, 1.0f, 1.0f);

class NavigableArea : public kvn_test::navigatable_test {
protected:
    bool read_setting(const std::string& section, const char* key, bool fallback) {
        return (*config)->get_bool(section, key, fallback);
    }
    // The pointer over the area and a hover event: the area takes the
    // exclusive deliveries.
    void hover(open_navigatable& area) {
        kvn_test::point_at(200, 100);
        area.handle_mouseevent(mouse(kvn_mouse_kind::hover, 200, 100));
    }
    // The pointer away from the area and a leave event.
    void leave(open_navigatable& area) {
        kvn_test::point_at(10, 10);
        area.handle_mouseevent(mouse(kvn_mouse_kind::leave, 0, 0));
    }
};

TEST_F(NavigableArea, SettingsLiveInTheSanitisedSectionReadAtConstructionWrittenAtDestruction) {
    const std::string section = "/windows/misc/draggeablearea_navigatable/mapping_view__1";
    (*config)->set_bool(section, "show_navigator", false);
    (*config)->set_bool(section, "hide_dialog", true);
    (*config)->set_bool(section, "enable_navigator_undo", true);

    open_navigatable& first = make_area(wxS("Mapping View #1"));
    open_navigatable& twin = make_area(wxS("Mapping-View.(1"));
    for (const open_navigatable* area : {&first, &twin}) {
        SCOPED_TRACE(area->get_area_name().utf8_string());
        EXPECT_FALSE(area->is_navigator_shown());
        EXPECT_TRUE(area->is_dialog_hidden());
        EXPECT_TRUE(area->get_navigator().undo_enabled);
        EXPECT_EQ(area->get_type_id(), 58);
    }

    hover(first);
    dispatch_key_to_receivers(navigatable_key(WXK_TAB, kvn_wxkeyevent::key_down));
    ASSERT_TRUE(first.is_navigator_shown());
    (*config)->set_bool(section, "hide_dialog", false);
    areas.erase(areas.begin());  // the first area goes
    EXPECT_TRUE(read_setting(section, "show_navigator", false));
    EXPECT_TRUE(read_setting(section, "hide_dialog", false));

    // Another name: the defaults, and its own section.
    open_navigatable& other = make_area(wxS("UV View"));
    EXPECT_TRUE(other.is_navigator_shown());
    EXPECT_FALSE(other.is_dialog_hidden());
    EXPECT_FALSE(other.get_navigator().undo_enabled);
}

TEST_F(NavigableArea, TabTogglesTheNavigatorOnKeyDownOnlyWhileThePointerIsOver) {
    struct key_case {
        const char* what;
        int code;
        std::int32_t kind;
        navigatable_result wanted;
        bool shown_after;
    };
    const std::vector<key_case> cases = {
        {"Tab down hides", WXK_TAB, kvn_wxkeyevent::key_down, navigatable_result::event_consumed, false},
        {"Tab up changes nothing", WXK_TAB, kvn_wxkeyevent::key_up, navigatable_result::event_consumed, false},
        {"Tab as a character passes", WXK_TAB, kvn_wxkeyevent::character, navigatable_result::event_not_consumed,
         false},
        {"another key passes", 'A', kvn_wxkeyevent::key_down, navigatable_result::event_not_consumed, false},
        {"Tab down shows again", WXK_TAB, kvn_wxkeyevent::key_down, navigatable_result::event_consumed, true},
    };
    open_navigatable& area = make_area();
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(area.handle_event(navigatable_key(c.code, c.kind)), c.wanted);
        EXPECT_EQ(area.is_navigator_shown(), c.shown_after);
    }

    // Delivered by the canvas: only while the pointer is over the area.
    dispatch_key_to_receivers(navigatable_key(WXK_TAB, kvn_wxkeyevent::key_down));
    EXPECT_TRUE(area.is_navigator_shown()) << "not hovered yet";
    hover(area);
    dispatch_key_to_receivers(navigatable_key(WXK_TAB, kvn_wxkeyevent::key_down));
    EXPECT_FALSE(area.is_navigator_shown());
    leave(area);
    dispatch_key_to_receivers(navigatable_key(WXK_TAB, kvn_wxkeyevent::key_down));
    EXPECT_FALSE(area.is_navigator_shown()) << "left";

    // The owner's key callback looks first and may keep the key.
    std::vector<int> seen;
    area.key_callback = [&](kvn_wxkeyevent key) {
        seen.push_back(key.GetKeyCode());
        return false;
    };
    EXPECT_EQ(area.handle_event(navigatable_key(WXK_TAB, kvn_wxkeyevent::key_down)),
              navigatable_result::event_consumed);
    EXPECT_FALSE(area.is_navigator_shown());
    EXPECT_EQ(seen, std::vector<int>{WXK_TAB});
}

TEST_F(NavigableArea, AltPansWithTheHandCursorAndTheContentFollowsThePointer) {
    open_navigatable& area = make_area();
    area.zoom_by(0.25f);  // view 0.25..0.75 both ways: zoom 2
    ASSERT_FLOAT_EQ(area.get_navigator().get_zoom(), 2.0f);
    kvn_mat4 before = mat4_identity();
    area.apply_view(before);

    alt.down = true;
    hover(area);
    ASSERT_TRUE(area.is_panning());
    EXPECT_TRUE(navigatable_cursor_is(area.pan_cursor()));
    EXPECT_FALSE(area.pan_cursor().IsSameAs(*wxSTANDARD_CURSOR));
    owner->heard.clear();

    // 20 pixels right and 10 down over an area of 200 x 100 pixels at zoom 2.
    drag(area, {{150, 100}, {170, 90}});
    expect_rect_near(area.get_navigator().get_view(), kvn_rect(0.2f, 0.3f, 0.7f, 0.8f), 1e-6f);
    kvn_mat4 after = mat4_identity();
    area.apply_view(after);
    // On the screen the content moved with the pointer: 20 and -10 pixels,
    // the box being 2 x 1 units over 200 x 100 pixels.
    EXPECT_NEAR((after[12] - before[12]) * 100.0f, 20.0f, 1e-3f);
    EXPECT_NEAR((after[13] - before[13]) * 100.0f, -10.0f, 1e-3f);
    EXPECT_TRUE(owner->heard.empty()) << "no notification while panning";
    EXPECT_FALSE(area.is_active()) << "no rubber band while panning";

    // Alt up: the standard cursor, and drags draw a rubber band again.
    EXPECT_EQ(area.handle_event(navigatable_key(WXK_ALT, kvn_wxkeyevent::key_up)), navigatable_result::event_consumed);
    EXPECT_FALSE(area.is_panning());
    EXPECT_TRUE(navigatable_cursor_is(*wxSTANDARD_CURSOR));
    drag(area, {{150, 100}, {170, 90}});
    expect_rect_near(area.get_navigator().get_view(), kvn_rect(0.2f, 0.3f, 0.7f, 0.8f), 1e-6f);
    expect_rect_near(area.get_drag_rect_px(), kvn_rect(150.0f, 90.0f, 170.0f, 100.0f), 0.0f);

    // Alt down while over the area pans; a leave with the pointer still over
    // it (onto the navigator) keeps panning, leaving the area ends it.
    EXPECT_EQ(area.handle_event(navigatable_key(WXK_ALT, kvn_wxkeyevent::key_down)),
              navigatable_result::event_consumed);
    EXPECT_TRUE(area.is_panning());
    kvn_test::point_at(200, 100);
    area.handle_mouseevent(mouse(kvn_mouse_kind::leave, 0, 0));
    EXPECT_TRUE(area.is_panning());
    EXPECT_TRUE(navigatable_cursor_is(area.pan_cursor()));
    leave(area);
    EXPECT_FALSE(area.is_panning());
    EXPECT_TRUE(navigatable_cursor_is(*wxSTANDARD_CURSOR));

    // Entering without Alt does not pan.
    alt.down = false;
    hover(area);
    EXPECT_FALSE(area.is_panning());
}

TEST_F(NavigableArea, APanDragKeepsTheAreaHoveredWhereverThePointerGoes) {
    open_navigatable& area = make_area();
    open_navigatable& other = make_area(wxS("Other View"));
    // The left button held and moved 30 pixels: ImGui counts it as dragged.
    imgui_frame(10.0f, 10.0f, true, [] {});
    imgui_frame(40.0f, 10.0f, true, [] {});
    ASSERT_TRUE(ImGui::IsMouseDragging(ImGuiMouseButton_Left));
    EXPECT_TRUE(area.is_other_widget(other.self())) << "not panning";
    area.set_pan_mode(true);
    EXPECT_FALSE(area.is_other_widget(other.self())) << "pan drag";
    imgui_frame(40.0f, 10.0f, false, [] {});
    EXPECT_TRUE(area.is_other_widget(other.self())) << "button up";
    EXPECT_FALSE(area.is_other_widget(area.self()));
}

TEST_F(NavigableArea, DoubleClickShowsTheWholeAreaAndTheWheelZooms) {
    open_navigatable& area = make_area();
    hover(area);
    dispatch_mouse_to_receivers(navigatable_wheel(120));
    expect_rect_near(area.get_navigator().get_view(), kvn_rect(0.1f, 0.1f, 0.9f, 0.9f), 1e-6f);
    EXPECT_EQ(area.handle_event(navigatable_wheel(-120)), navigatable_result::event_consumed);
    expect_rect_near(area.get_navigator().get_view(), kvn_rect(0.02f, 0.02f, 0.98f, 0.98f), 1e-6f);

    area.handle_mouseevent(mouse(kvn_mouse_kind::double_click, 200, 100));
    expect_rect_near(area.get_navigator().get_view(), navigatable_unit_square, 0.0f);
    EXPECT_FLOAT_EQ(area.get_navigator().get_zoom(), 1.0f);
}

TEST_F(NavigableArea, ApplyViewIsItsClosedFormAndLeavesTheMatrixOfAnAreaWithoutSize) {
    struct view_case {
        const char* what;
        kvn_rect box;
        kvn_rect view;
    };
    const std::vector<view_case> cases = {
        {"whole area", kvn_rect(0.0f, 0.0f, 2.0f, 1.0f), navigatable_unit_square},
        {"zoomed in", kvn_rect(0.0f, 0.0f, 2.0f, 1.0f), kvn_rect(0.25f, 0.25f, 0.75f, 0.75f)},
        {"off centre", kvn_rect(-3.0f, 1.0f, 5.0f, 7.0f), kvn_rect(0.5f, -0.2f, 0.9f, 0.1f)},
        {"zoomed out", kvn_rect(1.0f, 1.0f, 4.0f, 3.0f), kvn_rect(-1.0f, -2.0f, 3.0f, 1.0f)},
    };
    // A matrix with every element in use: rotated, scaled and moved.
    kvn_mat4 start = mat4_rotate(mat4_identity(), 0.7f, 0.3f, -0.5f, 0.8f);
    start[0] *= 1.5f;
    start[12] = 4.0f;
    start[13] = -2.0f;
    start[14] = 0.25f;

    open_navigatable& area = make_area();
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.what);
        area.set_bbox(c.box);
        area.get_navigator().set_view(c.view);
        area.get_navigator().update();
        kvn_mat4 m = start;
        area.apply_view(m);
        const double z = area.get_navigator().get_zoom();
        const double ox = area.get_navigator().get_offset_x();
        const double oy = area.get_navigator().get_offset_y();
        for (int row = 0; row < 4; ++row) {
            const double c0 = start[row];
            const double c1 = start[4 + row];
            EXPECT_NEAR(m[row], c0 * z, 1e-5) << "column 0, row " << row;
            EXPECT_NEAR(m[4 + row], c1 * z, 1e-5) << "column 1, row " << row;
            EXPECT_EQ(m[8 + row], start[8 + row]) << "column 2, row " << row;
            EXPECT_NEAR(m[12 + row], start[12 + row] + c0 * c.box.width() * ox + c1 * c.box.height() * oy, 1e-5)
                << "column 3, row " << row;
        }
    }

    area.get_navigator().set_view(kvn_rect(0.25f, 0.25f, 0.75f, 0.75f));
    area.get_navigator().update();
    for (const kvn_rect& flat : {kvn_rect(1.0f, 1.0f, 1.0f, 3.0f), kvn_rect(1.0f, 1.0f, 4.0f, 1.0f)}) {
        area.set_bbox(flat);
        kvn_mat4 m = start;
        area.apply_view(m);
        EXPECT_EQ(m, start) << "a box of " << flat.width() << " x " << flat.height();
    }
}

TEST_F(NavigableArea, TheDialogShareIsKeptWithinZeroAndOneAndHiddenDialogsTakeNoWidth) {
    struct share_case {
        float set;
        float wanted;
    };
    const std::vector<share_case> cases = {
        {0.4f, 0.4f},
        {-0.5f, 0.0f},
        {1.5f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), kvn_draggeablearea_navigatable::default_dialog_width_fraction},
    };
    open_navigatable& area = make_area();  // 200 pixels wide
    for (const share_case& c : cases) {
        SCOPED_TRACE(c.set);
        kvn_draggeablearea_navigatable::set_dialog_width_fraction(c.set);
        EXPECT_FLOAT_EQ(kvn_draggeablearea_navigatable::dialog_width_fraction(), c.wanted);
        EXPECT_FLOAT_EQ(area.dialog_width(), 200.0f * c.wanted);
    }
    EXPECT_FLOAT_EQ(kvn_draggeablearea_navigatable::margin(), 10.0f * get_dpi_scale());
}

}  // namespace
