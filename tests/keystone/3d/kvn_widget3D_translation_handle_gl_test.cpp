// The 3D translation handle under Xvfb: its parts read from the installed
// skin, mouse events routed to the drag of the picked part (press, motion,
// right release), the parts drawn at a constant size on screen, the
// "ObjectHandle3D" element beside its own selection, and the transform
// panel's rotation angles.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <wx/event.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_quat.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_3D_selectable_group_member_obj.h"
#include "keystone/3d/kvn_widget3D_translation_handle.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_dispatch_test_support.h"

namespace {

// The window is square, so the zoom test can use a projection with an aspect ratio of 1, and
// lit_width scans this many pixels each way.
constexpr int handle_window = 96;

using t_part = kvn_widget3D_translation_handle::t_part;
using t_vec4 = kvn_widget3D_translation_handle::t_vec4;

// The turn takes x onto y, so a handle rotated by it moves along world y when its x arrow is
// dragged.
kvn_mat4 handle_quarter_turn_about_z() { return mat4_rotate(mat4_identity(), 1.5707964f, 0, 0, 1); }

// The fourth component is compared too: positions carry 0 there, while a scale drag changes it
// along with the other three.
void expect_vec4_near(const t_vec4& a, const t_vec4& b) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << "component " << i;
}

void expect_mat4_near(const kvn_mat4& a, const kvn_mat4& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << "element " << i;
}

// The event carries only its type and the left button's state. The mouse position reaches the
// handle through kvn_test::point_at, which has to be called before the event is sent.
wxMouseEvent handle_mouse(wxEventType type, bool left_held) {
    wxMouseEvent event(type);
    event.SetLeftDown(left_held);
    return event;
}

class TranslationHandleGl : public ::testing::Test {
protected:
    // The window is a fixture member, so each test has a new one, and the shadowed GL state goes
    // back to its initial value to match. The working folder must be set before a test builds a
    // handle, because the parts are read from the skin there. A failed window check ends the setup
    // and the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // The pick channels outlive a test: start each with nothing picked.
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
    }
    void TearDown() override {
        // The window is still alive here, since members are destroyed only after TearDown, so the
        // error flag read belongs to this test's context.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        program_folder.reset();
    }

    // The part picked, the left button pressed at (200, 300) and the mouse
    // moved by (dx, dy) with it held: whether press and motion were
    // consumed.
    std::pair<bool, bool> drag(kvn_widget3D_translation_handle& handle, std::uint32_t picked, int dx, int dy) {
        // The pick has to be in place before the press, because the press is what fixes the part
        // and the starting point that the later motion is measured from.
        set_picked_id(pick_channel_object, static_cast<int>(picked));
        kvn_test::point_at(200, 300);
        const bool press =
            handle.handle_event(handle_mouse(wxEVT_LEFT_DOWN, true)) == t_eventreceiver_event_result::event_consumed;
        // A positive dy counts as upwards: the "y arrow up" case passes 100 and expects y to grow.
        kvn_test::point_at(200 + dx, 300 + dy);
        const bool motion =
            handle.handle_event(handle_mouse(wxEVT_MOTION, true)) == t_eventreceiver_event_result::event_consumed;
        return {press, motion};
    }

    // Lit pixels' horizontal extent, -1 when none.
    int lit_width() const {
        // Both bounds start outside the window on the wrong side, so the first lit pixel sets both
        // and right stays -1 if there is none.
        int left = handle_window, right = -1;
        for (int y = 0; y < handle_window; ++y) {
            for (int x = 0; x < handle_window; ++x) {
                const kvn_test::rgba p = window.read_pixel(x, y);
                // The brightest channel decides, so a pure red, green or blue pixel counts as lit
                // just as a white one does.
                if (std::max({p[0], p[1], p[2]}) > 64) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // Both end columns belong to the extent: pixels lit from 30 to 59 give 30, not 29.
        return right < 0 ? -1 : right - left + 1;
    }

    // The handles are locals of the test bodies, so they are destroyed while this window still
    // exists.
    kvn_test::gl_window window{handle_window, handle_window};
    std::optional<kvn_test::scoped_cwd> program_folder;
};

}  // namespace

