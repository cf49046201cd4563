// The address context's use count and the widget it keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include <wx/app.h>

#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_addresscontext.h"

namespace {

// Takes and gives back holds on the shared address context, checking the use count, the registry's
// widget count and a weak pointer to the context's widget along the way. The weak pointer turns
// false once the widget is deleted, so a test can see the end without touching freed memory. Each
// test releases as many holds as it takes, which brings the count back to zero.
class AddressContext : public kvn_test::registry_test {};

TEST_F(AddressContext, LastReleaseDeletesTheContextAndItsWidget) {
    ASSERT_EQ(kvn_addresscontext_use_count(), 0u);
    kvn_widgetregistry_release(nullptr);  // nothing held: nothing happens
    EXPECT_EQ(kvn_addresscontext_use_count(), 0u);

    kvn_addresscontext* first = kvn_widgetregistry_acquire();
    EXPECT_FALSE(first->has_javascript_widget());
    kvn_addresscontext* second = kvn_widgetregistry_acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(kvn_addresscontext_use_count(), 2u);

    // The first call creates the widget and the second must return the same one, so the widget
    // count read below already includes it.
    const kvn_wptr<kvn_widget> widget = first->get_javascript_widget();
    EXPECT_EQ(first->get_javascript_widget(), widget);
    const std::size_t widgets = registry->widget_count();

    kvn_widgetregistry_release(second);
    EXPECT_TRUE(widget);
    kvn_widgetregistry_release(first);
    EXPECT_EQ(kvn_addresscontext_use_count(), 0u);
    EXPECT_FALSE(widget);
    EXPECT_EQ(registry->widget_count(), widgets - 1);
}

TEST_F(AddressContext, MoreThan65536HoldersKeepTheContextAlive) {
    // One more than 16 bits can count: a 16-bit counter would wrap to 1 here, and the first
    // release would delete the context under the 65,536 remaining holders.
    constexpr std::uint32_t holders = 65'537;
    kvn_addresscontext* context = nullptr;
    for (std::uint32_t i = 0; i < holders; ++i) context = kvn_widgetregistry_acquire();
    const kvn_wptr<kvn_widget> widget = context->get_javascript_widget();
    EXPECT_EQ(kvn_addresscontext_use_count(), holders);

    kvn_widgetregistry_release(context);
    EXPECT_TRUE(widget) << "65,536 holders are left";
    EXPECT_EQ(kvn_addresscontext_use_count(), holders - 1);

    for (std::uint32_t i = 1; i < holders; ++i) kvn_widgetregistry_release(context);
    EXPECT_FALSE(widget);
    EXPECT_EQ(kvn_addresscontext_use_count(), 0u);
}

TEST_F(AddressContext, LastReleaseOnAnotherThreadDeletesOnTheGuiThread) {
    ASSERT_TRUE(kvn_test::require_gui());
    kvn_addresscontext* context = kvn_widgetregistry_acquire();
    const kvn_wptr<kvn_widget> widget = context->get_javascript_widget();
    const std::size_t widgets = registry->widget_count();

    // Joining ensures the release is over before the checks, while this thread has not yet handled
    // any events: the count is 0 but the widget still lives.
    std::thread([context] { kvn_widgetregistry_release(context); }).join();
    EXPECT_EQ(kvn_addresscontext_use_count(), 0u);
    EXPECT_TRUE(widget) << "the widget went on the releasing thread";
    EXPECT_EQ(registry->widget_count(), widgets);

    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(widget);
    EXPECT_EQ(registry->widget_count(), widgets - 1);

    // On the GUI thread the last release deletes at once.
    context = kvn_widgetregistry_acquire();
    const kvn_wptr<kvn_widget> second = context->get_javascript_widget();
    kvn_widgetregistry_release(context);
    EXPECT_FALSE(second);
}

}  // namespace
