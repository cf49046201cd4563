// The keystone editor's views drawn under Xvfb: the unit square's
// transform (render size, panel, zoom), the stored split and panel share
// made safe, the split grip dragged both ways within both views' least heights,
// the output frame and its labels, picking of the element under
// the pointer, the box selection of elements, pivots and UV handles, and,
// in bitmask mode, the mask position found under the pointer.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "foundation/config/kvn_settings.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "kvn_keystone2_views_fixture.h"
#include "support/kvn_fake_display_targets.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/pivots/kvn_selectablepivot.h"

namespace {

using kvn_test::keystone_views_unit_pixels;

constexpr float views_test_nan = std::numeric_limits<float>::quiet_NaN();

class KeystoneViews : public kvn_test::keystone_views_test {
protected:
    // An element of the type over output (x1, y1)-(x2, y2), appended.
    kvn_keystone2element& add_element(float x1, float y1, float x2, float y2, std::int32_t type) {
        kvn_keystone2element& element = editor->make_element<kvn_keystone2element>(
            *editor, t_kvn_keystone2element_base::rect4{x1, y1, x2, y2},
            t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, type);
        editor->append_element(kvn_wptr<kvn_keystone2element>(&element));
        return element;
    }
    kvn_keystone2element& element_at(std::size_t index) { return *editor->elements()[index].target(); }
    // Two frames with the pointer at the unit square's (u, v) in the view:
    // the first records the screen rectangles the second's hover asks.
    void point_into(const kvn_draggeablearea_navigatable& view, float u, float v) {
        frame(1, 1);
        const auto [x, y] = unit_to_pixels(view, u, v);
        frame(x, y);
        frame(x, y);
    }
    // The view's drag rectangle around the unit square's (u1, v1)-(u2, v2).
    void drag_over(kvn_draggeablearea_navigatable& view, float u1, float v1, float u2, float v2) {
        const auto [x1, y1] = unit_to_pixels(view, u1, v1);
        const auto [x2, y2] = unit_to_pixels(view, u2, v2);
        view.set_drag_rect(
            kvn_rect(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)));
    }
    static std::set<const kvn_keystone2element*> selected_elements() {
        std::set<const kvn_keystone2element*> out;
        for (const auto& e : kvn_selectablepivot<kvn_keystone2element>::get_all_selected()) out.insert(e.target());
        return out;
    }
};

TEST_F(KeystoneViews, TheUnitSquareSitsRightOfThePanelTwoThirdsHighWithTheOutputsAspect) {
    make_editor();
    struct matrix_case {
        double width;
        double height;
        float x1, y1, x2, y2;  // where (0, 0) and (1, 1) land
    };
    // A view box (0, 0)-(30, 18) with a panel 6 units wide: centre (18, 9),
    // the square 12 units across at zoom 1 for a wide output.
    const std::vector<matrix_case> cases = {
        {1920.0, 1080.0, 12.0f, 5.625f, 24.0f, 12.375f},
        {1080.0, 1920.0, 14.625f, 3.0f, 21.375f, 15.0f},
        {1280.0, 1280.0, 12.0f, 3.0f, 24.0f, 15.0f},
        // No size is no aspect: a square, never NaN.
        {0.0, 0.0, 12.0f, 3.0f, 24.0f, 15.0f},
        {std::nan(""), 1080.0, 12.0f, 3.0f, 24.0f, 15.0f},
    };
    for (const matrix_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        kvn_keystone2_views::view_geometry geometry;
        geometry.output_width = c.width;
        geometry.output_height = c.height;
        geometry.view_box = kvn_rect(0.0f, 0.0f, 30.0f, 18.0f);
        geometry.panel_width = 6.0;
        const kvn_mat4 m = kvn_keystone2_views::view_matrix(geometry, editor->views().mapping_view());
        EXPECT_NEAR(m[12], c.x1, 1e-4f);
        EXPECT_NEAR(m[13], c.y1, 1e-4f);
        EXPECT_NEAR(m[0] + m[12], c.x2, 1e-4f);
        EXPECT_NEAR(m[5] + m[13], c.y2, 1e-4f);
    }
    // The view's zoom scales the square about the view's centre.
    kvn_keystone2_views::view_geometry geometry;
    geometry.output_width = 1000.0;
    geometry.output_height = 1000.0;
    geometry.view_box = kvn_rect(0.0f, 0.0f, 30.0f, 18.0f);
    editor->views().mapping_view().zoom_by(1.0f);
    const float zoom = static_cast<float>(editor->views().mapping_view().get_navigator().get_zoom());
    ASSERT_NE(zoom, 1.0f);
    const kvn_mat4 zoomed = kvn_keystone2_views::view_matrix(geometry, editor->views().mapping_view());
    EXPECT_NEAR(zoomed[0], 12.0f * zoom, 1e-3f);
    EXPECT_NEAR(zoomed[0] * 0.5f + zoomed[12], 15.0f, 1e-3f) << "the square's centre stays at the view's centre";
}

