// The keystone editor's side panel under scripted ImGui input: the grid
// controls and "Create", the pivot editor in output pixels, the animation
// title, the element kinds the sections leave shown, the first zoom of
// "Monitors and Output" and a row dropped on another in the list.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_editor_fixture.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "keystone/views/kvn_keystone2_side_panel.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::keystone_panel_imgui;

// Draws the side panel of a real editor in scripted ImGui frames. A test opens sections, clicks or
// types by control id, and then checks the text of a frame or the state of the editor. Some tests
// replace the body to draw the pivot editor alone.
class keystone_side_panel_test : public kvn_test::with_main_frame<kvn_test::keystone2_editor_test> {
protected:
    void SetUp() override {
        with_main_frame<keystone2_editor_test>::SetUp();
        // Without an editor from the base class there is no panel to draw, so the ImGui part is
        // left empty.
        if (!keystone) return;
        imgui = std::make_unique<keystone_panel_imgui>();
        imgui->body = [this] { keystone->side_panel().draw(); };
    }
    void TearDown() override {
        // The body draws through the editor, so the ImGui part goes first, before the base class
        // takes the editor down.
        imgui.reset();
        with_main_frame<keystone2_editor_test>::TearDown();
    }

    // Picks pivots in the order given; at() throws for an index the element does not have. In a 1
    // x 1 grid, pivots 0 and 1 are the two ends of one column, and pivot 3 lies in the other.
    static std::vector<kvn_wptr<kvn_keystone2pivot>> pivots_of(const kvn_keystone2element& element,
                                                               std::initializer_list<std::size_t> indexes) {
        std::vector<kvn_wptr<kvn_keystone2pivot>> chosen;
        for (std::size_t index : indexes) chosen.push_back(element.pivots.at(index));
        return chosen;
    }

    std::unique_ptr<keystone_panel_imgui> imgui;
};

TEST_F(keystone_side_panel_test, OneCellHidesTheStripBoxesClearsBothFlagsAndCreatesOneElement) {
    kvn_keystone2_side_panel& panel = keystone->side_panel();
    // Controls of a closed section are not drawn and cannot be found or clicked. In an ImGui label
    // the part after ## is not shown but counts for the id, so it tells the two "Create" buttons
    // and the section apart.
    imgui->set_open(keystone_panel_imgui::id_of({"Create##1641"}), true);
    panel.grid_size = {2, 1};
    keystone->softedges_wanted = true;
    std::string shown = imgui->frame();
    EXPECT_NE(shown.find("Softedge"), std::string::npos);
    EXPECT_NE(shown.find("Overlap"), std::string::npos) << "overlap shows with soft edges on a grid";
    EXPECT_NE(shown.find("Blacklevel"), std::string::npos);

    // With a single cell there is no neighbour to blend with, so the boxes go away. Both flags
    // start out true here and are cleared by drawing the frame, without any click.
    panel.grid_size = {1, 1};
    keystone->blacklevels_wanted = true;
    shown = imgui->frame();
    EXPECT_EQ(shown.find("Softedge"), std::string::npos);
    EXPECT_EQ(shown.find("Blacklevel"), std::string::npos);
    EXPECT_FALSE(keystone->softedges_wanted);
    EXPECT_FALSE(keystone->blacklevels_wanted);

    // An element is put in beforehand to show that this button replaces the list: afterwards there
    // is one element, not two.
    keystone->append_element(keystone->create_default_element());
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Create##1738"})));
    EXPECT_EQ(element_names(), std::vector<std::string>{"Element 1"});
    EXPECT_EQ(keystone->elements().front().target()->get_construction_mode(), kvn_keystone_edit_mode::element);
}

TEST_F(keystone_side_panel_test, BlacklevelIsClearedWhileSoftEdgesAreNotWanted) {
    imgui->set_open(keystone_panel_imgui::id_of({"Create##1641"}), true);
    // The grid has several cells, so its size cannot be what clears the flag; that comes from soft
    // edges being off. The "Softedge" box itself stays, since it is the way to turn them on.
    keystone->side_panel().grid_size = {3, 2};
    keystone->softedges_wanted = false;
    keystone->blacklevels_wanted = true;
    const std::string shown = imgui->frame();
    EXPECT_FALSE(keystone->blacklevels_wanted);
    EXPECT_EQ(shown.find("Overlap"), std::string::npos);
    EXPECT_NE(shown.find("Softedge"), std::string::npos);
}

