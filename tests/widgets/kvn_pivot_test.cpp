// The pivot's own history and the global undo step of a drag, its remote
// values through "xposition" and "yposition", and its "Pivot" element.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <limits>
#include <string>
#include <vector>

#include "kvn_pivots_fixture.h"
#include "widgets/undo/undo_group_scope.h"

namespace {

using kvn_test::placed_pivot;

// Follows what a pivot records and reports when it is dragged, moved by code, driven through its
// child widgets or loaded from XML. Two histories take part: each pivot keeps its own states,
// while the global history groups the pivots changed in one frame into a single step. Undoing that
// step calls undo on every pivot in it, and each goes back to its previous state. A pivot
// therefore needs an initial state before a drag can be undone, which move_to or a first load
// provides.
const char* const redo_beyond_history = "Warning: template <class T> class kvn_undoable::redo() - redo beyond history";

class PivotUndo : public kvn_test::pivot_test {
protected:
    // Undo and redo are the same call with the two stacks swapped and the other member function
    // passed, so a step that is undone becomes available to redo.
    void undo_step() { undo_redo_group(history.undo_stack, history.redo_stack, &kvn_widget::undo, history.beeper()); }
    void redo_step() { undo_redo_group(history.redo_stack, history.undo_stack, &kvn_widget::redo, history.beeper()); }
    // What one drawn frame does around the changes in it.
    template <class Changes>
    static void in_one_frame(Changes changes) {
        // The guard has to outlive the changes: the objects gathered while it is alive become one
        // step on the undo stack when it goes out of scope.
        undo_group_scope frame(undo_step::needs_every_object);
        changes();
    }
    kvn_test::log_recorder log;
};

TEST_F(PivotUndo, OneGlobalUndoTakesEveryDraggedPivotBack) {
    placed_pivot& a = make(0.1f, 0.1f);
    placed_pivot& b = make(0.4f, 0.4f, false, 200.0f, 0.0f);
    // Records the first state of each pivot, as setting the position in make() does not. Without
    // it the release would leave one state, and undo does nothing with a single state.
    a.move_to(0.1f, 0.1f);
    b.move_to(0.4f, 0.4f);
    EXPECT_TRUE(history.pending_step.objects.empty()) << "move_to stays out of the global history";
    kvn_pivot::set_selection({&a, &b});
    in_one_frame([&] {
        send(a, kvn_mouse_kind::press, 50, 50);
        send(a, kvn_mouse_kind::drag, 70, 60);
        // Both moves count from the press at (50, 50), so the total is 30 and 20 pixels, not the
        // sum of the two drags. A ends at x = 0.1 + 0.3 = 0.4 and B at y = 0.4 + 0.2 = 0.6.
        send(a, kvn_mouse_kind::drag, 80, 70);
        EXPECT_EQ(a.states(), 1u) << "a drag records nothing until it ends";
        send(a, kvn_mouse_kind::release, 80, 70);
    });
    EXPECT_EQ(a.states(), 2u);
    EXPECT_EQ(b.states(), 2u);
    ASSERT_EQ(history.undo_stack.size(), 1u);
    undo_step();
    EXPECT_FLOAT_EQ(a.get_x(), 0.1f);
    EXPECT_FLOAT_EQ(b.get_y(), 0.4f);
    // The count runs from the start of the test, so it also shows that neither move_to nor the
    // drag and its release sent a moved report for A.
    EXPECT_EQ(heard(1, kvn_pivot::kind_moved), 1) << "the undone state reports the move";
    redo_step();
    EXPECT_NEAR(a.get_x(), 0.4f, 1e-5);
    EXPECT_NEAR(b.get_y(), 0.6f, 1e-5);
    log.clear();
    // Called on the pivot itself, past its newest state: the position stays and one debug message
    // is logged. The log is cleared first because the whole list is compared.
    a.redo();
    EXPECT_EQ(log.texts(wxLOG_Debug), std::vector<std::string>{redo_beyond_history});
    EXPECT_NEAR(a.get_x(), 0.4f, 1e-5);
}

TEST_F(PivotUndo, WhatRecordsAStateAndWhatDoesNot) {
    placed_pivot& a = make(0.2f, 0.2f);
    placed_pivot& b = make(0.6f, 0.6f, false, 200.0f, 0.0f);
    a.undo();
    EXPECT_EQ(a.states(), 0u);
    a.move_to(0.2f, 0.2f);
    a.undo();
    EXPECT_FLOAT_EQ(a.get_x(), 0.2f) << "undo after a single state does nothing";

    // A right release records nothing; a release of an unselected pivot
    // neither.
    kvn_pivot::set_selected(&a, true);
    send(a, kvn_mouse_kind::right_release, 50, 50);
    send(b, kvn_mouse_kind::release, 250, 50);
    EXPECT_EQ(a.states(), 1u);
    EXPECT_EQ(b.states(), 0u);

    // move_selection with undo: a state and a moved report for each member.
    kvn_pivot::set_selected(&b, true);
    kvn_pivot::remember_selection_positions();
    kvn_pivot::move_selection(0.1, 0.0, true);
    EXPECT_EQ(a.states(), 2u);
    EXPECT_EQ(b.states(), 1u);
    EXPECT_EQ(heard(1, kvn_pivot::kind_moved) + heard(2, kvn_pivot::kind_moved), 2);
    // No frame scope is open here, so both pivots wait in the pending step instead of becoming an
    // entry on the undo stack.
    EXPECT_EQ(history.pending_step.objects.size(), 2u);

    // Suspended recording keeps mode 0 out, but move_to still records.
    history.suspend(true);
    kvn_pivot::store_selection_undo_states(&a);
    a.move_to_d({0.5, 0.5});
    history.suspend(false);
    // The third state comes from move_to_d alone. Had the suspended call recorded too, A would
    // have 4 states and B 2.
    EXPECT_EQ(a.states(), 3u);
    EXPECT_EQ(b.states(), 1u);
}

class PivotRemote : public kvn_test::pivot_test {
protected:
    // Moving the clock does nothing by itself; the frame update after it is what lets the
    // receivers see that their delay has passed.
    void advance_ms(double ms) {
        kvn_shell::set_engine_time(kvn_shell::engine_time() + ms);
        registry->frame_update();
    }
};

TEST_F(PivotRemote, ReceiversMoveThePivotAfterTheirDelay) {
    placed_pivot& p = make(0.1f, 0.1f);
    kvn_widget& x_child = *p.get_child("xposition").get();
    kvn_widget& y_child = *p.get_child("yposition").get();
    x_child.setValue(0.7f);
    y_child.setValue(0.3f);
    advance_ms(10.0);
    EXPECT_FLOAT_EQ(p.get_x(), 0.1f) << "not before the delay has passed";
    // This makes 11 ms in all, so the delay lies above 10 and at most 11.
    advance_ms(1.0);
    EXPECT_FLOAT_EQ(p.get_x(), 0.7f);
    EXPECT_FLOAT_EQ(p.get_y(), 0.3f);
    EXPECT_EQ(heard(1, kvn_pivot::kind_moved), 2);
}

TEST_F(PivotRemote, OnlyValueNotificationsCountAndEveryOneReportsAMove) {
    placed_pivot& p = make(0.1f, 0.2f);
    const std::vector<t_widget_notification> records = {
        {10002.0f, 0.9f, 0.0f, 4.0f},   // another index: moves nothing, still reports
        {10000.0f, 0.9f, 0.0f, 47.0f},  // another kind: ignored
        {10001.0f, 0.5f, 0.0f, 4.9f},   // kind truncated to 4
    };
    // A record holds the index, the value, an unused-here third field and the kind. Index 10001
    // sets y, and the two values of 0.9 must not reach the pivot.
    for (const auto& r : records) p.receive_notification(r);
    EXPECT_FLOAT_EQ(p.get_x(), 0.1f);
    EXPECT_FLOAT_EQ(p.get_y(), 0.5f);
    EXPECT_EQ(heard(1, kvn_pivot::kind_moved), 2);
}

class PivotXml : public kvn_test::pivot_test {};

TEST_F(PivotXml, StoresTheFourAttributesInOrderThenTheButton) {
    placed_pivot& p = make(0.25f, 0.75f);
    p.set_z(0.5f);
    p.set_scale(2.0f);
    p.setValue(1.0f);
    TiXmlElement parent("Parent");
    p.store_xml(&parent);
    const TiXmlElement* pivot = parent.FirstChildElement("Pivot");
    ASSERT_NE(pivot, nullptr);
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = pivot->FirstAttribute(); a; a = a->Next()) names.emplace_back(a->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"scale", "transX", "transY", "transZ"}));
    // 0.75, like the other values set here, is exact in binary, so the text can be compared
    // literally.
    EXPECT_STREQ(pivot->Attribute("transY"), "0.75");
    ASSERT_NE(pivot->FirstChildElement("Button"), nullptr);

    placed_pivot& copy = make(0.0f, 0.0f);
    copy.load_xml(pivot, 0);
    EXPECT_FLOAT_EQ(copy.get_scale(), 2.0f);
    EXPECT_FLOAT_EQ(copy.get_x(), 0.25f);
    EXPECT_FLOAT_EQ(copy.get_y(), 0.75f);
    EXPECT_FLOAT_EQ(copy.get_z(), 0.5f);
    EXPECT_FLOAT_EQ(copy.get_value(), 1.0f);
}