TEST_F(KeystoneViews, OutputLayoutModeShowsTheMainFramesAspectAndWithoutOneTheRenderSize) {
    kvn_test::fake_display_targets targets;
    services.targets = &targets;
    make_editor();
    kvn_keystone2_views& views = editor->views();
    struct layout_case {
        bool layout_mode;
        wxRect frame;
        bool shutting_down;
        double width, height;
    };
    const std::vector<layout_case> cases = {
        {false, wxRect(0, 0, 1000, 1000), false, 1920.0, 1080.0},
        {true, wxRect(10, 20, 1000, 1000), false, 1000.0, 1000.0},
        {true, wxRect(0, 0, 0, 0), false, 1920.0, 1080.0},  // no main frame
        {true, wxRect(0, 0, 1000, 1000), true, 1920.0, 1080.0},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.layout_mode ? "layout mode" : "mapping");
        editor->output_layout_mode = c.layout_mode;
        targets.frame = c.frame;
        services.shutting_down = c.shutting_down;
        EXPECT_EQ(views.output_size(), std::make_pair(c.width, c.height));
    }
    services.shutting_down = false;
    services.targets = nullptr;
}

TEST_F(KeystoneViews, AStoredPanelShareOutsideZeroToOneOrNaNReadsAsTheDefault) {
    struct share_case {
        double stored;
        float used;
    };
    const std::vector<share_case> cases = {
        {views_test_nan, 0.35f}, {-0.25, 0.35f}, {1.5, 0.35f}, {0.6, 0.6f}, {0.0, 0.0f}, {1.0, 1.0f},
    };
    for (const share_case& c : cases) {
        SCOPED_TRACE(c.stored);
        (*config)->set(kvn_settings::keystone_horizontal_splitter_position, c.stored);
        make_editor();
        EXPECT_FLOAT_EQ(kvn_draggeablearea_navigatable::dialog_width_fraction(), c.used);
        editor.reset();
        EXPECT_FLOAT_EQ(static_cast<float>((*config)->get(kvn_settings::keystone_horizontal_splitter_position)), c.used)
            << "written back as used";
    }
    EXPECT_FLOAT_EQ(kvn_keystone2_views::sanitized_splitter_position(std::numeric_limits<float>::infinity()), 0.35f);
}

TEST_F(KeystoneViews, TheSplitKeepsBothViewsAndFollowsADraggedEdge) {
    make_editor();
    kvn_keystone2_views& views = editor->views();
    struct split_case {
        float height;
        float uv_y1;  // the editor is (0, 0)-(30, 31): the UV view's top is 29.5
    };
    const std::vector<split_case> cases = {
        {1.5f, 28.0f}, {0.1f, 29.25f}, {40.0f, 0.5f}, {views_test_nan, 28.0f}, {-3.0f, 29.25f},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.height);
        views.place_views(c.height);
        EXPECT_FLOAT_EQ(views.uv_view().get_bbox().y2, 29.5f);
        EXPECT_FLOAT_EQ(views.uv_view().get_bbox().y1, c.uv_y1);
        EXPECT_FLOAT_EQ(views.mapping_view().get_bbox().y2, c.uv_y1);
        EXPECT_FLOAT_EQ(views.mapping_view().get_bbox().y1, 0.0f);
    }
    // A dragged edge tells the editor (kind 12); the split is clamped.
    views.place_views(5.0f);
    kvn_rect moved = views.uv_view().get_bbox();
    moved.y1 = -4.0f;
    views.uv_view().set_bbox(moved);
    editor->receive_notification(t_widget_notification{static_cast<float>(kvn_keystone2::index_uv_view), 0.0f, 0.0f,
                                                       t_widget_notification::kind_resized});
    EXPECT_FLOAT_EQ(views.uv_view().get_bbox().y1, 0.5f);
    EXPECT_FLOAT_EQ(views.mapping_view().get_bbox().y2, 0.5f);
    // The UV view's height is stored when the editor goes.
    views.place_views(6.0f);
    editor.reset();
    EXPECT_FLOAT_EQ(static_cast<float>((*config)->get(kvn_settings::keystone_uv_view_height)), 6.0f);
}