TEST_F(TranslationHandleGl, ThePartsLoadFromTheSkinAndAnswerToTheirObjectIds) {
    kvn_widget3D_translation_handle handle;
    const t_part all[] = {t_part::x_arrow, t_part::y_arrow, t_part::z_arrow, t_part::scale_knob,
                          t_part::x_ring,  t_part::y_ring,  t_part::z_ring};
    for (const t_part part : all) {
        const kvn_3D_selectable_group_member_obj* member = handle.get_part(part);
        // This one is fatal because the lines below dereference the member.
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->get_shapes().size(), 1u) << member->get_filename();
        EXPECT_EQ(member->get_owner_group(), &handle);
        EXPECT_EQ(handle.part_of_object(member->get_object_id()), part);
    }
    EXPECT_EQ(handle.part_of_object(0), t_part::none);
    // The group's own object id is not a part, so a pick of the handle as a whole starts no drag.
    EXPECT_EQ(handle.part_of_object(handle.get_object_id()), t_part::none);
    EXPECT_FALSE(handle.show_handle);
    EXPECT_FALSE(handle.panel_open);
    EXPECT_EQ(handle.part_mask, 7u);
    // Reading the mark also clears it, which is why the second call returns false. Other tests
    // call take_changed first to drop the mark left by construction.
    EXPECT_TRUE(handle.take_changed()) << "construction resets to the default";
    EXPECT_FALSE(handle.take_changed());
}

TEST_F(TranslationHandleGl, AMotionDragsThePickedPartFromThePress) {
    // The position and scale are the values expected after the drag. Every case starts from
    // position {1, 2, 3, 0} and the default scale {1, 1, 1, 0}.
    struct drag_case {
        const char* name;
        t_part part;
        kvn_mat4 rotation;
        int dx, dy;
        t_vec4 position, scale;
    };
    // One pixel is worth 0.01 units, so 100 pixels move an arrow by 1. The turned x arrow
    // therefore raises y from 2 to 3, and the z arrow dragged right lowers z from 3 to 2. The knob
    // adds the same amount to all four components: 50 pixels give 1.5 and a fourth of 0.5, and
    // -250 give 1 - 2.5 = -1.5, so the scale is not stopped at zero.
    const drag_case cases[] = {
        {"x arrow right", t_part::x_arrow, mat4_identity(), 100, 0, {2, 2, 3, 0}, {1, 1, 1, 0}},
        {"x arrow, x turned onto y",
         t_part::x_arrow,
         handle_quarter_turn_about_z(),
         100,
         0,
         {1, 3, 3, 0},
         {1, 1, 1, 0}},
        {"y arrow up", t_part::y_arrow, mat4_identity(), 0, 100, {1, 3, 3, 0}, {1, 1, 1, 0}},
        {"z arrow right", t_part::z_arrow, mat4_identity(), 100, 0, {1, 2, 2, 0}, {1, 1, 1, 0}},
        {"knob up", t_part::scale_knob, mat4_identity(), 0, 50, {1, 2, 3, 0}, {1.5f, 1.5f, 1.5f, 0.5f}},
        {"knob far down", t_part::scale_knob, mat4_identity(), 0, -250, {1, 2, 3, 0}, {-1.5f, -1.5f, -1.5f, -2.5f}},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new handle for each case keeps one drag from adding to the next.
        kvn_widget3D_translation_handle handle;
        handle.set_rotation(c.rotation);
        handle.set_position({1, 2, 3, 0});
        // Without this the mark set by construction would satisfy the check after the drag,
        // whether or not the motion set it.
        handle.take_changed();
        const auto [press, motion] = drag(handle, handle.get_part(c.part)->get_object_id(), c.dx, c.dy);
        EXPECT_FALSE(press) << "the press goes on to further receivers";
        EXPECT_TRUE(motion);
        EXPECT_TRUE(handle.take_changed());
        expect_vec4_near(handle.get_position(), c.position);
        expect_vec4_near(handle.get_scale(), c.scale);
    }
}