// Ticking "Softedge" leaves the box where it was and shows what it adds
// below it: "Blacklevel" right under it, then "Overlap"; a second click at
// the same place unticks it again instead of hitting a moved control.
TEST_F(keystone_side_panel_test, TickingSoftedgeKeepsTheBoxInPlaceAndAddsItsOptionsBelow) {
    imgui->set_open(keystone_panel_imgui::id_of({"Create##1641"}), true);
    keystone->side_panel().grid_size = {2, 1};
    keystone->softedges_wanted = false;
    const ImGuiID box = keystone_panel_imgui::id_of({"Softedge##1716"});
    const std::optional<ImVec2> before = imgui->locate(box);
    ASSERT_TRUE(before);
    // The click goes to the stored position and not to the id. A click by id would find the box
    // wherever it had moved and could not show that it stayed.
    imgui->click_at(*before);
    ASSERT_TRUE(keystone->softedges_wanted);
    const std::optional<ImVec2> after = imgui->locate(box);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->y, before->y) << "the box stays under the pointer";
    const std::optional<ImVec2> black = imgui->locate(keystone_panel_imgui::id_of({"Blacklevel##1720"}));
    const std::optional<ImVec2> overlap = imgui->locate(keystone_panel_imgui::id_of({"Overlap##1713"}));
    ASSERT_TRUE(black && overlap);
    EXPECT_GT(black->y, before->y);
    EXPECT_GT(overlap->y, black->y);
    // Uses the position from before the first click once more. Had the new options pushed the box
    // down, this would hit one of them and leave the flag set.
    imgui->click_at(*before);
    EXPECT_FALSE(keystone->softedges_wanted) << "the second click lands on the same box";
}

// A section header opens and closes on a click on its caption, far from
// its arrow, not only on the arrow.
TEST_F(keystone_side_panel_test, ASectionHeaderOpensAndClosesOnAClickOnItsCaption) {
    const ImGuiID header = keystone_panel_imgui::id_of({"Create##1641"});
    const std::optional<ImVec2> found = imgui->locate(header);
    ASSERT_TRUE(found);
    // The height comes from the header found, but the x lies at 60 percent of the panel width,
    // well away from the arrow at the left.
    const ImVec2 caption(keystone_panel_imgui::width * 0.6f, found->y);
    imgui->click_at(caption);
    EXPECT_NE(imgui->frame().find("Columns/Rows"), std::string::npos) << "the click on the caption opens Create";
    imgui->click_at(caption);
    EXPECT_EQ(imgui->frame().find("Columns/Rows"), std::string::npos) << "a second click closes it";
}

TEST_F(keystone_side_panel_test, XPositionInRenderPixelsMovesEverySelectedPivot) {
    // Positions are stored as fractions of the output and shown in pixels, so the size set here
    // decides what a typed number means.
    services.size = {1920, 1080};
    keystone->create_grid(1, 1, false, false);
    const kvn_keystone2element& element = *keystone->elements().front().target();
    // Pivots 0 and 1 share a column (same x), differ in y.
    const auto selection = pivots_of(element, {0, 1});
    // The body keeps references to this test's locals, so it may only be drawn while they exist.
    // The other tests that replace it rely on the same.
    imgui->body = [&] { keystone->side_panel().draw_pivot_editor(selection, true, true, true); };
    const std::string shown = imgui->frame();
    // A field is shown when the selected pivots agree on its value. Both have the same x, while
    // their y values are 0 and 1.
    EXPECT_NE(shown.find("X Position"), std::string::npos);
    EXPECT_EQ(shown.find("Y Position"), std::string::npos) << "values that differ are not shown";
    EXPECT_NE(shown.find("Color"), std::string::npos);

    // The one entry is written to both pivots, but only its own axis: 960 / 1920 = 0.5 for x,
    // while the y values stay apart.
    ASSERT_TRUE(imgui->enter_text(keystone_panel_imgui::id_of({"X Position##1817"}), "960", true));
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : selection) {
        EXPECT_NEAR(pivot->get_output_position().first, 0.5, 1e-9) << "960 of 1920 pixels";
    }
    EXPECT_NEAR(selection[0]->get_output_position().second, 0.0, 1e-9) << "y kept";
    EXPECT_NEAR(selection[1]->get_output_position().second, 1.0, 1e-9) << "y kept";
}