TEST_F(KeystoneViews, TheSplitGripFollowsADragDownAndBackAndLeavesBothViewsTheirLeastHeight) {
    make_editor(8.0f);
    const kvn_draggeablearea_navigatable& uv = editor->views().uv_view();
    const kvn_draggeablearea_navigatable& mapping = editor->views().mapping_view();
    frame(1, 1);
    const int x = static_cast<int>(uv.get_screen_rect().x2) - 40;  // right of the side panel
    const int edge = static_cast<int>(uv.get_screen_rect().y1);
    // The pointer on the grip (just above the lower edge), pressed, moved to
    // each height in turn with a frame drawn at each, and released.
    const auto drag = [&](int from, const std::vector<int>& to) {
        frame(x, from + 3);
        dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        ASSERT_TRUE(uv.is_edge_dragging()) << "the grip at " << from << " is not grabbed";
        dispatch_mouse_event(0, kvn_mouse_kind::press);
        for (const int y : to) {
            kvn_test::point_at(x, y + 3);
            dispatch_mouse_event(-1, kvn_mouse_kind::drag);
            frame(x, y + 3, true);
        }
        dispatch_mouse_event(0, kvn_mouse_kind::release);
        frame(x, to.back() + 3);
    };
    // 190 pixels down in steps, as a hand moves: the edge follows the pointer.
    drag(edge, {edge - 19, edge - 95, edge - 190});
    EXPECT_NEAR(uv.get_screen_rect().y1, static_cast<float>(edge - 190), 1.0f);
    EXPECT_NEAR(mapping.get_screen_rect().y2, static_cast<float>(edge - 190), 1.0f);
    EXPECT_TRUE(mapping.is_tall_enough());
    // Down to the editor's bottom: the mapping view keeps room for its side
    // panel (150 pixels).
    const int low = static_cast<int>(uv.get_screen_rect().y1);
    drag(low, {low - 100, 2});
    EXPECT_NEAR(mapping.get_screen_rect().height(), 150.0f, 1.0f);
    EXPECT_TRUE(mapping.is_tall_enough());
    const ImGuiWindow* panel = ImGui::FindWindowByName("Mapping View");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->WasActive) << "the side panel is drawn";
    // And back up again: the edge follows.
    const int lowest = static_cast<int>(uv.get_screen_rect().y1);
    drag(lowest, {lowest + 50, edge});
    EXPECT_NEAR(uv.get_screen_rect().y1, static_cast<float>(edge), 1.0f);
    // Past the top: the edge stops at the UV view's least height.
    drag(edge, {edge + 100, 615});
    EXPECT_NEAR(uv.get_screen_rect().height(), kvn_keystone2_views::least_uv_view_height * keystone_views_unit_pixels,
                1.0f);
}

TEST_F(KeystoneViews, TheOutputFrameIsDrawnWithItsSizeLabelExceptInOutputLayoutMode) {
    EXPECT_EQ(kvn_keystone2_views::render_size_label(1280, 720), wxString("1280,720"));
    make_editor();
    editor->editor_types.clear();  // the frame alone
    const auto [x, y] = unit_to_pixels(editor->views().mapping_view(), 0.5f, 0.5f);
    frame(1, 1);
    frame(1, 1);
    kvn_test::rgba centre = at(pixels(), x, y);
    EXPECT_NEAR(centre[0], 115, 2) << "mid grey";
    EXPECT_NEAR(centre[2], 115, 2);
    // Output-layout mode: the side panel's "Monitors and Output" header is
    // open (the panel sets the mode from it every frame).
    ImGuiWindow* dialog = ImGui::FindWindowByName("Mapping View");
    ASSERT_NE(dialog, nullptr);
    dialog->StateStorage.SetInt(ImHashStr("Monitors and Output##1654", 0, dialog->ID), 1);
    frame(1, 1);
    ASSERT_TRUE(editor->output_layout_mode);
    centre = at(pixels(), x, y);
    EXPECT_EQ(centre[0], 0) << "no frame in output-layout mode";
}