// The turn is 0.25 degrees per pixel, measured from the press, so 360 pixels right give -90
// degrees. The first motion at 180 pixels already turned the handle by -45; adding the second to
// that instead of to the start would end at -135. The start is tilted about x so that a turn about
// the world's z would give a different matrix from one about the handle's own z.
TEST_F(TranslationHandleGl, TheZRingTurnsAboutTheOwnAxisFromTheRotationAtThePress) {
    kvn_widget3D_translation_handle handle;
    handle.set_rotation(mat4_rotate(mat4_identity(), 0.5f, 1, 0, 0));
    const kvn_mat4 start = handle.get_rotation();
    const std::uint32_t ring = handle.get_part(t_part::z_ring)->get_object_id();
    drag(handle, ring, 180, 0);
    kvn_test::point_at(560, 300);  // 360 pixels from the press
    EXPECT_EQ(handle.handle_event(handle_mouse(wxEVT_MOTION, true)), t_eventreceiver_event_result::event_consumed);
    expect_mat4_near(handle.get_rotation(), mat4_rotate(start, -1.5707964f, 0, 0, 1));
}

TEST_F(TranslationHandleGl, WithoutAPickedPartOnlyTheRightReleaseIsConsumed) {
    kvn_widget3D_translation_handle handle;
    kvn_widget3D_translation_handle other;
    handle.set_position({1, 2, 3, 0});
    handle.take_changed();
    // Nothing picked, the handle itself, another handle's part.
    for (const std::uint32_t picked : {0u, handle.get_object_id(), other.get_part(t_part::x_arrow)->get_object_id()}) {
        SCOPED_TRACE(picked);
        const auto [press, motion] = drag(handle, picked, 100, 100);
        EXPECT_FALSE(press);
        EXPECT_FALSE(motion);
        expect_vec4_near(handle.get_position(), {1, 2, 3, 0});
        EXPECT_FALSE(handle.take_changed());
    }
    // The pick still names the other handle's arrow from the last round, yet the release is
    // consumed. It toggles the panel: the first opens it, the second closes it.
    EXPECT_EQ(handle.handle_event(handle_mouse(wxEVT_RIGHT_UP, false)), t_eventreceiver_event_result::event_consumed);
    EXPECT_TRUE(handle.panel_open);
    EXPECT_EQ(handle.handle_event(handle_mouse(wxEVT_RIGHT_UP, false)), t_eventreceiver_event_result::event_consumed);
    EXPECT_FALSE(handle.panel_open);
    EXPECT_FALSE(handle.show_handle) << "the right release opens the panel alone";
    EXPECT_EQ(handle.handle_event(handle_mouse(wxEVT_LEFT_DCLICK, false)),
              t_eventreceiver_event_result::event_not_consumed);
}

TEST_F(TranslationHandleGl, ThePartsKeepTheirSizeOnScreenWhenTheViewZooms) {
    kvn_widget3D_translation_handle handle;
    // This matches the translations below, so the handle sits on the view axis, at depth 8 and
    // then 4.
    handle.set_position({0.5f, 0.5f, 0, 0});
    set_viewport_int(0, 0, handle_window, handle_window);
    gl_disable(GL_BLEND);
    int widths[2] = {};
    float scales[2] = {};
    const float distances[2] = {8.0f, 4.0f};
    for (int i = 0; i < 2; ++i) {
        matrix_mode_projection();
        load_identity_matrix();
        // 45 degrees vertical field of view, square.
        const float f = 1.0f / std::tan(22.5f * 0.017453292f);
        // The matrix is written column by column. The -1 puts the negated eye depth into w, and
        // -1.002 and -0.2002 come from a near plane at 0.1 and a far plane at 100.
        load_matrix(kvn_mat4{f, 0, 0, 0, 0, f, 0, 0, 0, 0, -1.002f, -1, 0, 0, -0.2002f, 0});
        matrix_mode_modelview();
        load_identity_matrix();
        translate_matrix(-0.5f, -0.5f, -distances[i]);
        // The factor is measured on a pushed copy of the matrix, moved to the handle's position
        // first because the scale depends on the depth there. With no rotation in the matrix,
        // element 0 after the call divided by element 0 before it is the factor.
        push_matrix();
        translate_matrix(0.5f, 0.5f, 0);
        const float before = get_matrix_copy(GL_MODELVIEW_MATRIX)[0];
        handle.apply_handle_scale();
        scales[i] = get_matrix_copy(GL_MODELVIEW_MATRIX)[0] / before;
        pop_matrix();
        glClearColor(0, 0, 0, 1);
        // Without the clear, the second measurement would also count what the first pass drew.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        push_matrix();
        handle.draw_parts();
        pop_matrix();
        widths[i] = lit_width();
    }
    // Half the distance doubles the size on screen, so the factor has to halve, here from about
    // 1.086 to 0.543.
    EXPECT_NEAR(scales[1], scales[0] / 2, 1e-4f);
    // 0.1125 x 8 / (2 tan 22.5 degrees)
    EXPECT_NEAR(scales[0], 1.0864f, 1e-3f);
    // lit_width returns -1 for an empty picture, and two empty pictures would pass the comparison
    // below, so this check has to come first.
    ASSERT_GT(widths[0], 20) << "the parts are drawn";
    EXPECT_NEAR(widths[1], widths[0], 2);
}