TEST_F(keystone_side_panel_test, TexturePixelsAreRoundedFromTheRenderSize) {
    // Width and height differ so that a mix-up shows: 125 / 500 = 0.25 is right for v, whereas
    // dividing by the width would give 0.125.
    services.size = {1000, 500};
    keystone->create_grid(1, 1, false, false);
    const kvn_keystone2element& element = *keystone->elements().front().target();
    const auto selection = pivots_of(element, {3});
    imgui->body = [&] { keystone->side_panel().draw_pivot_editor(selection, true, false, false); };
    const std::string shown = imgui->frame();
    EXPECT_EQ(shown.find("X Position"), std::string::npos) << "no position without the flag";
    ASSERT_TRUE(imgui->enter_text(keystone_panel_imgui::id_of({"uv (v in px)##1866"}), "125", true));
    EXPECT_NEAR(selection[0]->get_v(), 0.25, 1e-9);
    EXPECT_NEAR(selection[0]->get_u(), 1.0, 1e-9) << "u kept";
}

TEST_F(keystone_side_panel_test, AnEmptySelectionDrawsNoEditor) {
    // All flags are on, so the empty selection alone keeps the fields away.
    imgui->body = [&] { keystone->side_panel().draw_pivot_editor({}, true, true, true); };
    EXPECT_EQ(imgui->frame().find("Position"), std::string::npos);
}

TEST_F(keystone_side_panel_test, TheAnimationTitleChangesOnEnterOnly) {
    kvn_animationcontroller& controller = keystone->animation_controller();
    controller.set_title("Sunrise");
    imgui->set_open(keystone_panel_imgui::id_of({"Pivot Animation##1647"}), true);
    // The title field has a blank as its label, so its id is made from that single space.
    const ImGuiID field = keystone_panel_imgui::id_of({" "});

    ASSERT_TRUE(imgui->click(field));
    // The field opens with the present title in it; selecting everything makes the typed text
    // replace it instead of joining it.
    imgui->select_all();
    imgui->type("Dusk");
    EXPECT_EQ(controller.get_title(), "Sunrise") << "typing alone changes nothing";
    // A click in the far corner takes the focus from the field. The frame after it gives the panel
    // the chance to act on the end of the edit, which must not store the text.
    imgui->click_at(ImVec2(keystone_panel_imgui::width - 5.0f, keystone_panel_imgui::height - 5.0f));
    imgui->frame();
    EXPECT_EQ(controller.get_title(), "Sunrise") << "leaving the field without Enter drops the text";

    ASSERT_TRUE(imgui->click(field));
    imgui->select_all();
    imgui->type("Dusk");
    imgui->tap(ImGuiKey_Enter);
    EXPECT_EQ(controller.get_title(), "Dusk");
}

