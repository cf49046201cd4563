/*
 * Takes a snapshot of process-wide state when a test starts and compares it with the state when
 * the test ends. Each difference adds a failure to that test and is then undone, except for a lost
 * toolkit, which is only reported. The snapshot lives in the members, so each start event
 * overwrites the one before.
 */
#include "support/kvn_test_process_guard.h"

#include <clocale>
#include <cstdlib>
#include <system_error>

#include "foundation/files/kvn_app_folders.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

namespace {

const char* const kWatchedNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "LC_ALL",
                                     "LANG", "LANGUAGE",        "LOCPATH",        "DISPLAY",       "TZ"};

std::filesystem::path current_folder() {
    // With an error code, a working folder that no longer exists gives an empty path instead of an
    // exception.
    std::error_code error;
    return std::filesystem::current_path(error);
}

}  // namespace

std::vector<process_guard::variable> process_guard::watched_variables() {
    std::vector<variable> values;
    for (const char* name : kWatchedNames) {
        const char* value = std::getenv(name);
        // An unset variable is kept apart from an empty one, so a change between the two counts as
        // a change.
        values.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    return values;
}

void process_guard::OnTestStart(const ::testing::TestInfo&) {
    // Remembered so that only the test that lost the toolkit fails, not those that run after it.
    toolkit_intact_ = toolkit_is_intact();
    folder_ = current_folder();
    // A null locale only asks for the current one. The answer is copied into a string because
    // later setlocale calls may overwrite it.
    c_locale_ = std::setlocale(LC_ALL, nullptr);
    cpp_locale_ = std::locale();
    variables_ = watched_variables();
}

void process_guard::OnTestEnd(const ::testing::TestInfo&) {
    if (toolkit_intact_ && !toolkit_is_intact())
        ADD_FAILURE() << "the test tore down the toolkit that the test rig started (kvn_test::require_gui "
                         "owns it; never start or end it in a test)";
    if (current_folder() != folder_) {
        ADD_FAILURE() << "the test left the working folder at " << current_folder() << " (use kvn_test::scoped_cwd)";
        std::error_code ignored;
        std::filesystem::current_path(folder_, ignored);
        // The program's remembered working folder has to be forgotten too, or it could still be
        // the one the test left.
        reset_working_dir_path();
    }
    if (const std::string c_locale = std::setlocale(LC_ALL, nullptr); c_locale != c_locale_) {
        ADD_FAILURE() << "the test left the C locale at " << c_locale << " (was " << c_locale_ << ")";
        std::setlocale(LC_ALL, c_locale_.c_str());
    }
    if (std::locale() != cpp_locale_) {
        ADD_FAILURE() << "the test left the global C++ locale changed (was " << cpp_locale_.name() << ")";
        std::locale::global(cpp_locale_);
    }
    const std::vector<variable> now = watched_variables();
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Both lists follow the order of kWatchedNames, so the same index means the same variable.
        if (now[i].second == variables_[i].second) continue;
        ADD_FAILURE() << "the test left " << now[i].first << " changed (use kvn_test::scoped_env or temp_home)";
        const auto& [name, value] = variables_[i];
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

}  // namespace kvn_test
