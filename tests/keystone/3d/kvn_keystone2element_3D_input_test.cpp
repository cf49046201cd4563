// The 3D element in the keystone editor under Xvfb: the panel of each view
// under scripted ImGui input (view combo, calibration counts and buttons,
// slots and their content), the mouse events (right release, clicks near a
// marker, facets dragged into a slot), the calibration keys and the wheel.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <wx/event.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "imgui/items/kvn_imgui_popup_request.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using element3d = kvn_keystone2element_3D;
using kvn_test::keystone_panel_imgui;
using selection = std::map<std::int32_t, t_selected_vertex>;

// A unit cube: eight vertices to select, twelve facets.
const char* const input3d_cube =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The element with the screen rectangle of a drawn frame.
class placed_element3d : public element3d {
public:
    using element3d::element3d;
    // The mouse handlers turn pixels into fractions of this rectangle, so a test must place it
    // before it sends positions.
    void place(const kvn_rect& rect) { screen_rect = rect; }
};

// The 2D place is a fraction of the element's width and height, not pixels: 0.25 means a quarter
// of the way across. The flag is stored as the integer 1 or 0, which the tests compare directly.
t_selected_vertex input3d_vertex(std::int32_t id, bool positioned, float x, float y) {
    t_selected_vertex vertex;
    vertex.id = id;
    vertex.is_positioned = positioned ? 1 : 0;
    vertex.p2D_x = x;
    vertex.p2D_y = y;
    return vertex;
}

// Builds a character event rather than a key-down event, with the code written straight into the
// event because no window system produces it here.
kvn_wxkeyevent input3d_key(int code, bool shift) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    return kvn_wxkeyevent(event, kvn_wxkeyevent::character);
}

// Each test gets a GL context, a texture pool, an editor and one element loaded with the cube. The
// element is driven either through its panel, drawn by show_panel, or directly through mouse,
// on_key and on_mouse.
class Element3DInput : public kvn_test::with_main_frame<kvn_test::keystone_element_test> {
protected:
    void SetUp() override {
        // A fatal failure here returns from SetUp and googletest skips the test body, but TearDown
        // still runs, so it has to cope with members that were never filled.
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The shadow state is shared by the whole process while the context is new for each test,
        // so it goes back to its defaults instead of describing the previous context.
        gl_shadow() = kvn_gl_shadow{};
        // The store is registered before the pool is first cleared. TearDown keeps the reverse
        // order: clear the pool, release its framebuffer, then drop the registration.
        pool_registration.emplace(store);
        clear_texture_pool();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // The picked ids are global and would carry over from one test to the next. They are
        // stored one higher than the real id, so 0 stands for nothing under the cursor.
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        with_main_frame<keystone_element_test>::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("kvn_element3d_input_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string cube = (folder / "cube.obj").string();
        kvn_test::write_file(cube, input3d_cube);
        element = &editor->registry.create<placed_element3d>(*editor);
        // The model file must already be on disk here, since the element is given its path.
        element->setup_for_monitor({0, 0, 64, 64}, {0, 0, 64, 64}, cube, nullptr);
        // The four numbers are edges, not a position and a size: the element covers 200 by 200
        // pixels starting at 100. Pixel (150, 250) is therefore (50 / 200, 150 / 200) = (0.25,
        // 0.75).
        element->place(kvn_rect(100.0f, 100.0f, 300.0f, 300.0f));
    }
    // The panel goes first because its body calls into the element. The folder and the working
    // directory follow only after the base class has torn down the editor.
    void TearDown() override {
        imgui.reset();
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        with_main_frame<keystone_element_test>::TearDown();
        std::filesystem::remove_all(folder);
        program_folder.reset();
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    // Starts a fresh ImGui harness whose body draws the element's panel. The body looks at the
    // element when a frame is drawn, so later changes to its fields show up in the next frame.
    // Tests must call this before shows or any click.
    void show_panel(std::int32_t mode) {
        element->interaction_mode = mode;
        imgui = std::make_unique<keystone_panel_imgui>();
        imgui->body = [this] { element->draw_geometry_panel(); };
    }
    // Replaces the whole selection; an empty map clears it. The current vertex is a separate field
    // of the element.
    void select(const selection& vertices) { element->get_model().set_selected_vertices(vertices); }
    // Returns a copy, so a test has to call it again after each input to see the new state.
    selection selected() const { return element->get_model().get_selected_vertices(true); }
    // A release or drag sent without coordinates does not move the pointer: the element acts at
    // the position of the last hover. Tests therefore hover first and then release.
    void mouse(int kind, int x = 0, int y = 0) { element->handle_mouseevent(t_widget_mouse_event{x, y, kind, 0}); }
    bool shows(ImGuiID id) { return imgui->locate(id).has_value(); }

    // Members are destroyed in reverse order, so the window, and with it the context, outlives the
    // ones declared below it. The store likewise outlives its registration.
    kvn_test::gl_window window{64, 64};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    std::filesystem::path folder;
    // Created in the editor's registry and only referred to here, so the fixture must not delete
    // it.
    placed_element3d* element = nullptr;
    std::unique_ptr<keystone_panel_imgui> imgui;
};

// The modes in the table differ from one another, so from the second row on a click that had no
// effect would leave the previous mode and fail.
TEST_F(Element3DInput, TheViewComboChoosesTheInteractionMode) {
    show_panel(element3d::mode_setup);
    const std::vector<std::pair<const char*, std::int32_t>> cases{
        {"2D Warp", 5999}, {"3D Facets", 6002}, {"3D Calibrate", 6000}, {"3D Setup", 6001}};
    for (const auto& [label, mode] : cases) {
        ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"View"}))) << label;
        // The open combo's list is a popup window of its own.
        const ImGuiID item = ImHashStr(label, 0, ImHashStr("##Combo_00"));
        // The id is the label hashed with the popup window's name as seed. ImGui names combo
        // popups by nesting depth, and 00 is the outermost.
        ASSERT_TRUE(imgui->click(item)) << label;
        EXPECT_EQ(element->interaction_mode, mode) << label;
    }
}