TEST_F(TranslationHandleGl, ObjectHandle3DFollowsTheSelectionAndBecomesTheDefault) {
    kvn_widget3D_translation_handle written;
    written.set_position({1, 2, 3, 0});
    // Three different factors would show up axes swapped on the way through the file.
    written.set_scale({2, 3, 4, 0});
    written.set_rotation(handle_quarter_turn_about_z());
    written.position_vertex(7, 0.25f, 0.5f, {1, 2, 3});
    TiXmlElement parent("Parent");
    // Saving appends two siblings to the parent, the selection first and the handle's element
    // after it.
    written.save(parent);
    const TiXmlElement* selection = parent.FirstChildElement();
    ASSERT_NE(selection, nullptr);
    EXPECT_STREQ(selection->Value(), "SelectableObject3D");
    const TiXmlElement* element = selection->NextSiblingElement();
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Value(), "ObjectHandle3D");
    EXPECT_NE(element->Attribute("rotation_v4.w"), nullptr);

    // The reader takes a selection inside "ObjectHandle3D".
    TiXmlElement read_back(*element);
    read_back.InsertEndChild(*selection);
    kvn_widget3D_translation_handle read;
    // Construction leaves the mark set. Clearing it lets the check after load show that loading
    // does not set it.
    read.take_changed();
    read.load(read_back);
    EXPECT_FALSE(read.take_changed());
    expect_vec4_near(read.get_position(), {1, 2, 3, 0});
    expect_vec4_near(read.get_scale(), {2, 3, 4, 0});
    expect_mat4_near(read.get_rotation(), handle_quarter_turn_about_z());
    EXPECT_EQ(read.get_selected_vertices().count(7), 1u);
    // Moving away first makes the reset visible. It returns to the loaded position, not to the one
    // a new handle has.
    read.set_position({0, 0, 0, 0});
    read.reset_to_default();
    expect_vec4_near(read.get_position(), {1, 2, 3, 0});
}

