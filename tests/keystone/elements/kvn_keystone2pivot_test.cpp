// The keystone grid pivot: animation states, its "Keystone2Pivot" element,
// notifications from itself and its UV handle, silent undo and its OSC
// reply.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "keystone/elements/kvn_pivot_apply_scope.h"
#include "keystone/kvn_keystone_pivot_fixture.h"
#include "widgetkinds/animation/kvn_animation_set.h"

namespace {

using kvn_keystone_test::pivot_test;

class KeystonePivotAnimation : public pivot_test {};

// State 0 is black at x 0 and state 1 is orange at x 1, so x and red both equal the blend factor
// and one number per case checks position and colour.
TEST_F(KeystonePivotAnimation, PositionsBetweenAndBeyondTheStates) {
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_position_xy(0.0f, 0.0f);
    pivot.set_color({0.0f, 0.0f, 0.0f, 1.0f});
    pivot.store_state(0);
    pivot.set_position_xy(1.0f, 0.0f);
    pivot.set_color({1.0f, 0.5f, 0.0f, 1.0f});
    pivot.store_state(1);

    struct apply_case {
        float position;
        float x;    // expected pivot x
        float red;  // expected red channel
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows depend on their order. The third puts the pivot back on state 0, and the last three
    // show that nothing was applied by still finding it there.
    const std::vector<apply_case> cases = {
        {0.25f, 0.25f, 0.25f},  // between states 0 and 1
        {1.5f, 1.0f, 1.0f},     // between the last state and the count: the last state
        {0.0f, 0.0f, 0.0f},     // an integer position gives that state exactly
        {2.5f, 0.0f, 0.0f},     // past the count: unchanged (still state 0)
        {-0.1f, 0.0f, 0.0f},    // negative: unchanged
        {nan, 0.0f, 0.0f},      // not a number: unchanged
    };
    for (const apply_case& c : cases) {
        pivot.apply_position(c.position);
        EXPECT_FLOAT_EQ(pivot.get_x(), c.x) << "position " << c.position;
        EXPECT_FLOAT_EQ(pivot.get_y(), 0.0f) << "position " << c.position;
        EXPECT_FLOAT_EQ(pivot.get_color().r, c.red) << "position " << c.position;
    }
}

// Covers the edges of the state list: applying with no states, storing at a negative index, and
// storing past the end, which fills the gap with the pivot's present values.
TEST_F(KeystonePivotAnimation, StoringFillsTheListAndANegativeNumberStoresNothing) {
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_position_xy(0.3f, 0.7f);
    pivot.set_color({0.2f, 0.4f, 0.6f, 0.8f});
    pivot.apply_position(0.0f);  // no states: nothing happens
    EXPECT_FLOAT_EQ(pivot.get_x(), 0.3f);

    pivot.store_state(-1);
    EXPECT_TRUE(pivot.get_states().empty());
    pivot.store_state(1);
    ASSERT_EQ(pivot.get_states().size(), 2u) << "state 1 into an empty list stores states 0 and 1";
    // Moves the pivot away first. States 0 and 1 are equal, so halfway between them must bring
    // back 0.3 and 0.7, and a pivot left alone would still read 0.9.
    pivot.set_position_xy(0.9f, 0.9f);
    pivot.apply_position(0.5f);
    EXPECT_FLOAT_EQ(pivot.get_x(), 0.3f);
    EXPECT_FLOAT_EQ(pivot.get_y(), 0.7f);
    EXPECT_FLOAT_EQ(pivot.get_color().b, 0.6f);
    pivot.clear_states();
    EXPECT_TRUE(pivot.get_states().empty());
}

// An animation controller's set, as far as the objects see it.
class pivot_test_animation_set final : public kvn_animation_set {
public:
    // Records the pointer only. The object is on its way out when it calls this, so the tests
    // compare the address and do not use the object behind it.
    void remove_animateable(kvn_animateablebase* object) override { removed.push_back(object); }
    std::vector<kvn_animateablebase*> removed;
};

TEST_F(KeystonePivotAnimation, APivotThatGoesLeavesItsController) {
    // Declared in the test body, so it is still alive when the pivot calls it from its own
    // destruction.
    pivot_test_animation_set controller;
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_controller(&controller);
    // The conversion to the base class has to happen while the pivot exists; after pivots.empty()
    // the reference is dangling and only this saved address may be compared.
    kvn_animateablebase* as_animateable = &pivot;
    pivots.empty();
    EXPECT_EQ(controller.removed, std::vector<kvn_animateablebase*>{as_animateable});
}

class KeystonePivotXml : public pivot_test {
protected:
    // Joins the names in document order with a space after each one, the last included, which is
    // why the expected strings end in a space.
    static std::string names_of_children(const TiXmlElement& element) {
        std::string names;
        for (const TiXmlElement* c = element.FirstChildElement(); c; c = c->NextSiblingElement()) {
            names += std::string(c->Value()) + " ";
        }
        return names;
    }
    static std::string attribute_names(const TiXmlElement& element) {
        std::string names;
        for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
            names += std::string(a->Name()) + " ";
        return names;
    }
    // The element as text, without the widget identifiers (each pivot has
    // its own).
    static std::string printed_without_ids(const TiXmlElement& element) {
        // The pattern begins with a space and takes digits only, so it removes a whole attribute
        // named id and leaves longer names that end in "id" alone.
        TiXmlPrinter printer;
        element.Accept(&printer);
        return std::regex_replace(std::string(printer.CStr()), std::regex(R"( id="[0-9]+")"), "");
    }
    static TiXmlElement parsed(const char* text) {
        TiXmlDocument document;
        document.Parse(text);
        EXPECT_FALSE(document.Error()) << text;
        // Returns a copy, because the document owns its root element and is destroyed at the end
        // of this function.
        return *document.RootElement();
    }
};

// Stores a pivot twice, first without states to pin the layout and then with two, and loads the
// second element into another pivot to compare values and text.
TEST_F(KeystonePivotXml, SavesInOrderAndLoadsBackIntoAnotherPivot) {
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_uv_position({0.25, 0.75});
    pivot.set_position_xy(-0.5f, 0.5f);
    pivot.set_color({1.0f, 0.5f, 0.25f, 1.0f});
    TiXmlElement parent("Keystone2Element");
    pivot.store_xml(&parent);
    const TiXmlElement* first = parent.FirstChildElement("Keystone2Pivot");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(attribute_names(*first), "u_coord v_coord ");
    EXPECT_EQ(names_of_children(*first), "color Pivot Animateable ") << "a pivot without states writes an empty one";
    EXPECT_EQ(first->FirstChildElement("Animateable")->FirstChildElement(), nullptr);

    // State 0 takes the position (-0.5, 0.5) and state 1 takes (0.5, -0.5). The opposite signs
    // expose swapped states or swapped coordinates after loading.
    pivot.store_state(0);
    pivot.set_position_xy(0.5f, -0.5f);
    pivot.store_state(1);
    TiXmlElement with_states("Keystone2Element");
    pivot.store_xml(&with_states);

    // A separate pivot that has none of these values yet, so whatever matches below came from the
    // element.
    kvn_keystone2pivot& copy = grid_pivot(2);
    copy.load_xml(with_states.FirstChildElement("Keystone2Pivot"), 0);
    EXPECT_EQ(copy.get_base_position(), (std::pair<double, double>{0.25, 0.75}));
    EXPECT_FLOAT_EQ(copy.get_x(), 0.5f);
    EXPECT_FLOAT_EQ(copy.get_y(), -0.5f);
    EXPECT_FLOAT_EQ(copy.get_color().g, 0.5f);
    ASSERT_EQ(copy.get_states().size(), 2u);
    EXPECT_DOUBLE_EQ(copy.get_states()[0].transX, -0.5);
    EXPECT_DOUBLE_EQ(copy.get_states()[1].transY, -0.5);
    TiXmlElement again("Keystone2Element");
    copy.store_xml(&again);
    // Comparing the text also covers the order of attributes and children and the contents of both
    // states, beyond the fields checked one by one above.
    EXPECT_EQ(printed_without_ids(with_states), printed_without_ids(again))
        << "a loaded pivot saves back the same element";
}

// Missing values are not treated alike: u and v fall back to 0, while a colour channel or transX
// keeps what the pivot had. NaN and infinity follow the same rule as absence.
TEST_F(KeystonePivotXml, MissingAndNonFiniteNumbersReadLikeMissingOnes) {
    struct load_case {
        const char* xml;
        double u;
        double v;
        float red;
        float x;
    };
    const std::vector<load_case> cases = {
        {R"(<Keystone2Pivot v_coord="0.5"/>)", 0.0, 0.5, 0.1f, 0.2f},
        {R"(<Keystone2Pivot u_coord="nan" v_coord="inf"><color r="nan" g="1"/></Keystone2Pivot>)", 0.0, 0.0, 0.1f,
         0.2f},
        {R"(<Keystone2Pivot u_coord="-inf" v_coord="0.25"><color r="0.75"/><Pivot transX="nan"/></Keystone2Pivot>)",
         0.0, 0.25, 0.75f, 0.2f},
        {R"(<Keystone2Pivot u_coord="1"><Pivot transX="0.6"/></Keystone2Pivot>)", 1.0, 0.0, 0.1f, 0.6f},
    };
    for (const load_case& c : cases) {
        kvn_keystone2pivot& pivot = grid_pivot();
        // The starting values tell the two rules apart. A u or v that was kept would read 0.9, and
        // a red or x that was reset would no longer read 0.1 or 0.2.
        pivot.set_uv_position({0.9, 0.9});
        pivot.set_position_xy(0.2f, 0.3f);
        pivot.set_color({0.1f, 0.1f, 0.1f, 1.0f});
        const TiXmlElement element_read = parsed(c.xml);
        pivot.load_xml(&element_read, 0);
        EXPECT_DOUBLE_EQ(pivot.get_u(), c.u) << c.xml;
        EXPECT_DOUBLE_EQ(pivot.get_v(), c.v) << c.xml;
        EXPECT_FLOAT_EQ(pivot.get_color().r, c.red) << c.xml;
        EXPECT_FLOAT_EQ(pivot.get_x(), c.x) << c.xml;
        EXPECT_TRUE(std::isfinite(pivot.get_color().g)) << c.xml;
    }
}

// Loading appends: the state stored here stays at index 0 and the two AnimateableState elements
// land at 1 and 2. The element named Other adds nothing.
TEST_F(KeystonePivotXml, AStateWithoutACoordinateKeepsThePivotsAndAddsToTheList) {
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_position_xy(0.2f, 0.3f);
    pivot.store_state(0);
    const TiXmlElement element_read =
        parsed(R"(<Keystone2Pivot><Pivot transX="0.2" transY="0.3"/><Animateable>)"
               R"(<AnimateableState transY="0.9"><color r="1" g="0" b="0" a="1"/></AnimateableState>)"
               R"(<AnimateableState transX="nan"/><Other transX="5"/></Animateable></Keystone2Pivot>)");
    pivot.load_xml(&element_read, 0);
    const auto& states = pivot.get_states();
    ASSERT_EQ(states.size(), 3u) << "the list is not emptied first; other elements are skipped";
    // The state holds doubles but takes over the pivot's float, so the expected value is 0.2f
    // widened, which is not the double 0.2.
    EXPECT_DOUBLE_EQ(states[1].transX, static_cast<double>(0.2f)) << "a missing transX keeps the pivot's x";
    EXPECT_DOUBLE_EQ(states[1].transY, 0.9);
    EXPECT_FLOAT_EQ(states[1].color.r, 1.0f);
    EXPECT_DOUBLE_EQ(states[2].transX, static_cast<double>(0.2f)) << "a NaN transX reads like a missing one";
    EXPECT_DOUBLE_EQ(states[2].transY, static_cast<double>(0.3f));
}

class KeystonePivotNotify : public pivot_test {};

TEST_F(KeystonePivotNotify, AUvHandleDragReachesTheElementThroughItsGridPivot) {
    kvn_keystone2pivot& pivot = grid_pivot();
    kvn_keystone2pivot_uv& handle = pivot.get_uv_handle();
    handle.set_position_xy(0.5f, 0.5f);
    // Drops whatever the setup above may have reported, so the list covers the drag alone.
    element->heard.clear();
    send(handle, kvn_mouse_kind::press, 10, 10);
    // The press selects the handle, which puts it among the pivots that move_selection shifts. The
    // grid pivot stays unselected and therefore is not dragged along.
    EXPECT_TRUE(kvn_selectablepivot<kvn_keystone2pivot_uv>::is_selected(&handle));
    EXPECT_FALSE(kvn_selectablepivot<kvn_keystone2pivot>::is_selected(&pivot));
    // What a drag move does to the selection (the pixel scale comes from a
    // drawn frame, which these tests have not).
    kvn_pivot::move_selection(0.25, 0.0, false);
    EXPECT_GT(element->mesh_dirty_marks, 0) << "a moving UV handle marks the mesh dirty";
    EXPECT_EQ(element->heard_kind(kvn_pivot::kind_moving), 0) << "and sends no moving notification";
    send(handle, kvn_mouse_kind::release, 30, 20);
    // 0.5 plus the 0.25 from move_selection. The release lies at another pixel than the press, yet
    // adds no movement of its own.
    EXPECT_FLOAT_EQ(handle.get_x(), 0.75f);
    ASSERT_GE(element->heard_kind(kvn_pivot::kind_moved), 1);
    // Checks the sender of each report: a handle that notified the element directly would carry an
    // id other than the grid pivot's index.
    for (const t_widget_notification& n : element->heard) {
        EXPECT_EQ(n.id, static_cast<float>(target_index)) << "every report comes from the grid pivot";
    }
}

// Unlike its UV handle, a grid pivot does send a moving notification, one for the single call of
// move_selection. The moved notification comes only with the drag event that follows.
TEST_F(KeystonePivotNotify, APivotDragMarksTheMeshAndReportsMovingAndChanged) {
    kvn_keystone2pivot& pivot = grid_pivot();
    element->heard.clear();
    send(pivot, kvn_mouse_kind::press, 10, 10);
    EXPECT_TRUE(kvn_selectablepivot<kvn_keystone2pivot>::is_selected(&pivot));
    kvn_pivot::move_selection(0.25, 0.0, false);
    EXPECT_GT(element->mesh_dirty_marks, 0);
    EXPECT_EQ(element->heard_kind(kvn_pivot::kind_moving), 1);
    EXPECT_EQ(element->heard_kind(kvn_pivot::kind_moved), 0);
    send(pivot, kvn_mouse_kind::drag, 30, 20);
    EXPECT_EQ(element->heard_kind(kvn_pivot::kind_moved), 1) << "each drag move reports a change";
}

// set_undo_state writes UV position, position and colour, and must notify once at most: not at all
// inside an apply scope, and once when called on its own.
TEST_F(KeystonePivotNotify, UndoIsSilentWhileAnElementAppliesItsState) {
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_uv_position({0.1, 0.2});
    pivot.set_position_xy(0.3f, 0.4f);
    pivot.set_color({1.0f, 0.0f, 0.0f, 1.0f});
    const auto before = pivot.get_undo_state();
    pivot.set_uv_position({0.9, 0.9});
    pivot.set_position_xy(0.9f, 0.9f);
    pivot.set_color({0.0f, 1.0f, 0.0f, 1.0f});

    element->heard.clear();
    {
        // Raises the counter for as long as it lives. The inner braces end it before the checks,
        // which expect the counter back at 0.
        const kvn_pivot_apply_scope element_applying;
        pivot.set_undo_state(before);
    }
    EXPECT_TRUE(element->heard.empty()) << "no change notification while the counter is above 0";
    EXPECT_EQ(kvn_keystone2pivot::pivot_apply_counter, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(pivot.get_u()), 0.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(pivot.get_v()), 0.2f);
    EXPECT_FLOAT_EQ(pivot.get_y(), 0.4f);
    EXPECT_FLOAT_EQ(pivot.get_color().r, 1.0f);

    // Applying the pivot's own present state still notifies. One report, not one per restored
    // value, shows that the separate setters were held back.
    pivot.set_undo_state(pivot.get_undo_state());
    EXPECT_EQ(element->heard_kind(kvn_pivot::kind_moved), 1) << "alone, one notification at the end";
    // A null state throws, and the counter must be back at 0 even on that path; if it stayed
    // raised, later changes of any pivot would go unreported.
    EXPECT_THROW(pivot.set_undo_state(nullptr), std::runtime_error);
    EXPECT_EQ(kvn_keystone2pivot::pivot_apply_counter, 0);
}

// The stored position is the output position minus that of the element: 1.0 - 0.5 gives 0.5 and
// 1.0 - (-0.25) gives 1.25. Reading adds the element position again.
TEST_F(KeystonePivotNotify, OutputPositionIsRelativeToTheElementPivot) {
    kvn_keystone2pivot& pivot = grid_pivot(7);
    EXPECT_EQ(pivot.get_name(), "7");
    element->element_position = {0.5, -0.25};
    pivot.set_output_position({1.0, 1.0});
    EXPECT_FLOAT_EQ(pivot.get_x(), 0.5f);
    EXPECT_FLOAT_EQ(pivot.get_y(), 1.25f);
    EXPECT_EQ(pivot.get_output_position(), (std::pair<double, double>{1.0, 1.0}));
    element->edit_mode = 1;
    EXPECT_FALSE(pivot.is_owner_in_pivot_mode());
    element->edit_mode = 2;
    EXPECT_TRUE(pivot.is_owner_in_pivot_mode());
}

// The registry is the owner and create returns a weak reference, so emptying the registry destroys
// the pivot and the reference tests false instead of dangling.
TEST_F(KeystonePivotNotify, TheRegistryKeepsPivotsUntilItIsEmptied) {
    kvn_wptr<kvn_keystone2pivot> kept = pivots.create(element.get(), 1);
    EXPECT_EQ(pivots.pivots().size(), 1u);
    pivots.empty();
    EXPECT_TRUE(pivots.pivots().empty());
    EXPECT_FALSE(kept) << "weak references go empty with the registry";
}

}  // namespace