// The Calibrate button depends on how many vertices are positioned, not on how many are selected:
// with four selected and three positioned it stays hidden.
TEST_F(Element3DInput, CalibrationCountsAndCalibrateFromFourPositionedVertices) {
    show_panel(element3d::mode_calibrate);
    select({{1, input3d_vertex(1, true, 0.1f, 0.1f)},
            {2, input3d_vertex(2, true, 0.9f, 0.1f)},
            {3, input3d_vertex(3, true, 0.9f, 0.9f)},
            {4, input3d_vertex(4, false, 0.0f, 0.0f)}});
    // The frame returns the text it drew, so the counts are read from what the user would see.
    const std::string shown = imgui->frame();
    EXPECT_NE(shown.find("Selected 4"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Positioned 3"), std::string::npos) << shown;
    EXPECT_FALSE(shows(keystone_panel_imgui::id_of({"Calibrate"}))) << "three positioned";

    // Only vertex 4 differs from the first selection. The change reaches the panel with the next
    // frame.
    select({{1, input3d_vertex(1, true, 0.1f, 0.1f)},
            {2, input3d_vertex(2, true, 0.9f, 0.1f)},
            {3, input3d_vertex(3, true, 0.9f, 0.9f)},
            {4, input3d_vertex(4, true, 0.1f, 0.9f)}});
    EXPECT_NE(imgui->frame().find("Positioned 4"), std::string::npos);
    EXPECT_TRUE(shows(keystone_panel_imgui::id_of({"Calibrate"})));
}

// Rows are numbered from 1 in ascending order of vertex id, so row 1 is vertex 2, row 2 is vertex
// 5 and row 3 is vertex 7.
TEST_F(Element3DInput, ARowMakesItsVertexCurrentAndDeselectAndClearForgetIt) {
    show_panel(element3d::mode_calibrate);
    select({{2, input3d_vertex(2, true, 0.25f, 0.75f)},
            {5, input3d_vertex(5, false, 0.0f, 0.0f)},
            {7, input3d_vertex(7, false, 0.0f, 0.0f)}});
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"1"})));
    EXPECT_EQ(element->current_vertex, 2);
    EXPECT_EQ(element->pointer_position, (std::pair<float, float>{0.25f, 0.75f})) << "the pointer at its place";
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"2"})));
    EXPECT_EQ(element->current_vertex, 5);

    // Removes vertex 5, chosen through row 2, and leaves 2 and 7 selected.
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Deselect Vertex"})));
    EXPECT_EQ(selected().size(), 2u);
    EXPECT_EQ(selected().count(5), 0u) << "the chosen row's vertex";
    EXPECT_EQ(element->current_vertex, element3d::no_vertex);

    // Deselecting has already left no current vertex, so one is chosen again; otherwise the last
    // check would hold whether or not Clear Selection resets it.
    element->select_vertex(7);
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Clear Selection"})));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(element->current_vertex, element3d::no_vertex);
}