TEST_F(KeystoneViews, PickingFindsTheElementUnderThePointerInTheMappingViewOnly) {
    make_editor();
    editor->create_grid(2, 1, false, false);
    ASSERT_EQ(editor->elements().size(), 2u);
    kvn_draggeablearea_navigatable& mapping = editor->views().mapping_view();
    struct pick_case {
        const char* where;
        bool in_mapping;
        float u, v;
        int element;  // -1 none
    };
    const std::vector<pick_case> cases = {
        {"left element", true, 0.2f, 0.5f, 0},
        {"right element", true, 0.8f, 0.5f, 1},
        {"mapping view, beside the square", true, 1.3f, 0.5f, -1},
        {"UV view", false, 0.2f, 0.5f, -1},
    };
    for (const pick_case& c : cases) {
        SCOPED_TRACE(c.where);
        point_into(c.in_mapping ? mapping : editor->views().uv_view(), c.u, c.v);
        const kvn_keystone2element* hovered = editor->get_hovered_element().target();
        if (c.element < 0) {
            EXPECT_EQ(hovered, nullptr);
        } else {
            EXPECT_EQ(hovered, &element_at(static_cast<std::size_t>(c.element)));
        }
        for (std::size_t i = 0; i < editor->elements().size(); ++i)
            EXPECT_EQ(editor->is_hovered_element(element_at(i)), static_cast<int>(i) == c.element);
    }
    // While the view under the pointer pans, the hovered element keeps its
    // mark but takes no mouse.
    point_into(mapping, 0.2f, 0.5f);
    EXPECT_TRUE(editor->is_current_element(element_at(0)));
    mapping.set_pan_mode(true);
    EXPECT_FALSE(editor->no_view_is_panning());
    EXPECT_FALSE(editor->is_current_element(element_at(0)));
    EXPECT_TRUE(editor->is_hovered_element(element_at(0)));
    mapping.set_pan_mode(false);
    EXPECT_TRUE(editor->is_current_element(element_at(0)));
}

TEST_F(KeystoneViews, ABoxOverTwoWarpsAndADmxGrabberSelectsTheGrabberAlone) {
    make_editor();
    editor->create_grid(2, 1, false, false);
    kvn_keystone2element& grabber = add_element(0.3f, 0.3f, 0.6f, 0.6f, kvn_keystone2element::type_dmx_grabber);
    for (std::size_t i = 0; i < 3; ++i) element_at(i).set_edit_mode(kvn_keystone_edit_mode::element);
    kvn_draggeablearea_navigatable& mapping = editor->views().mapping_view();
    point_into(mapping, 0.5f, 0.5f);
    drag_over(mapping, -0.2f, -0.2f, 1.2f, 1.2f);
    editor->receive_notification(t_widget_notification{static_cast<float>(kvn_keystone2::index_mapping_view), 0.0f,
                                                       0.0f, static_cast<float>(kvn_keystone2::view_released)});
    ASSERT_EQ(editor->selection_list.size(), 1u);
    EXPECT_EQ(editor->selection_list[0].target(), &grabber);
    EXPECT_EQ(selected_elements(), std::set<const kvn_keystone2element*>{&grabber});

    // Without the grabber (locked: not in Element Mode) both warps.
    grabber.set_edit_mode(kvn_keystone_edit_mode::lock);
    editor->box_select();
    EXPECT_EQ(selected_elements(), (std::set<const kvn_keystone2element*>{&element_at(0), &element_at(1)}));

    // A box around the left warp alone.
    drag_over(mapping, -0.1f, -0.1f, 0.58f, 1.1f);
    editor->box_select();
    EXPECT_EQ(selected_elements(), std::set<const kvn_keystone2element*>{&element_at(0)});
}

TEST_F(KeystoneViews, ABoxSelectsThePivotsOfElementsInPivotModeAndCtrlAddsThem) {
    make_editor();
    editor->create_grid(2, 1, false, false);
    kvn_keystone2element& left = element_at(0);
    kvn_keystone2element& right = element_at(1);
    left.set_edit_mode(kvn_keystone_edit_mode::pivot);
    right.set_edit_mode(kvn_keystone_edit_mode::pivot);
    kvn_draggeablearea_navigatable& mapping = editor->views().mapping_view();
    point_into(mapping, 0.5f, 0.5f);

    // The right element's pivots (the left one locked).
    left.set_edit_mode(kvn_keystone_edit_mode::lock);
    drag_over(mapping, 0.4f, -0.1f, 1.1f, 1.1f);
    editor->box_select();
    std::vector<kvn_wptr<kvn_keystone2pivot>> right_pivots;
    right.get_pivots(right_pivots);
    EXPECT_EQ(kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected().size(), right_pivots.size());
    EXPECT_TRUE(selected_elements().empty());

    // With Ctrl the left element's pivots join them.
    left.set_edit_mode(kvn_keystone_edit_mode::pivot);
    frame(1, 1);
    point_into(mapping, 0.5f, 0.5f);
    host.ctrl = true;
    drag_over(mapping, -0.1f, -0.1f, 0.6f, 1.1f);
    editor->box_select();
    host.ctrl = false;
    std::vector<kvn_wptr<kvn_keystone2pivot>> all;
    left.get_pivots(all);
    right.get_pivots(all);
    EXPECT_EQ(kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected().size(), all.size());

    // Without Ctrl a new box replaces them; an element not in Pivot Mode
    // gives none.
    left.set_edit_mode(kvn_keystone_edit_mode::lock);
    frame(1, 1);
    point_into(mapping, 0.5f, 0.5f);
    drag_over(mapping, -0.1f, -0.1f, 0.4f, 1.1f);
    editor->box_select();
    EXPECT_TRUE(kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected().empty());
}

