// Watches the process-wide state that every test must leave as it found
// it: the toolkit that the test rig started, the working folder, the C and
// C++ locales and the environment variables of the user's folders and
// language. A test that
// changes one of them fails, and the state is put back so that the tests
// after it still run in the state they expect (the test binaries run whole
// and in shuffled order, not only one test per process).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn_test {

class process_guard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    using variable = std::pair<const char*, std::optional<std::string>>;
    static std::vector<variable> watched_variables();

    bool toolkit_intact_ = true;
    std::filesystem::path folder_;
    std::string c_locale_;
    std::locale cpp_locale_;
    std::vector<variable> variables_;
};

}  // namespace kvn_test