TEST_F(Element3DInput, PositionVertexTakesTheInputForTheChosenRowOnly) {
    show_panel(element3d::mode_calibrate);
    select({{4, input3d_vertex(4, true, 0.5f, 0.5f)}});
    // This setting outlives the element and the panel, so the test has to switch it back at the
    // end.
    const ImGuiID warp_pointer = keystone_panel_imgui::id_of({"Warp Pointer"});
    ASSERT_TRUE(imgui->click(warp_pointer)) << "off";
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"1"})));
    // Any input taken so far is given up, so that exclusivity found below can only come from the
    // Position Vertex button.
    element->release_input();
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Position Vertex"})));
    // Mouse and keyboard are two separate receivers among the element's base classes, hence the
    // qualified calls; the button must take both.
    EXPECT_TRUE(element->kvn_mutual_exclusive_eventreceiver<wxMouseEvent>::has_exclusive());
    EXPECT_TRUE(element->kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::has_exclusive());

    element->release_input();
    // Empties the selection while row 1 stays chosen, so the row now points past the end of the
    // list and the button must take nothing.
    select({});
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Position Vertex"})));
    EXPECT_FALSE(element->kvn_mutual_exclusive_eventreceiver<wxMouseEvent>::has_exclusive())
        << "the row names no selected vertex";
    ASSERT_TRUE(imgui->click(warp_pointer)) << "back on for the tests after";
}

TEST_F(Element3DInput, FacetSlotsFollowTheSettingAndTheirContentIsStoredFromZero) {
    // With a count of 3 the panel offers slots 0, 1 and 2, so Slot 3 is the first that must be
    // missing.
    element->facet_assignment_slot_count = 3;
    show_panel(element3d::mode_facets);
    EXPECT_TRUE(shows(keystone_panel_imgui::id_of({"Slot 2"})));
    EXPECT_FALSE(shows(keystone_panel_imgui::id_of({"Slot 3"})));
    // Choosing a slot also creates its content entry if there was none, which the panel's controls
    // then edit.
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Slot 0"})));
    EXPECT_EQ(element->current_slot, 0);
    EXPECT_EQ(element->facet_content.count(0), 1u) << "created for the panel";

    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Layer Output"})));
    EXPECT_EQ(element->facet_content[0].render_track_layer, t_facet_content_slot::shows_layer);
    // Indices are stored from zero and shown from one: track 2 reads as 3 and layer 15 as 16.
    element->facet_content[0].track_index = 2;
    element->facet_content[0].layer_index = 15;
    const std::string shown = imgui->frame();
    EXPECT_NE(shown.find("{ 3 } Track"), std::string::npos) << shown;
    EXPECT_NE(shown.find("{ 16 } Layer"), std::string::npos) << shown;

    // Ctrl+click types a value into a slider.
    struct slider_case {
        const char* label;
        const char* typed;
        // A pointer to member lets the same loop check either field of the slot.
        std::int32_t t_facet_content_slot::*field;
        std::int32_t stored;
    };
    // The value passes back through the same shift: typing 4 stores track 3, and typing 1 stores
    // layer 0, the lowest index.
    for (const slider_case& c : {slider_case{"Track", "4", &t_facet_content_slot::track_index, 3},
                                 slider_case{"Layer", "1", &t_facet_content_slot::layer_index, 0}}) {
        ImGui::GetIO().KeyCtrl = true;
        const bool found = imgui->click(keystone_panel_imgui::id_of({c.label}));
        // Ctrl is let go before the assertion, so a failed click cannot leave it held and the
        // typed digits are not taken for shortcuts.
        ImGui::GetIO().KeyCtrl = false;
        ASSERT_TRUE(found) << c.label;
        // Selecting the old text makes the typed digits replace it instead of being added to it.
        imgui->select_all();
        imgui->type(c.typed);
        imgui->tap(ImGuiKey_Enter);
        EXPECT_EQ(element->facet_content[0].*c.field, c.stored) << c.label;
    }

    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Render Output"})));
    const std::string master = imgui->frame();
    // The search starts at the closing brace, so it would find the track slider whatever number it
    // showed.
    EXPECT_EQ(master.find("} Track"), std::string::npos) << "no track for the master output";
}

