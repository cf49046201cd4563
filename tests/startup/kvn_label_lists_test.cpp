// Label lists in the user-interface language: plain English without a
// catalogue, German with a German catalogue and a German system language.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_no_index.h"
#include "startup/kvn_label_lists.h"
#include "startup/kvn_name_list_entries.h"
#include "startup/kvn_name_tables.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"

namespace {

namespace fs = std::filesystem;

using kvn_test::entries;

// Runs a test in a fresh working folder, the program's folder at start-up,
// below which the translation set-up looks for the catalogue.
class LabelLists : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    fs::path program_folder = home.root() / "program";
    std::optional<kvn_test::scoped_cwd> cwd;
    kvn_test::scratch_config config;

    void SetUp() override {
        fs::create_directories(program_folder);
        cwd.emplace(program_folder);
    }
    void TearDown() override { reset_locale(); }

    void start_translation() {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        setup_translation(*config);
    }
};

TEST_F(LabelLists, WithoutACatalogueShowTheEnglishTexts) {
    start_translation();
    EXPECT_EQ(entries(keystone_edit_mode_labels), (std::vector<wxString>{"Lock", "Element Mode", "Pivot Mode"}));
    EXPECT_EQ(entries(element3d_view_labels),
              (std::vector<wxString>{"2D Warp", "3D Calibrate", "3D Setup", "3D Facets"}));
    EXPECT_EQ(entries(element3d_content_labels),
              (std::vector<wxString>{"White Raster", "Black Raster", "Render Output"}));
    EXPECT_EQ(element3d_name_label(), "3D Element");
    EXPECT_EQ(entries(io_action_names),
              (std::vector<wxString>{"do nothing", "pass value", "pass opposite value", "go to", "(reserved)",
                                     "(reserved)", "go for and stop", "go for and loop", "go for and bounce",
                                     "go to jittering", "randomly move", "pass double precision(eg. DMX 16 Bit)",
                                     "trigger a button on press", "trigger a button on release"}));
    EXPECT_EQ(untranslate(io_action_names[3]), "go to");
}

// View codes start at 5999, content codes at 6019; a new element shows
// "3D Setup" with "White Raster".
TEST_F(LabelLists, ElementCodesMapOntoTheirLabels) {
    start_translation();
    struct code_case {
        const kvn_name_list& list;
        int code;
        int base;
        const char* label;
    };
    for (const auto& [list, code, base, label] : {
             code_case{element3d_view_labels, 5999, element3d_view_code_base, "2D Warp"},
             code_case{element3d_view_labels, 6002, element3d_view_code_base, "3D Facets"},
             code_case{element3d_view_labels, element3d_initial_view_code, element3d_view_code_base, "3D Setup"},
             code_case{element3d_content_labels, 6019, element3d_content_code_base, "White Raster"},
             code_case{element3d_content_labels, 6021, element3d_content_code_base, "Render Output"},
             code_case{element3d_content_labels, element3d_initial_content_code, element3d_content_code_base,
                       "White Raster"},
         })
        EXPECT_EQ(list[code - base], label) << code;
}

// An IO mapping line or a keystone element may carry a number the list has
// no entry for; it shows entry 0 instead of reading past the list.
TEST_F(LabelLists, StoredNumbersWithoutAnEntryReadAsEntryZero) {
    start_translation();
    for (int type : {kvn_no_index, -1, 14, 255, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(io_action_names.has_entry(type)) << type;
        EXPECT_EQ(io_action_names[type], "do nothing") << type;
    }
    EXPECT_EQ(io_action_names[13], "trigger a button on release");
    EXPECT_EQ(keystone_edit_mode_labels[3], "Lock");
    EXPECT_EQ(element3d_view_labels[5998 - element3d_view_code_base], "2D Warp");
    EXPECT_EQ(element3d_content_labels[6022 - element3d_content_code_base], "White Raster");
}

// German texts for some entries of translated lists and, to show that they
// are not looked up, of lists shown as written.
const char* const german_po =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: de\\n\"\n\n"
    "msgid \"Lock\"\nmsgstr \"Sperren\"\n\n"
    "msgid \"go to\"\nmsgstr \"gehe zu\"\n\n"
    "msgid \"do nothing\"\nmsgstr \"nichts tun\"\n\n"
    "msgid \"3D Element\"\nmsgstr \"3D-Element\"\n\n"
    "msgid \"White Raster\"\nmsgstr \"Wei\xc3\x9f"
    "es Raster\"\n\n"
    "msgid \"RGB SUM\"\nmsgstr \"RGB-Summe\"\n\n"
    "msgid \"OpenGL\"\nmsgstr \"OpenGL-Ausgabe\"\n\n"
    "msgid \"0.5\"\nmsgstr \"0,5\"\n\n"
    "msgid \"1000\"\nmsgstr \"1.000\"\n";

// German as the system language, with the German catalogue in the program
// folder.
class GermanLabelLists : public LabelLists {
protected:
    std::optional<kvn_test::german_user_environment> german;

    void SetUp() override {
        const auto& locale = kvn_test::german_locale::get();
        ASSERT_TRUE(locale.ok()) << locale.problem();
        german.emplace(locale.folder());
        LabelLists::SetUp();
        kvn_test::install_catalog(program_folder, "de", german_po);
    }
};

TEST_F(GermanLabelLists, ShowTheCatalogueTextsAndTurnBack) {
    start_translation();
    ASSERT_EQ(get_ui_language_name(), "de_DE");

    EXPECT_EQ(entries(keystone_edit_mode_labels), (std::vector<wxString>{"Sperren", "Element Mode", "Pivot Mode"}));
    EXPECT_EQ(element3d_name_label(), "3D-Element");
    EXPECT_EQ(element3d_content_labels[element3d_initial_content_code - element3d_content_code_base],
              wxString::FromUTF8("Wei\xc3\x9f"
                                 "es Raster"));
    EXPECT_EQ(io_action_names[3], "gehe zu");
    EXPECT_EQ(io_action_names[4], "(reserved)");
    EXPECT_EQ(io_action_names[99], "nichts tun");
    EXPECT_EQ(io_action_names.all().size(), 14u);

    // The IO dialog finds a line's type from the text it shows, and files
    // keep the English text.
    EXPECT_EQ(io_action_names.index_of("gehe zu"), 3);
    EXPECT_EQ(untranslate(io_action_names[3]), "go to");
    EXPECT_EQ(untranslate(keystone_edit_mode_labels[0]), "Lock");
    EXPECT_EQ(untranslate(element3d_name_label()), "3D Element");
}

TEST_F(GermanLabelLists, TechnicalNamesStayAsWritten) {
    start_translation();
    ASSERT_EQ(translate("RGB SUM"), "RGB-Summe") << "the catalogue must be in force for this test to mean anything";
    EXPECT_EQ(artnet_output_type_names[2], "RGB SUM");
    EXPECT_EQ(transfer_mode_names.index_of("OpenGL"), 1);
    EXPECT_EQ(io_value_suggestions[3], "0.5");
    EXPECT_EQ(io_time_suggestions[5], "1000");
}

}  // namespace