TEST_F(TranslationHandleGl, ThePanelShowsTheRotationAsAnglesAndRebuildsItFromTypedOnes) {
    kvn_test::keystone_panel_imgui ui;
    kvn_widget3D_translation_handle handle;
    handle.set_rotation(mat4_rotate(mat4_identity(), 45.0f * 0.017453292f, 1, 0, 0));
    // A second handle's panel in the same window (as the 3D element shows the
    // model's and the projector's) keeps its own fields.
    kvn_widget3D_translation_handle other;
    other.set_rotation(handle.get_rotation());
    ImGuiID y_angle = 0;
    // The body runs inside the panel's window on each frame. The id of the y field depends on the
    // whole stack, so the pushes repeat those of the panel: the handle's address, the field
    // group's label, then index 1 for the second of three fields, whose own label is empty.
    ui.body = [&] {
        ImGui::PushID(&handle);
        ImGui::PushID("Rotation##4");
        ImGui::PushID(1);
        y_angle = ImGui::GetID("");
        ImGui::PopID();
        ImGui::PopID();
        ImGui::PopID();
        // The request applies only to the next header, so it is made again before the second
        // panel.
        ImGui::SetNextItemOpen(true);
        handle.draw_transform_panel();
        ImGui::SetNextItemOpen(true);
        other.draw_transform_panel();
    };
    const std::string shown = ui.frame();
    EXPECT_NE(shown.find("45.000"), std::string::npos) << shown;
    const std::array<float, 3> angles = handle.get_transform().rotation_angles();
    EXPECT_NEAR(angles[0], 45.0f, 1e-3f);
    EXPECT_NEAR(angles[1], 0.0f, 1e-3f);
    EXPECT_NEAR(angles[2], 0.0f, 1e-3f);
    handle.take_changed();

    ImGui::GetIO().KeyCtrl = true;  // Ctrl+click types into a drag field
    ASSERT_TRUE(ui.click(y_angle));
    ImGui::GetIO().KeyCtrl = false;
    // Selecting the old text makes the typed 30 replace it instead of being added to it.
    ui.select_all();
    ui.type("30");
    ui.tap(ImGuiKey_Enter);
    kvn_handle_transform expected;
    expected.set_rotation_angles({45, 30, 0});
    expect_mat4_near(handle.get_rotation(), expected.get_rotation());
    // Both handles began with the same rotation, so an edit leaking through a shared id or shared
    // fields would show here as 30 degrees about y.
    expected.set_rotation_angles({45, 0, 0});
    expect_mat4_near(other.get_rotation(), expected.get_rotation());
    EXPECT_FALSE(handle.take_changed()) << "the fields change the placement without the mark";
}

TEST_F(TranslationHandleGl, ThePanelWindowOpensAtTheMouseWithItsHeaderOpenAndCloseHidesBoth) {
    kvn_test::keystone_panel_imgui ui;
    kvn_widget3D_translation_handle handle;
    handle.panel_open = true;
    handle.show_handle = true;
    kvn_test::point_at(40, 0);
    const std::string title = handle.get_name();
    ui.body = [&] { handle.draw_panel_window(); };
    ui.frame();  // a new window fits itself to its items unseen
    ui.frame();
    const ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
    ASSERT_NE(window, nullptr);
    // The horizontal offset is half the window's own width: a window 200 wide would have its left
    // edge at 40 + 100 = 140.
    EXPECT_FLOAT_EQ(window->Pos.x, 40.0f + 0.5f * window->Size.x) << "hanging right of and below the mouse";
    // The header's open state, kept under the handle's own id in the window.
    const void* self = &handle;
    // The hash repeats what ImGui does for a pushed pointer followed by a label, seeded with the
    // window's id. A header never stored would read as the default 0 and fail the check.
    const ImGuiID header = ImHashStr("3D Object##1", 0, ImHashData(&self, sizeof(self), window->ID));
    EXPECT_EQ(window->StateStorage.GetInt(header, 0), 1) << "the header starts open";

    // Find "Close" down the window's left side and press it.
    const ImGuiID close = ImHashStr("Close##9", 0, window->ID);
    const ImVec2 origin = window->Pos;
    const ImVec2 size = window->Size;
    std::optional<ImVec2> at;
    // Each step draws a frame with the button up, 20 pixels in from the left edge, and reads which
    // item ImGui found under the mouse. Steps of 2 pixels are fine enough not to jump over a
    // button.
    for (float y = origin.y; y < origin.y + size.y && !at; y += 2.0f) {
        ui.frame(ImVec2(origin.x + 20.0f, y), false);
        if (ImGui::GetCurrentContext()->HoveredId == close) at = ImVec2(origin.x + 20.0f, y);
    }
    ASSERT_TRUE(at.has_value());
    EXPECT_TRUE(handle.show_handle) << "hovering changes nothing";
    // An ImGui button acts on the release over it, so it takes one frame with the button down and
    // one with it up.
    ui.frame(*at, true);
    ui.frame(*at, false);
    EXPECT_FALSE(handle.panel_open);
    EXPECT_FALSE(handle.show_handle);
}