TEST_F(KeystoneViews, ABoxInTheUvViewSelectsTheUvHandlesOfElementsInPivotMode) {
    make_editor();
    editor->create_grid(2, 1, false, false);
    element_at(0).set_edit_mode(kvn_keystone_edit_mode::pivot);
    kvn_draggeablearea_navigatable& uv = editor->views().uv_view();
    point_into(uv, 0.5f, 0.5f);
    drag_over(uv, -0.2f, -0.2f, 1.2f, 1.2f);
    editor->receive_notification(t_widget_notification{static_cast<float>(kvn_keystone2::index_uv_view), 0.0f, 0.0f,
                                                       static_cast<float>(kvn_keystone2::view_drag_rect_ended)});
    std::vector<kvn_wptr<kvn_keystone2pivot>> pivots;
    element_at(0).get_pivots(pivots);
    const auto handles = kvn_selectablepivot<kvn_keystone2pivot_uv>::get_all_selected();
    EXPECT_EQ(handles.size(), pivots.size());
    // The "Pivots" section edits the pivots the handles belong to.
    EXPECT_EQ(editor->views().pivots_to_edit().size(), pivots.size());
    EXPECT_TRUE(kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected().empty());
}

TEST_F(KeystoneViews, InBitmaskModeThePointerFindsTheMaskPositionOfTheUnitSquarePointUnderIt) {
    // The coordinate program is read from the program's folder.
    const kvn_test::scoped_cwd programs(KVN_TEST_PROGRAM_FOLDER);
    services.size = {640, 360};
    make_editor();
    editor->bitmask().fit_to_render_size();
    // Bitmask mode: the side panel's "Bitmap" header open (the panel sets
    // the mode from it every frame).
    frame(1, 1);
    ImGuiWindow* dialog = ImGui::FindWindowByName("Mapping View");
    ASSERT_NE(dialog, nullptr);
    dialog->StateStorage.SetInt(ImHashStr("Bitmap##1674", 0, dialog->ID), 1);
    frame(1, 1);
    ASSERT_TRUE(editor->bitmask_mode);
    kvn_draggeablearea_navigatable& mapping = editor->views().mapping_view();
    // One screen pixel of the square, in unit-square terms, each way.
    const kvn_mat4 m = editor->views().compute_view_matrix(mapping);
    const double pixel_u = 1.0 / (m[0] * keystone_views_unit_pixels);
    const double pixel_v = 1.0 / (m[5] * keystone_views_unit_pixels);
    ASSERT_LT(pixel_u, 0.01) << "the square is drawn large enough to tell positions apart";
    struct probe {
        float u, v;
    };
    // A square's corners off the middle (a y flip, a shear or an offset
    // moves them apart), the middle and a point near a corner of the mask.
    const std::vector<probe> probes = {{0.1f, 0.3f}, {0.35f, 0.3f}, {0.35f, 0.7f}, {0.1f, 0.7f},
                                       {0.5f, 0.5f}, {0.9f, 0.1f},  {0.02f, 0.97f}};
    for (const probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.u << ", " << p.v);
        point_into(mapping, p.u, p.v);
        const auto [u, v] = editor->bitmask_painter().cursor_mask_position();
        // The pointer lands on the pixel the point lies in: within one
        // pixel and a half of it.
        EXPECT_NEAR(u, p.u, 1.5 * pixel_u);
        EXPECT_NEAR(v, p.v, 1.5 * pixel_v);
    }
    point_into(mapping, 1.3f, 0.5f);
    EXPECT_EQ(editor->bitmask_painter().cursor_mask_position(), (std::pair<double, double>{-1.0, -1.0}))
        << "beside the square the pointer is over no part of the mask";
}

}  // namespace
