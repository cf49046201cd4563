// The composition's settings store in the widget context's slot: widgets made
// from a file read their settings there, also the last ones, which go with
// the composition's members after its destructor's body has run.
#include <gtest/gtest.h>

#include <optional>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_context_config_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"

TEST(CompositionSettingsSlot, HoldsTheCompositionsStoreForItsLifeAndPutsTheFormerBack) {
    kvn_test::temp_home home;
    kvn_config* const before = &kvn_app_context::current().config();
    {
        kvn_composition composition;
        EXPECT_EQ(&kvn_app_context::current().config(), &composition.config());
    }
    EXPECT_EQ(&kvn_app_context::current().config(), before);
}

// A member made after the install and gone before it still reads the slot in
// its destructor, as the widgets that the built engine objects delete do.
TEST(CompositionSettingsSlot, MembersAfterTheInstallReadTheStoreUntilTheyAreGone) {
    struct reads_when_gone {
        kvn_config** out;
        explicit reads_when_gone(kvn_config** where) : out(where) {}
        ~reads_when_gone() { *out = &kvn_app_context::current().config(); }
    };
    struct owner {
        explicit owner(kvn_config& store, kvn_config** where) : install(store), member(where) {}
        kvn_context_config_install install;
        reads_when_gone member;
    };
    kvn_test::scratch_config store;
    kvn_config* seen = nullptr;
    std::optional<owner> made(std::in_place, *store, &seen);
    made.reset();
    EXPECT_EQ(seen, &*store);
}