TEST_F(keystone_side_panel_test, MonitorsZoomOutOnceAndLeaveOnlyProxiesShownUntilElementsRebuild) {
    std::vector<float> zooms;
    // Stands in for the zoom of the mapping view and records each call, so the test can count
    // them.
    keystone->side_panel().zoom_mapping_view = [&zooms](float f) { zooms.push_back(f); };
    const ImGuiID monitors = keystone_panel_imgui::id_of({"Monitors and Output##1654"});
    imgui->set_open(monitors, true);
    // Two frames with the section open but one zoom: it belongs to the first opening, not to every
    // frame drawn.
    imgui->frame();
    imgui->frame();
    EXPECT_EQ(zooms, std::vector<float>{-0.5f});
    EXPECT_TRUE(keystone->output_layout_mode);
    // While this section is open the editor shows only types 6 and 7. The output is checked for
    // type 6 alone, which also stays there after the section is closed.
    EXPECT_EQ(keystone->editor_types, (std::set<std::int32_t>{6, 7}));
    EXPECT_TRUE(keystone->output_types.contains(6));

    imgui->set_open(monitors, false);
    imgui->frame();
    EXPECT_FALSE(keystone->output_layout_mode);
    EXPECT_TRUE(keystone->editor_types.empty()) << "nothing shown until the Elements section is open";
    EXPECT_TRUE(keystone->output_types.contains(6));

    imgui->set_open(monitors, true);
    imgui->frame();
    EXPECT_EQ(zooms.size(), 1u) << "later openings do not zoom again";

    // Opening "Elements" after "Monitors and Output" is closed brings the same five types back in
    // both sets, and drops 6 from the output and the editor.
    imgui->set_open(monitors, false);
    imgui->set_open(keystone_panel_imgui::id_of({"Elements##2047"}), true);
    imgui->frame();
    EXPECT_EQ(keystone->editor_types, (std::set<std::int32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(keystone->output_types, (std::set<std::int32_t>{0, 2, 3, 4, 5}));
}

TEST_F(keystone_side_panel_test, ARowDroppedOnAnotherTakesItsPlace) {
    // The new elements are numbered from 1 and stored in that order, while the row ids below carry
    // the index from 0: "Element 1##0" is the first in the list.
    keystone->create_grid(3, 1, false, false);
    imgui->set_open(keystone_panel_imgui::id_of({"Elements##2047"}), true);
    // Rows are drawn from the last element down: Element 3 first.
    const auto from = imgui->locate(keystone_panel_imgui::id_of({"Element 1##0"}));
    const auto to = imgui->locate(keystone_panel_imgui::id_of({"Element 3##2"}));
    ASSERT_TRUE(from && to);
    // Confirms that the row of the last element is drawn above the first, so the drag below goes
    // upwards on screen but towards the end of the list.
    EXPECT_LT(to->y, from->y);
    // On the labels, clear of the arrows (a press on an arrow opens the row).
    imgui->drag(ImVec2(from->x + 40.0f, from->y), ImVec2(to->x + 40.0f, to->y));
    // Element 1 leaves index 0, the other two move down by one, and it takes index 2, where
    // Element 3 was.
    EXPECT_EQ(element_names(), (std::vector<std::string>{"Element 2", "Element 3", "Element 1"}));
}

TEST_F(keystone_side_panel_test, SelectedGridPivotsShowThePivotsSectionInPlaceOfTheElements) {
    keystone->create_grid(1, 1, false, false);
    const kvn_keystone2element& element = *keystone->elements().front().target();
    imgui->set_open(keystone_panel_imgui::id_of({"Elements##2047"}), true);
    // The section is set open before it is drawn, so that its fields appear in the first frame
    // after a pivot is selected.
    imgui->set_open(keystone_panel_imgui::id_of({"Pivots##1779"}), true);
    EXPECT_NE(imgui->frame().find("Element 1"), std::string::npos);
    // The selection is kept outside the panel, and the next frame picks it up: the pivot fields
    // appear and the list of elements is no longer drawn, though its section was left open.
    kvn_selectablepivot<kvn_keystone2pivot>::select(element.pivots.at(0).target(), true);
    const std::string shown = imgui->frame();
    EXPECT_EQ(shown.find("Element 1"), std::string::npos);
    EXPECT_NE(shown.find("X Position"), std::string::npos);
}

TEST_F(keystone_side_panel_test, AnimationButtonsStoreStatesAndSwapTheSelectionWithTheAnimatedSet) {
    keystone->create_grid(1, 1, false, false);
    const kvn_keystone2element& element = *keystone->elements().front().target();
    kvn_animationcontroller& controller = keystone->animation_controller();
    imgui->set_open(keystone_panel_imgui::id_of({"Pivot Animation##1647"}), true);
    kvn_keystone2pivot& moved = *element.pivots.at(0).target();
    kvn_selectablepivot<kvn_keystone2pivot>::select_list(pivots_of(element, {0, 3}));

    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Set Selection##2148"})));
    EXPECT_EQ(controller.animation_set().size(), 2u) << "the selected pivots become the animated set";
    // A state stores where the animated pivots stand at the click, so the pivot must be moved
    // between the two buttons. It is at x = 0 for the first state and at 0.2 for the second.
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"State 1##2143"})));
    moved.set_output_position({0.2, 0.0});
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"State 2##2146"})));
    EXPECT_EQ(moved.get_states().size(), 2u);
    // Setting the value and calling update() moves the pivots: 0 + 0.5 * (0.2 - 0) = 0.1. The wide
    // tolerance allows for the value being a float.
    controller.setValue(0.5f);
    controller.update();
    EXPECT_NEAR(moved.get_output_position().first, 0.1, 1e-6) << "half way between the two states";

    // Another pivot is selected so that "Show Selection" has something to replace; with pivots 0
    // and 3 still selected it could do nothing and pass.
    kvn_selectablepivot<kvn_keystone2pivot>::select_list(pivots_of(element, {1}));
    EXPECT_TRUE(services.modal_dialogs.boxes().empty()) << "an empty set is set without asking";
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Show Selection##2151"})));
    const auto selected = kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected();
    ASSERT_EQ(selected.size(), 2u) << "the animated pivots become the selection";
    // The order of the selection is not fixed, so each entry only has to be one of the two
    // animated pivots.
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : selected) {
        EXPECT_TRUE(pivot.target() == element.pivots[0].target() || pivot.target() == element.pivots[3].target());
    }
}