TEST_F(Element3DInput, ResetViewPutsTheEyeBack) {
    show_panel(element3d::mode_setup);
    // The eye is moved away first, so the check cannot pass on the starting position alone.
    element->view.eye = {3.0f, 4.0f, 5.0f};
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Reset View"})));
    EXPECT_TRUE(element->view.eye.equals({10.0f, 10.0f, 10.0f}));
}

// One right release does one thing: while a vertex is current it only drops that vertex, and the
// popup needs a second release.
TEST_F(Element3DInput, ARightReleaseFirstLetsGoOfTheCurrentVertexThenOpensThePopup) {
    element->interaction_mode = element3d::mode_calibrate;
    select({{3, input3d_vertex(3, false, 0.0f, 0.0f)}});
    element->select_vertex(3);
    ASSERT_EQ(element->current_vertex, 3);
    // A request left by an earlier test is carried out first.
    imgui = std::make_unique<keystone_panel_imgui>();
    imgui->body = [] { imgui_open_requested_popup(); };
    // Drawing one frame empties the request, so the pending checks below reflect this test's
    // releases alone.
    imgui->frame();
    mouse(kvn_mouse_kind::right_release);
    EXPECT_EQ(element->current_vertex, element3d::no_vertex);
    EXPECT_FALSE(imgui_popup_request_pending());
    mouse(kvn_mouse_kind::right_release);
    // The element only files a request; the popup opens when a later frame carries it out. No
    // frame is drawn in between, so it is still pending.
    EXPECT_TRUE(imgui_popup_request_pending());
    EXPECT_EQ(imgui_requested_popup_name(), element->get_display_name().utf8_string());
}

