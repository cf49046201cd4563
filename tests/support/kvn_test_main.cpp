// Entry point of every test binary. The toolkit's GUI is started only by
// tests that need it (kvn_test::require_gui), so listing tests needs no display.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
