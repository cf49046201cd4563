// The application context's slots: scoped installs nest and put back what
// they replaced, and an empty undo slot fails loudly where a history is
// needed.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "support/kvn_scoped_install.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/undo/kvn_undo_history.h"
#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/kvn_undoable.h"

namespace {

// Swaps undo histories in and out of the application context's slot, then empties the slot to see
// which calls need a history. The widget here has a constant int as its undo state, just enough
// for store_state to run. The context is reached through current() and outlives a test, so both
// tests put back the history they found.
class recorded_widget : public kvn_widget, public kvn_undoable<int> {
public:
    int get_type_id() const override { return kvn_widget_kind::button; }
    int get_undo_state() override { return 0; }
    void set_undo_state(int) override {}
};

TEST(AppContext, ScopedInstallsNestAndPutBackThePartTheyReplaced) {
    kvn_app_context& context = kvn_app_context::current();
    kvn_undo_history* const before = &context.undo_history();
    kvn_undo_history outer;
    kvn_undo_history inner;
    {
        kvn_scoped_install<kvn_undo_history> outer_installed(outer);
        EXPECT_EQ(&context.undo_history(), &outer);
        {
            kvn_scoped_install<kvn_undo_history> inner_installed(inner);
            EXPECT_EQ(&context.undo_history(), &inner);
        }
        EXPECT_EQ(&context.undo_history(), &outer);
    }
    EXPECT_EQ(&context.undo_history(), before);
}

TEST(AppContext, WithoutAnUndoHistoryOnlyRecordingFails) {
    kvn_app_context& context = kvn_app_context::current();
    // install returns the history it replaces, which is kept for the end of the test. The cast
    // gives the null pointer the type of the slot to empty.
    kvn_undo_history* const replaced = context.install(static_cast<kvn_undo_history*>(nullptr));
    auto widget = std::make_unique<recorded_widget>();
    kvn_strong_ref strong(*widget);

    EXPECT_FALSE(context.has_undo_history());
    EXPECT_THROW(context.undo_history(), std::logic_error);
    // Storing the initial state does not need the slot; only recording a step does, and that
    // throws.
    EXPECT_NO_THROW(widget->store_state(widget->self(), kvn_undo_mode::initial_state));
    EXPECT_THROW(widget->store_state(widget->self(), kvn_undo_mode::record), std::logic_error);

    // The strong reference is given up before the widget it refers to is destroyed.
    strong.release();
    widget.reset();
    context.install(replaced);
}

}  // namespace