TEST_F(keystone_side_panel_test, SingleElementCreateAppendsTheChosenKind) {
    kvn_keystone2_side_panel& panel = keystone->side_panel();
    imgui->set_open(keystone_panel_imgui::id_of({"Create##1641"}), true);
    const std::size_t before = keystone->elements().size();
    // Pairs the place in the menu of kinds with the type the new element must report.
    struct kind_case {
        int index;
        std::int32_t type;
    };
    // The 3D element and the grabbers need a GL context: their menu entries
    // are tested with them.
    for (const kind_case& c : std::vector<kind_case>{{0, 0}, {2, 2}, {3, 3}}) {
        panel.element_kind_index = c.index;
        // Unlike the grid button, this one adds to the list, so the new element is the last, and
        // the final count is the old one plus three.
        ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Create##1767"})));
        EXPECT_EQ(keystone->elements().back().target()->get_type(), c.type) << "kind " << c.index;
    }
    EXPECT_EQ(keystone->elements().size(), before + 3);
}

TEST_F(keystone_side_panel_test, ALongTitleIsCutOnACharacterBoundary) {
    kvn_animationcontroller& controller = keystone->animation_controller();
    wxString long_title;
    // Each character takes two bytes, so a cut at the 63 bytes the field can hold falls in the
    // middle of the 32nd. Only 31 characters, 62 bytes, are whole.
    for (int i = 0; i < 40; ++i) long_title += wxString::FromUTF8("\xC3\xA9");  // 40 x e-acute, 80 bytes
    controller.set_title(long_title);
    imgui->set_open(keystone_panel_imgui::id_of({"Pivot Animation##1647"}), true);
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({" "})));
    // Nothing is typed: Enter alone stores the text as the field holds it, which is how the
    // shortened title reaches the controller.
    imgui->tap(ImGuiKey_Enter);
    EXPECT_EQ(controller.get_title(), long_title.Left(31)) << "63 bytes hold 31 whole characters";
}

TEST_F(keystone_side_panel_test, ChangingAnAnimatedSetAsksAndKeepsItsMembers) {
    keystone->create_grid(1, 1, false, false);
    const kvn_keystone2element& element = *keystone->elements().front().target();
    kvn_animationcontroller& controller = keystone->animation_controller();
    imgui->set_open(keystone_panel_imgui::id_of({"Pivot Animation##1647"}), true);
    // Starts with a set of one pivot that has one stored state, so that both the set and its
    // states can be seen to stay or go.
    kvn_selectablepivot<kvn_keystone2pivot>::select_list(pivots_of(element, {0}));
    const ImGuiID set_selection = keystone_panel_imgui::id_of({"Set Selection##2148"});
    ASSERT_TRUE(imgui->click(set_selection));
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"State 1##2143"})));
    const kvn_keystone2pivot& first = *element.pivots[0].target();
    ASSERT_EQ(first.get_states().size(), 1u);

    kvn_selectablepivot<kvn_keystone2pivot>::select_list(pivots_of(element, {2}));
    // The answer has to be ready before the click, because the question is asked while the click
    // is handled.
    services.modal_dialogs.answer_box(wxID_NO);
    ASSERT_TRUE(imgui->click(set_selection));
    ASSERT_EQ(services.modal_dialogs.boxes().size(), 1u);
    EXPECT_EQ(services.modal_dialogs.boxes()[0].message, "Animation set not empty, do you want to change?");
    EXPECT_EQ(services.modal_dialogs.boxes()[0].caption, "Change animation set");
    EXPECT_EQ(controller.animation_set().size(), 1u) << "No changes nothing";
    EXPECT_EQ(first.get_states().size(), 1u);

    // Nothing is selected now, so after Yes there is nothing to add. The states are forgotten all
    // the same.
    kvn_selectablepivot<kvn_keystone2pivot>::deselect_all(true);
    services.modal_dialogs.answer_box(wxID_YES);
    ASSERT_TRUE(imgui->click(set_selection));
    // Boxes add up over the test: the question answered No, the question answered Yes, then the
    // notice, which is why the notice has index 2.
    ASSERT_EQ(services.modal_dialogs.boxes().size(), 3u);
    EXPECT_EQ(services.modal_dialogs.boxes()[2].message, "No pivots selected");
    EXPECT_TRUE(first.get_states().empty()) << "Yes forgets the states";
    EXPECT_EQ(controller.animation_set().size(), 1u) << "the old members stay";

    kvn_selectablepivot<kvn_keystone2pivot>::select_list(pivots_of(element, {2}));
    services.modal_dialogs.answer_box(wxID_YES);
    ASSERT_TRUE(imgui->click(set_selection));
    // Yes does not start a new set: pivot 2 joins pivot 0, which has been a member since the first
    // click.
    EXPECT_EQ(controller.animation_set().size(), 2u) << "the selected pivots join the old ones";
}

}  // namespace