// A release in calibration is tried in this order: place the current vertex, pick up a marker
// close to the pointer, then toggle the vertex under the cursor.
TEST_F(Element3DInput, AClickNearAMarkerPicksItUpInsteadOfTogglingTheVertexUnderTheCursor) {
    element->interaction_mode = element3d::mode_calibrate;
    select({{5, input3d_vertex(5, true, 0.5f, 0.5f)}});
    set_picked_id(pick_channel_vertex, 3 + 1);  // vertex 3 under the cursor

    mouse(kvn_mouse_kind::hover, 204, 200);  // (0.52, 0.5): 0.02 from the marker
    EXPECT_EQ(element->pointer_position, (std::pair<float, float>{0.52f, 0.5f}));
    mouse(kvn_mouse_kind::release);
    EXPECT_EQ(element->current_vertex, 5);
    EXPECT_EQ(selected().count(3), 0u) << "not toggled";

    // Without this, vertex 5 would still be current and the next release would place it instead of
    // toggling vertex 3.
    element->current_vertex = element3d::no_vertex;
    mouse(kvn_mouse_kind::hover, 220, 200);  // 0.1 away
    mouse(kvn_mouse_kind::release);
    EXPECT_EQ(selected().count(3), 1u) << "far from the marker the vertex under the cursor is toggled";
    EXPECT_EQ(element->current_vertex, 3) << "added: current";

    // Vertex 3 is still the picked id, but it is also current now, so the release places it at
    // (0.25, 0.75) rather than removing it from the selection.
    mouse(kvn_mouse_kind::hover, 150, 250);
    mouse(kvn_mouse_kind::release);
    EXPECT_EQ(element->current_vertex, element3d::no_vertex);
    EXPECT_EQ(selected().at(3).is_positioned, 1) << "the second click places it";
    EXPECT_FLOAT_EQ(selected().at(3).p2D_x, 0.25f);
    EXPECT_FLOAT_EQ(selected().at(3).p2D_y, 0.75f);
}

// Tab goes to the next lower id and Shift+Tab to the next higher one, each wrapping at the end.
TEST_F(Element3DInput, TabAndShiftTabWalkTheSelectionRound) {
    element->interaction_mode = element3d::mode_calibrate;
    element->on_key(input3d_key(WXK_TAB, false));
    EXPECT_EQ(element->current_vertex, element3d::no_vertex) << "nothing selected: nothing";

    select({{2, {}}, {5, {}}, {7, {}}});
    struct tab_case {
        std::int32_t from;
        bool shift;
        std::int32_t to;
    };
    // With 2, 5 and 7 selected, Tab runs 7, 5, 2 and back to 7. Starting from no vertex, or from
    // 4, which is not selected, leads to 7, the highest id.
    for (const tab_case& c : {tab_case{element3d::no_vertex, false, 7}, tab_case{element3d::no_vertex, true, 7},
                              tab_case{7, false, 5}, tab_case{5, false, 2}, tab_case{2, false, 7}, tab_case{2, true, 5},
                              tab_case{7, true, 2}, tab_case{4, true, 7}}) {
        // Set directly, so a row does not depend on the result of the row before it.
        element->current_vertex = c.from;
        element->on_key(input3d_key(WXK_TAB, c.shift));
        EXPECT_EQ(element->current_vertex, c.to) << c.from << (c.shift ? " Shift+Tab" : " Tab");
    }
}

// One pixel of a 200-pixel side is 1 / 200 = 0.005, and Shift makes the step a tenth of that,
// 0.0005. Up increases y.
TEST_F(Element3DInput, ArrowsMoveThePointerByAScreenPixelAndPlaceOnlyACurrentVertex) {
    element->interaction_mode = element3d::mode_calibrate;
    select({{6, input3d_vertex(6, false, 0.5f, 0.5f)}});
    struct arrow_case {
        int key;
        bool shift;
        float dx;
        float dy;
    };
    // The element is 200 pixels wide and high on screen.
    for (const arrow_case& c : {arrow_case{WXK_LEFT, false, -0.005f, 0.0f}, arrow_case{WXK_RIGHT, false, 0.005f, 0.0f},
                                arrow_case{WXK_UP, false, 0.0f, 0.005f}, arrow_case{WXK_DOWN, true, 0.0f, -0.0005f}}) {
        // Put back to the middle for each key, so steps do not add up.
        element->pointer_position = {0.5f, 0.5f};
        element->on_key(input3d_key(c.key, c.shift));
        EXPECT_FLOAT_EQ(element->pointer_position.first, 0.5f + c.dx) << c.key;
        EXPECT_FLOAT_EQ(element->pointer_position.second, 0.5f + c.dy) << c.key;
    }
    EXPECT_EQ(selected().at(6).is_positioned, 0) << "no current vertex: nothing placed";

    element->select_vertex(6);
    element->on_key(input3d_key(WXK_RIGHT, false));
    EXPECT_EQ(selected().at(6).is_positioned, 1);
    // The pointer's x was 0.5 before the key, so one step to the right stores 0.505 in the vertex.
    EXPECT_FLOAT_EQ(selected().at(6).p2D_x, 0.505f);
    EXPECT_EQ(element->current_vertex, 6) << "still current";

    // Return ends the placing, whereas an arrow key keeps the vertex current so that it can be
    // nudged further.
    element->on_key(input3d_key(WXK_RETURN, false));
    EXPECT_EQ(element->current_vertex, element3d::no_vertex);
    element->interaction_mode = element3d::mode_setup;
    element->pointer_position = {0.5f, 0.5f};
    element->on_key(input3d_key(WXK_LEFT, false));
    EXPECT_EQ(element->pointer_position, (std::pair<float, float>{0.5f, 0.5f})) << "keys only while calibrating";
}

