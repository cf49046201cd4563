// UI language and runtime locale. Each test runs with a German system
// language: the machine has no German locale generated, so one is built with
// localedef into a private folder that LOCPATH points at, and the program's
// German catalog is compiled from a small .po with msgfmt into the working
// directory.
#include "foundation/report/kvn_translation.h"
#include "foundation/report/kvn_user_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/config/kvn_config.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"

namespace {

namespace fs = std::filesystem;

fs::path make_temp_folder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "_XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// "Mix" and "Blend" share one German text on purpose.
const char* const kGermanPo = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: de\n"

msgid "Save"
msgstr "Speichern"

msgid "Close"
msgstr "Schließen"

msgid "Mix"
msgstr "Mischen"

msgid "Blend"
msgstr "Mischen"
)";

// German system language, a GUI, a clean configuration and a working folder
// that becomes the working directory (the catalog search prefix) for setup.
class TranslationTest : public testing::Test {
protected:
    void SetUp() override {
        const auto& build = kvn_test::german_locale::get();
        ASSERT_TRUE(build.ok()) << build.problem();
        german_.emplace(build.folder());
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        work_ = make_temp_folder("kvn_catalog");
        cwd_.emplace(work_);
    }

    void TearDown() override {
        reset_locale();
        cwd_.reset();
        german_.reset();
        std::error_code ignored;
        if (!work_.empty()) fs::remove_all(work_, ignored);
    }

    // Compiles the German catalog to <work>/de/LC_MESSAGES/internat.mo.
    void install_german_catalog() { kvn_test::install_catalog(work_, "de", kGermanPo); }

    void setup_with_usetranslation(bool on) {
        config_->set_bool("/windows/misc/", "usetranslation", on);
        setup_translation(*config_);
    }

    kvn_test::temp_home home_;
    kvn_test::scratch_config config_;
    std::optional<kvn_test::german_user_environment> german_;
    fs::path work_;
    std::optional<kvn_test::scoped_cwd> cwd_;
};

std::string numeric_locale() { return std::setlocale(LC_NUMERIC, nullptr); }

TEST(TranslationWithoutSetup, NoUiLocaleMeansEnUsAndUnchangedTexts) {
    EXPECT_EQ(get_ui_language_name(), "En_US");
    EXPECT_EQ(translate("Save"), "Save");
    EXPECT_EQ(untranslate("Save"), "Save");
}

TEST_F(TranslationTest, GermanCatalogTranslatesAndTurnsBack) {
    install_german_catalog();
    setup_translation(*config_);

    EXPECT_EQ(get_ui_language_name(), "de_DE");
    EXPECT_EQ(translate("Save"), "Speichern");
    EXPECT_EQ(translate("Close"), kvn_test::from_utf8("Schließen"));
    EXPECT_EQ(untranslate("Speichern"), "Save");
    EXPECT_EQ(untranslate(kvn_test::from_utf8("Schließen")), "Close");
    // Texts the catalog lacks, and texts never translated, stay as they are.
    EXPECT_EQ(translate("Not in the catalog"), "Not in the catalog");
    EXPECT_EQ(untranslate("Not in the catalog"), "Not in the catalog");
    EXPECT_EQ(untranslate("Never seen"), "Never seen");
}

TEST_F(TranslationTest, LastTranslatedSourceWinsForASharedTranslation) {
    install_german_catalog();
    setup_translation(*config_);

    ASSERT_EQ(translate("Mix"), "Mischen");
    ASSERT_EQ(translate("Blend"), "Mischen");
    EXPECT_EQ(untranslate("Mischen"), "Blend");
    translate("Mix");
    EXPECT_EQ(untranslate("Mischen"), "Mix");
}

TEST_F(TranslationTest, ResetDropsTheUiLocale) {
    install_german_catalog();
    setup_translation(*config_);
    ASSERT_EQ(translate("Save"), "Speichern");

    reset_locale();
    EXPECT_EQ(get_ui_language_name(), "En_US");
    EXPECT_EQ(translate("Save"), "Save");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_TRUE(std::locale() == std::locale::classic());
}

struct plain_english_case {
    const char* name;
    bool catalog;
    bool usetranslation;
};

void PrintTo(const plain_english_case& c, std::ostream* out) { *out << c.name; }

class PlainEnglishTest : public TranslationTest, public testing::WithParamInterface<plain_english_case> {};

// Falls back to plain English without a word to the user (the runtime may
// have no English locale installed), and untranslate then leaves even texts
// that an earlier German session remembered alone.
TEST_P(PlainEnglishTest, TextsPassThroughUnchanged) {
    install_german_catalog();
    setup_translation(*config_);
    ASSERT_EQ(translate("Save"), "Speichern");  // remembered: Speichern -> Save
    reset_locale();
    if (!GetParam().catalog) fs::remove_all(work_ / "de");

    kvn_test::log_recorder log;
    setup_with_usetranslation(GetParam().usetranslation);

    EXPECT_NE(get_ui_language_name(), "de_DE");
    EXPECT_EQ(translate("Save"), "Save");
    EXPECT_EQ(translate("Close"), "Close");
    EXPECT_EQ(untranslate("Save"), "Save");
    EXPECT_EQ(untranslate("Speichern"), "Speichern");
    EXPECT_EQ(numeric_locale(), "C");
    for (const auto& record : log.records())
        EXPECT_GT(record.level, wxLOG_Warning) << "unexpected message: " << record.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainEnglishTest,
                         testing::Values(plain_english_case{"TranslationSwitchedOff", true, false},
                                         plain_english_case{"NoCatalogForTheLanguage", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's regional settings write 0,5; after setup the program's numbers
// are "C" again, on the German path (which adopts the user's locale for the
// other categories) as on the English one.
class NumberLocaleTest : public TranslationTest, public testing::WithParamInterface<bool> {};

TEST_P(NumberLocaleTest, NumbersUseDecimalPointAfterSetup) {
    install_german_catalog();
    std::setlocale(LC_ALL, "");  // the environment's locale, as GUI programs adopt it
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the German locale could not be made active";

    setup_with_usetranslation(GetParam());

    char text[32];
    std::snprintf(text, sizeof text, "%g", 0.5);
    EXPECT_STREQ(text, "0.5");
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
    EXPECT_EQ(numeric_locale(), "C");
    EXPECT_TRUE(std::locale() == std::locale::classic());
}

INSTANTIATE_TEST_SUITE_P(Paths, NumberLocaleTest, testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "German" : "PlainEnglish"); });

// A dialog that shows the user's numbers puts the user's locale in force
// while it is open; afterwards the program's numbers are "C" again and the
// UI language is the one chosen at start-up.
TEST_F(TranslationTest, TheUserLocaleHoldsOnlyWhileItLives) {
    install_german_catalog();
    setup_translation(*config_);
    ASSERT_STREQ(std::localeconv()->decimal_point, ".");
    {
        const kvn_user_locale user_locale;
        EXPECT_STREQ(std::localeconv()->decimal_point, ",");
        EXPECT_EQ(translate("Save"), "Speichern");
    }
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(numeric_locale(), "C");
    EXPECT_EQ(get_ui_language_name(), "de_DE");
    EXPECT_EQ(translate("Close"), kvn_test::from_utf8("Schließen"));
}

TEST_F(TranslationTest, CNumericLeavesTheOtherCategoriesAlone) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the German locale could not be made active";

    set_c_numeric_locale();
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "de_DE.UTF-8");
    std::setlocale(LC_ALL, "C");
}

}  // namespace
