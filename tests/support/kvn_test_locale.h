// A German user environment for tests of the UI language: a de_DE.UTF-8
// locale compiled privately with localedef (the machine need not have one
// generated), the environment variables that select it, the working
// directory below which the program looks for its catalog, and the catalog
// itself compiled from a small .po text with msgfmt.
//
// The toolkit may have started earlier in the process (test binaries also run
// whole): set the environment at the start of the test and let the code under
// test read it then; the toolkit's start does not depend on it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <wx/string.h>

#include "support/kvn_test_working_folder.h"

namespace kvn_test {

// The de_DE.UTF-8 locale: the one prepared for the test run (environment
// KVN_TEST_LOCPATH), else built on first use into a temporary folder that is
// removed when the process ends.
class german_locale {
public:
    static const german_locale& get();
    ~german_locale();
    german_locale(const german_locale&) = delete;
    german_locale& operator=(const german_locale&) = delete;

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }  // why not, for the failure
    std::filesystem::path folder() const { return prepared_.empty() ? root_ / "locales" : prepared_; }  // for LOCPATH

private:
    german_locale();
    std::filesystem::path prepared_;
    std::filesystem::path root_;
    std::string problem_;
};

// Sets an environment variable for the life of the object.
class scoped_env {
public:
    scoped_env(const char* name, const std::string& value);
    ~scoped_env();
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// German as the system language (LOCPATH, LC_ALL and LANG) for the life of
// the object, as the toolkit and setlocale(LC_ALL, "") see it.
class german_user_environment {
public:
    explicit german_user_environment(const std::filesystem::path& locales);

private:
    scoped_env locpath_;
    scoped_env all_;
    scoped_env lang_;
};

// German number formatting in force for the whole process: the German user
// environment and setlocale(LC_ALL, "") for the life of the object, the
// "C" locale again afterwards. ok() tells whether printf writes "0,5" now.
class german_numbers_in_force {
public:
    explicit german_numbers_in_force(const std::filesystem::path& locales);
    ~german_numbers_in_force();
    german_numbers_in_force(const german_numbers_in_force&) = delete;
    german_numbers_in_force& operator=(const german_numbers_in_force&) = delete;

    bool ok() const { return ok_; }

private:
    german_user_environment environment_;
    bool ok_ = false;
};

// Text written in UTF-8 in a test (the German expectations) as a wxString:
// wxString must not guess its encoding from the runtime locale, which the
// tests switch around.
inline wxString from_utf8(const char* text) { return wxString::FromUTF8(text); }

// Compiles po_text (UTF-8) with msgfmt into
// <folder>/<language>/LC_MESSAGES/internat.mo, the program's catalog for
// that language below a catalog search prefix. Throws when msgfmt fails.
void install_catalog(const std::filesystem::path& folder, const std::string& language, const std::string& po_text);

// A catalog (po_text, UTF-8) compiled into a throw-away folder named after
// tag and put in force as the toolkit's translations for language, without
// touching the process locale; the translations go and the folder is
// removed with it.
class scoped_catalog_translations {
public:
    scoped_catalog_translations(const std::string& tag, const std::string& language, const std::string& po_text);
    ~scoped_catalog_translations();
    scoped_catalog_translations(const scoped_catalog_translations&) = delete;
    scoped_catalog_translations& operator=(const scoped_catalog_translations&) = delete;

private:
    std::filesystem::path folder_;
};

}  // namespace kvn_test