// A facet belongs to one slot at a time: entering the current slot takes it out of the slot that
// held it.
TEST_F(Element3DInput, AFacetDraggedOverMovesIntoTheCurrentSlotOnly) {
    element->facet_assignments = {{1, {4, 8}}, {3, {9}}};
    element->current_slot = 3;
    // Facet 4 is under the cursor, stored one higher like the vertex ids.
    set_picked_id(pick_channel_facet, 4 + 1);
    element->interaction_mode = element3d::mode_setup;
    mouse(kvn_mouse_kind::drag);
    EXPECT_EQ(element->facet_assignments, (t_facet_assignments{{1, {4, 8}}, {3, {9}}})) << "only in 3D Facets";

    element->interaction_mode = element3d::mode_facets;
    // Facet 4 leaves slot 1 and joins 9 in slot 3; facet 8 is untouched.
    mouse(kvn_mouse_kind::drag);
    EXPECT_EQ(element->facet_assignments, (t_facet_assignments{{1, {8}}, {3, {4, 9}}}));
    element->current_slot = 6;
    set_picked_id(pick_channel_facet, 9 + 1);
    // A plain release assigns just as a drag does. Slot 6 had no entry yet and gets one, while
    // facet 9 leaves slot 3.
    mouse(kvn_mouse_kind::release);
    EXPECT_EQ(element->facet_assignments, (t_facet_assignments{{1, {8}}, {3, {4}}, {6, {9}}}));
    // The handler also asks for a new facet pick, which is served by the next rendered frame.
    EXPECT_NE(element->render_flags & element3d::render_facet_pick, 0u);
}

// A rotation of 120 is one usual wheel notch. From a distance of 10 it brings the eye 0.5 closer
// or takes it 0.5 further away, and no rotation leaves it in place.
TEST_F(Element3DInput, TheWheelZoomsInAndOut) {
    struct wheel_case {
        int rotation;
        float distance;
    };
    for (const wheel_case& c : {wheel_case{120, 9.5f}, wheel_case{-120, 10.5f}, wheel_case{0, 10.0f}}) {
        // Eye and target lie on the z axis, so the distance between them can be read from eye.z
        // alone.
        element->view.eye = {0.0f, 0.0f, 10.0f};
        element->view.look = {0.0f, 0.0f, 0.0f};
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = c.rotation;
        element->on_mouse(wheel);
        EXPECT_FLOAT_EQ(element->view.eye.z, c.distance) << c.rotation;
    }
}

// The colour function is static, so this test needs no window, editor or fixture.
TEST(Element3DSlotColour, EachSlotHasItsOwnColour) {
    const std::vector<std::array<std::uint8_t, 4>> expected{
        {0, 0, 0, 255},   {127, 63, 31, 255},  {0, 127, 63, 255},  {127, 191, 95, 255},
        {0, 0, 127, 255}, {127, 63, 159, 255}, {0, 127, 191, 255}, {127, 191, 223, 255}};
    for (std::int32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(element3d::slot_colour(slot), expected[slot]) << slot;
}

}  // namespace
