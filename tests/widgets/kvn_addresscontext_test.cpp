// The address context's use count and the widget it keeps.
#include <gtest/gtest.h>

#include "widgets/kvn_addresscontext.h"
#include "kvn_widget_test_support.h"

namespace {

class AddressContext : public kvn_test::registry_test {};

TEST_F(AddressContext, LastReleaseDeletesTheContextAndItsWidget) {
    ASSERT_EQ(kvn_addresscontext_use_count(), 0);
    kvn_widgetregistry_release(nullptr);  // nothing held: nothing happens
    EXPECT_EQ(kvn_addresscontext_use_count(), 0);

    kvn_addresscontext* first = kvn_widgetregistry_acquire();
    EXPECT_FALSE(first->has_javascript_widget());
    kvn_addresscontext* second = kvn_widgetregistry_acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(kvn_addresscontext_use_count(), 2);

    const kvn_wptr<kvn_widget> widget = first->get_javascript_widget();
    EXPECT_EQ(first->get_javascript_widget(), widget);
    const std::size_t widgets = registry->widget_count();

    kvn_widgetregistry_release(second);
    EXPECT_TRUE(widget);
    kvn_widgetregistry_release(first);
    EXPECT_EQ(kvn_addresscontext_use_count(), 0);
    EXPECT_FALSE(widget);
    EXPECT_EQ(registry->widget_count(), widgets - 1);
}

}  // namespace
