// Selectable pivots with a kind of the test's own: the kind selection and
// the pivot selection that follows it, with and without Control.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kvn_pivots_fixture.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_selectablepivot.h"

namespace {

// Runs the static selection functions of kvn_selectablepivot on a pivot kind declared here and
// compares two results: the kind selection and the pivot selection that is derived from it. The
// fixture owns three objects in made, and its helpers report selected objects by index, so an
// expectation of {1, 2} names the second and third. Setting host.ctrl plays the part of the
// Control key. A second kind supplies a pivot that is foreign to the first.
class test_point : public kvn_selectablepivot<test_point> {};
class other_point : public kvn_selectablepivot<other_point> {};

using points = kvn_selectablepivot<test_point>;

class SelectablePivot : public kvn_test::pivot_test {
protected:
    void SetUp() override {
        pivot_test::SetUp();
        for (int i = 0; i < 3; ++i) made.push_back(std::make_unique<test_point>());
        kvn_pivot_selection& selection = kvn_app_context::current().pivot_selection();
        // The kind selection is a list of its own beside the pivot selection, so each is cleared
        // by its own call.
        selection.kind_selection<points::kind_selection_set>().clear();
        selection.clear();
    }
    void TearDown() override {
        // Destroying a pivot changes the kind selection, so the objects go while the base fixture
        // is still set up.
        made.clear();
        pivot_test::TearDown();
    }
    // Lends a pointer that made keeps owning. The index is not checked, so the helpers below,
    // which ask for 0 to 2, need all three objects.
    test_point* at(int i) { return made[static_cast<std::size_t>(i)].get(); }
    // Which of the three are in the kind selection and which in the pivot
    // selection.
    std::vector<int> kind_selected() {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (points::is_selected(at(i))) out.push_back(i);
        return out;
    }
    std::vector<int> pivot_selected() {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (kvn_pivot::is_selected(at(i))) out.push_back(i);
        return out;
    }
    std::vector<std::unique_ptr<test_point>> made;
};

TEST_F(SelectablePivot, SelectIsExclusiveUnlessControlIsHeldOrTheObjectIsSelected) {
    points::select(at(0), true);
    // Without Control an unselected object replaces the selection: {0} becomes {1}.
    points::select(at(1), true);
    EXPECT_EQ(kind_selected(), std::vector<int>{1});
    host.ctrl = true;
    points::select(at(2), true);
    EXPECT_EQ(kind_selected(), (std::vector<int>{1, 2}));
    host.ctrl = false;
    points::select(at(1), true);
    EXPECT_EQ(kind_selected(), (std::vector<int>{1, 2})) << "an already selected object keeps the others";
    // With false as second argument the object is added even without Control, from {1, 2} to {0,
    // 1, 2}.
    points::select(at(0), false);
    EXPECT_EQ(kind_selected(), (std::vector<int>{0, 1, 2}));
    points::set_selected(at(1), false);
    EXPECT_EQ(kind_selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(pivot_selected(), (std::vector<int>{0, 2})) << "the pivot selection follows";
    EXPECT_EQ(points::get_all_selected().size(), 2u);
    EXPECT_EQ(points::get_selection_copy().size(), 2u);
}

TEST_F(SelectablePivot, SelectingOneKindDropsOtherPivotsFromThePivotSelection) {
    auto stranger = std::make_unique<other_point>();
    kvn_selectablepivot<other_point>::select(stranger.get(), true);
    points::select(at(0), true);
    EXPECT_FALSE(kvn_pivot::is_selected(stranger.get()));
    // The other kind's own selection is untouched; only the shared pivot selection was rebuilt.
    EXPECT_TRUE(kvn_selectablepivot<other_point>::is_selected(stranger.get()));
    stranger.reset();
}

TEST_F(SelectablePivot, SelectListReplacesOrAddsAndDeselectAllHonoursControl) {
    points::select(at(0), true);
    // Without Control the list replaces {0}. Further down, with Control held, {0} joins the
    // remaining {1}.
    points::select_list({kvn_wptr<test_point>(at(1)), kvn_wptr<test_point>(at(2))});
    EXPECT_EQ(kind_selected(), (std::vector<int>{1, 2}));
    points::deselect(at(2));
    host.ctrl = true;
    points::select_list({kvn_wptr<test_point>(at(0))});
    EXPECT_EQ(kind_selected(), (std::vector<int>{0, 1}));
    // Empties only the pivot selection, so the {0, 1} found there afterwards must have been copied
    // by deselect_all.
    kvn_pivot::clear_selection();
    points::deselect_all(true);
    EXPECT_EQ(kind_selected(), (std::vector<int>{0, 1})) << "kept while Control is held";
    EXPECT_EQ(pivot_selected(), (std::vector<int>{0, 1})) << "only copied into the pivot selection";
    host.ctrl = false;
    points::deselect_all(false);
    EXPECT_EQ(kind_selected(), (std::vector<int>{0, 1}));
    points::deselect_all(true);
    EXPECT_TRUE(kind_selected().empty());
    EXPECT_TRUE(pivot_selected().empty());
}

TEST_F(SelectablePivot, DestroyingOneEmptiesTheKindSelectionButLeavesThePivotSelection) {
    host.ctrl = true;
    for (int i = 0; i < 3; ++i) points::select(at(i), true);
    // Destroys the first object. The kind selection is then empty although two members live on,
    // while the pivot selection loses only the destroyed one.
    made.erase(made.begin());
    EXPECT_TRUE(points::get_all_selected().empty());
    EXPECT_EQ(kvn_pivot::get_selection().size(), 2u) << "the others stay until the next rebuild";
}

TEST_F(SelectablePivot, AMemberThatLostItsObjectIsSkippedAndPruned) {
    host.ctrl = true;
    for (int i = 0; i < 3; ++i) points::select(at(i), true);
    // The registry lets go of one object; the object itself lives on.
    registry->unregister_widget(at(1)->self());
    EXPECT_NO_THROW(points::deselect_all(false));
    EXPECT_EQ(kvn_pivot::get_selection().size(), 2u);
    EXPECT_EQ(points::get_all_selected().size(), 2u) << "the empty reference is gone";
    // The object is still owned by made, so this pointer remains valid after the registry has let
    // go.
    EXPECT_FALSE(kvn_pivot::is_selected(at(1)));
}

}  // namespace
