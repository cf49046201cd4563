// UI texts and combo texts are stored in their English source form and read
// back in the UI language: here German, with a small catalog, so that a file
// saved by a German user reads the same for everyone.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/xml/kvn_fake_combo.h"

#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_widget_values.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"

namespace {

namespace fs = std::filesystem;

// The entry with the empty msgid is the catalog header, whose charset tells that the texts are
// UTF-8. The literal is split after \x9c because a hex escape takes in every hex digit that
// follows, and the "be" of "berblenden" would become part of it.
const char* const german_po =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: de\\n\"\n\n"
    "msgid \"Off\"\nmsgstr \"Aus\"\n\n"
    "msgid \"Fade\"\nmsgstr \"\xc3\x9c"
    "berblenden\"\n\n"
    "msgid \"Cut\"\nmsgstr \"Schnitt\"\n";

using kvn_test::fake_combo;
using kvn_test::from_utf8;

class GermanXmlTexts : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so cwd ends before home, whose folder it was pointed
    // into. The optional members stay empty until SetUp knows the locale folder and the program
    // folder.
    kvn_test::temp_home home;
    std::optional<kvn_test::german_user_environment> german;
    std::optional<kvn_test::scoped_cwd> cwd;
    kvn_test::scratch_config config;
    TiXmlElement element{"e"};
    TiXmlElement* e = &element;

    // The order matters: the catalog is installed before setup_translation runs, and the last
    // assertion proves that it was loaded. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        const auto& locale = kvn_test::german_locale::get();
        ASSERT_TRUE(locale.ok()) << locale.problem();
        german.emplace(locale.folder());
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        const fs::path program_folder = home.root() / "program";
        fs::create_directories(program_folder);
        kvn_test::install_catalog(program_folder, "de", german_po);
        cwd.emplace(program_folder);
        setup_translation(*config);
        ASSERT_EQ(translate("Fade"), from_utf8("Überblenden")) << "the German catalog must be in force";
    }

    // Runs even after a fatal failure in SetUp, and before the members are destroyed.
    void TearDown() override { reset_locale(); }
};

TEST_F(GermanXmlTexts, UiTextIsStoredInEnglishAndReadInGerman) {
    const wxString shown = translate("Cut");
    xml_put_untranslated_string(e, {"mode", &shown});
    EXPECT_STREQ(element.Attribute("mode"), "Cut");

    wxString read;
    xml_get_translated_string(e, {"mode", &read});
    EXPECT_EQ(read, "Schnitt");

    // A text without a translation goes both ways unchanged.
    const wxString own = from_utf8("Meine Ebene \xc3\xa4");
    xml_put_untranslated_string(e, {"name", &own});
    EXPECT_STREQ(element.Attribute("name"), "Meine Ebene \xc3\xa4");
    xml_get_translated_string(e, {"name", &read});
    EXPECT_EQ(read, own);
}

TEST_F(GermanXmlTexts, ComboSelectionIsStoredInEnglish) {
    // The entries are the German texts and entry 1 is shown, so the stored "Fade" can only come
    // from translating back.
    fake_combo out{{translate("Off"), translate("Fade"), translate("Cut")}, 1, {}};
    xml_put_combo_text(e, xml_named_value{"transition", &out});
    EXPECT_STREQ(element.Attribute("transition"), "Fade");

    // Starts at entry 0, so ending at 1 shows that "Fade" was turned into the German entry text
    // before the lookup.
    fake_combo in{out.entries, 0, {}};
    xml_get_combo_text(e, xml_named_value{"transition", &in});
    EXPECT_EQ(in.selection, 1);
}

}  // namespace