TEST_F(PivotXml, MissingAndUnreadableValuesKeepTheCurrentOnes) {
    struct xml_case {
        const char* text;
        float x, y, z, scale;
    };
    // Each attribute is judged alone, and the element's name is not checked. A leading number is
    // enough, so "0.75xyz" reads as 0.75, while 1e400 is too large even for a double.
    const std::vector<xml_case> cases = {
        {R"(<Anything transY="0.5"/>)", 0.1f, 0.5f, 0.3f, 1.5f},
        {R"(<Pivot transX="abc" transY="nan" transZ="inf" scale="-inf"/>)", 0.1f, 0.2f, 0.3f, 1.5f},
        {R"(<Pivot transX="0.75xyz" transY="1e400"/>)", 0.75f, 0.2f, 0.3f, 1.5f},
        // Beyond what a float holds: it would read as an infinity.
        {R"(<Pivot transX="1e39" transY="-1e39" transZ="0.25"/>)", 0.1f, 0.2f, 0.25f, 1.5f},
        {R"(<Pivot/>)", 0.1f, 0.2f, 0.3f, 1.5f},
    };
    for (const xml_case& c : cases) {
        SCOPED_TRACE(c.text);
        placed_pivot& p = make(0.1f, 0.2f);
        p.set_z(0.3f);
        p.set_scale(1.5f);
        TiXmlDocument doc;
        doc.Parse(c.text);
        p.load_xml(doc.RootElement(), 0);
        EXPECT_FLOAT_EQ(p.get_x(), c.x);
        EXPECT_FLOAT_EQ(p.get_y(), c.y);
        EXPECT_FLOAT_EQ(p.get_z(), c.z);
        EXPECT_FLOAT_EQ(p.get_scale(), c.scale);
    }
}

TEST_F(PivotXml, TheFirstLoadRecordsTheInitialStateOnly) {
    placed_pivot& p = make(0.0f, 0.0f);
    TiXmlDocument doc;
    doc.Parse(R"(<Pivot transX="0.4" transY="0.6"/>)");
    history.suspend(true);
    p.load_xml(doc.RootElement(), 0);
    history.suspend(false);
    EXPECT_EQ(p.states(), 1u) << "recorded while suspended";
    EXPECT_TRUE(history.pending_step.objects.empty());
    // Recording is no longer suspended, so the count stays at 1 because later loads do not record.
    p.load_xml(doc.RootElement(), 0);
    EXPECT_EQ(p.states(), 1u);
}

}  // namespace
