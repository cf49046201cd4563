// Entry point of every test binary. The toolkit's GUI is started only by
// tests that need it (kvn_test::require_gui), so listing tests needs no display.
// The process guard fails a test that leaves process-wide state changed;
// each test starts a new error session.
// The application context holds one undo history and one scratch settings
// store for the whole run, as the program's application object and
// composition fill those slots; tests that look at the history or at the
// settings that widgets made from a file read install their own
// (kvn_scoped_install).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/display/kvn_worker_gl_context.h"
#include "support/kvn_error_session_reset.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_process_guard.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

// "NAME=value" entries written by the build: the throw-away home, the
// per-user folders below it, software GL and the fixture folders.
constexpr const char* kTestEnvironment[] = {
#include "kvn_test_environment.inc"
};

void set_test_environment() {
    for (const char* entry : kTestEnvironment) {
        const std::string text(entry);
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = text.substr(0, equals);
        const std::string value = text.substr(equals + 1);
        ::setenv(name.c_str(), value.c_str(), 1);
        // The throw-away home and its per-user folders exist from the start.
        if (name == "HOME" || name.rfind("XDG_", 0) == 0) {
            std::error_code ignored;
            std::filesystem::create_directories(value, ignored);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    kvn_worker_gl_context::prepare_process();
    set_test_environment();
    testing::InitGoogleTest(&argc, argv);
    // Every binary runs whole (and shuffled) as well as one test per process.
    testing::UnitTest::GetInstance()->listeners().Append(new kvn_test::process_guard);
    testing::UnitTest::GetInstance()->listeners().Append(new kvn_test::error_session_reset);
    kvn_undo_history undo_history;
    const kvn_scoped_install<kvn_undo_history> installed(undo_history);
    kvn_test::scratch_config config;
    const kvn_scoped_install<kvn_config> installed_config(*config);
    return RUN_ALL_TESTS();
}
