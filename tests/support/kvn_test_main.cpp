// Entry point of every test binary. The toolkit's GUI is started only by
// tests that need it (kvn_test::require_gui), so listing tests needs no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
        ::setenv(text.substr(0, equals).c_str(), text.c_str() + equals + 1, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    set_test_environment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
