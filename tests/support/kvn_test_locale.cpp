/*
 * Provides German to tests in separate layers: a compiled locale, the environment variables that
 * select it, number formatting through setlocale, and a message catalog for the toolkit. The
 * scoped types change process-wide state and undo it when they go, so they must nest. A locale
 * that cannot be built is reported through problem(), while a failing msgfmt or mkdtemp throws.
 */
#include "support/kvn_test_locale.h"

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <wx/translation.h>

#include "support/kvn_test_env.h"

namespace kvn_test {

namespace fs = std::filesystem;

namespace {

fs::path make_temp_folder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "_XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

const german_locale& german_locale::get() {
    // Built by the first call and destroyed at normal process exit, which removes the folder it
    // made.
    static const german_locale build;
    return build;
}

// scripts/test.sh compiles the locale once into the folder that
// KVN_TEST_LOCPATH names; a test binary run by hand builds its own copy.
german_locale::german_locale() {
    // A prepared folder counts only if it really holds the compiled locale. root_ then stays
    // empty, so the destructor leaves the prepared folder alone.
    if (const char* prepared = std::getenv("KVN_TEST_LOCPATH");
        prepared && fs::exists(fs::path(prepared) / "de_DE.UTF-8" / "LC_NUMERIC")) {
        prepared_ = prepared;
        return;
    }
    root_ = make_temp_folder("kvn_locale");
    const fs::path target = folder() / "de_DE.UTF-8";
    fs::create_directories(folder());
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target.string() + "' >/dev/null 2>&1";
    // system() returns a wait status, not an exit code; 127 is the shell's code for a command it
    // did not find.
    const int status = std::system(command.c_str());
    // localedef answers 1 for mere warnings; what counts is the result.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        problem_ = "localedef is not available (package libc-bin / locales)";
    else if (!fs::exists(target / "LC_NUMERIC") || !fs::exists(target / "LC_MESSAGES"))
        problem_ = "localedef could not build de_DE.UTF-8 (locale source missing?)";
}

german_locale::~german_locale() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
}

// Only the pointer to name is kept, so it must outlive the object, as a string literal does. The
// old value is copied, since setenv may invalidate what getenv returned.
scoped_env::scoped_env(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
}

scoped_env::~scoped_env() {
    if (previous_)
        setenv(name_, previous_->c_str(), 1);
    else
        unsetenv(name_);
}

german_user_environment::german_user_environment(const fs::path& locales)
    : locpath_("LOCPATH", locales.string()), all_("LC_ALL", "de_DE.UTF-8"), lang_("LANG", "de_DE.UTF-8") {}

german_numbers_in_force::german_numbers_in_force(const fs::path& locales) : environment_(locales) {
    // The empty name makes setlocale read the variables environment_ has just set; on null the old
    // locale stays in force and ok_ false.
    if (std::setlocale(LC_ALL, "") == nullptr) return;
    char comma[16];
    // printf takes its decimal sign from the locale: 0.5 comes out as "0,5" in German and "0.5" in
    // "C".
    std::snprintf(comma, sizeof comma, "%.1f", 0.5);
    ok_ = std::string(comma) == "0,5";
}

german_numbers_in_force::~german_numbers_in_force() { std::setlocale(LC_ALL, "C"); }

void install_catalog(const fs::path& folder, const std::string& language, const std::string& po_text) {
    // For language "de" the text goes to de_internat.po and the compiled catalog to
    // de/LC_MESSAGES/internat.mo, both below folder.
    const fs::path po = folder / (language + "_internat.po");
    const fs::path mo = folder / language / "LC_MESSAGES" / "internat.mo";
    write_file(po, po_text);
    fs::create_directories(mo.parent_path());
    const std::string command = "msgfmt -o '" + mo.string() + "' '" + po.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("msgfmt failed: " + command);
}

// The process id in the folder name keeps test binaries running side by side apart; within one
// process, objects alive together need different tags.
scoped_catalog_translations::scoped_catalog_translations(const std::string& tag, const std::string& language,
                                                         const std::string& po_text)
    : folder_(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()))) {
    // The compiled file, the search prefix and the language must all be in place before
    // AddCatalog, which looks the catalog up at once.
    install_catalog(folder_, language, po_text);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder_.string());
    auto* translations = new wxTranslations;
    translations->SetLanguage(language);
    translations->AddCatalog("internat");
    wxTranslations::Set(translations);
}

scoped_catalog_translations::~scoped_catalog_translations() {
    // Set owned the object made in the constructor, so passing null deletes it.
    wxTranslations::Set(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kvn_test
