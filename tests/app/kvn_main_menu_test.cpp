// The main frame's menu bar: every menu, item, id, kind, check state,
// separator, help text and accelerator, in English and with a translation
// catalogue whose labels bring their own accelerators; the recent shows in
// their submenu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/filehistory.h>
#include <wx/menu.h>

#include "app/kvn_main_menu.h"
#include "foundation/report/kvn_translation.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"
#include "support/kvn_test_working_folder.h"

namespace {

namespace fs = std::filesystem;

// Returns the accelerator with a leading space, ready to be appended to a line, or an empty string
// when the item has none. The modifiers come in the fixed order Ctrl, Alt, Shift, whatever order
// the label used.
std::string accelerator_text(const wxMenuItem& item) {
    // GetAccel hands over a new entry that the caller must delete, hence the unique_ptr.
    std::unique_ptr<wxAcceleratorEntry> accel(item.GetAccel());
    if (!accel) return "";
    std::string text = " [";
    if (accel->GetFlags() & wxACCEL_CTRL) text += "Ctrl+";
    if (accel->GetFlags() & wxACCEL_ALT) text += "Alt+";
    if (accel->GetFlags() & wxACCEL_SHIFT) text += "Shift+";
    const int key = accel->GetKeyCode();
    // Codes 33 to 126 are printable and shown as a character, so 83 becomes "S". Others are
    // written as numbers: the space key gives "32" and Delete "127".
    text += (key > 32 && key < 127) ? std::string(1, static_cast<char>(key)) : std::to_string(key);
    return text + "]";
}

// One line per item: "<menu>/<label> #<id>", then " check on|off", the
// accelerator as the toolkit parsed it and the help text; "<menu>/-" for a
// separator, "<menu>/<label> >" for a submenu, followed by its items.
void list_items(const wxMenu& menu, const std::string& path, std::vector<std::string>& lines) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        // Separators are sorted out first because they have no label or id worth listing.
        if (item->IsSeparator()) {
            lines.push_back(path + "/-");
            continue;
        }
        const std::string label = path + "/" + item->GetItemLabelText().utf8_string();
        if (wxMenu* submenu = item->GetSubMenu()) {
            lines.push_back(label + " >");
            // The submenu's own label becomes part of the path, so an item in it reads
            // "File/Showfile/Load Showfile". Its items follow directly after its line, before the
            // rest of the parent menu.
            list_items(*submenu, label, lines);
            continue;
        }
        std::string line = label + " #" + std::to_string(item->GetId());
        if (item->IsCheckable()) line += item->IsChecked() ? " check on" : " check off";
        line += accelerator_text(*item);
        if (!item->GetHelp().empty()) line += " help=" + item->GetHelp().utf8_string();
        lines.push_back(line);
    }
}

// Compares line by line, so that a failure names the lines that differ.
void expect_lines(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
    EXPECT_EQ(shown.size(), expected.size());
    // The loop stops at the end of the shorter list, so a difference in length is reported above
    // without reading past either end. One missing item shifts the later lines, so the first line
    // reported is the one to look at.
    for (std::size_t i = 0; i < std::min(shown.size(), expected.size()); ++i) {
        EXPECT_EQ(shown[i], expected[i]) << "line " << i;
    }
}

// Lists the menus from left to right, starting each path with the menu's label without its
// mnemonic mark.
std::vector<std::string> list_bar(const wxMenuBar& bar) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
        list_items(*bar.GetMenu(i), bar.GetMenuLabelText(i).utf8_string(), lines);
    }
    return lines;
}

// The expected bar in display order, with ids and accelerators. "Recent files" has no lines below
// it because the history is empty in the tests that use the list. The translation test copies this
// list and changes single lines, so an edit to a line it replaces must be made there too.
const std::vector<std::string> english_menus = {
    "File/New Show #6011",
    "File/Load #6016 [Ctrl+L]",
    "File/Save #6014 [Ctrl+S]",
    "File/Save as.. #6015 [Ctrl+Shift+S]",
    "File/Showfile >",
    "File/Showfile/Load Showfile #6063",
    "File/Showfile/Edit Showfile #6064",
    "File/Showfile/Create Showfile #6065",
    "File/Recent files >",
    "File/-",
    "File/Undo #6035 [Ctrl+Z]",
    "File/Redo #6036 [Ctrl+Y]",
    "File/-",
    "File/Exit #5006 help=Quit this program",  // the toolkit's help text of its Exit
    "File/-",
    "File/Go Kiosk Mode #6066",
    "Set/Load Set #6017",
    "Set/Save Set #6012",
    "Set/Save Set as.. #6013",
    "Set/Clear Set #6018",
    "Set/Import Set #6019",
    "Preload/Load Preload #6044",
    "Preload/Save Preload #6048",
    "Preload/Save Preload as.. #6049",
    "Preload/Clear Preload #6045",
    "Preload/Import Multiple Clips #6046",
    "Preload/Add preload places #6047",
    "Playlist/Load Playlist #6050",
    "Playlist/Save Playlist #6054",
    "Playlist/Save Playlist as.. #6055",
    "Playlist/Insert Playlist #6056",
    "Playlist/Clear Playlist #6057",
    "Playlist/Wizard .. #6058 help=Create Playlist from Preloads or Textfile",
    "Playlist/-",
    "Playlist/Print Playlist #6051",
    "Playlist/Export Subtitle to .csv #6052",
    "Playlist/Import Subtitle from .csv #6053",
    "Playlist/-",
    "Playlist/Define Time Warp #6059",
    "Playlist/Run Time Warp #6060 [Ctrl+T]",
    "Playlist/Stop Time Warp #6061 [Ctrl+Shift+T]",
    "Playlist/Do only warps #6062 check off",
    "Keystone/Reset Keystone #6034",
    "Keystone/Load Keystone #6033",
    "Keystone/Save Keystone #6031",
    "Keystone/Save Keystone as #6032",
    "Capture/Begin Capturing #6039 [Ctrl+Shift+A]",
    "Capture/End Capturing #6040 [Ctrl+Shift+B]",
    "Capture/Record before keystone #6042 check on",
    "Capture/Record in fixed frame times #6041 check off",
    "Capture/-",
    "Capture/Make Screenshot #6043 [Ctrl+Shift+P]",
    "Settings/Input and Output - Keyboard, Midi, DMX #6022 [Ctrl+1]",
    "Settings/Media - Clips, Live, Virtual #6029 [Ctrl+2]",
    "Settings/Shader - Management, Download #6020 [Ctrl+3]",
    "Settings/Windows - Misc #6030 [Ctrl+4]",
    "Settings/Stability - Performance #6023 [Ctrl+5]",
    "Settings/Filecache - Management #6024 [Ctrl+6]",
    "Settings/Open Javascript Console #6025 [Ctrl+Shift+J]",
    "Settings/-",
    "Settings/Reload Shaders #6009 [Ctrl+Shift+R]",
    "Settings/Clear all caches #6010",
    "Settings/-",
    "Settings/Error and Log Window #6027 [Ctrl+Shift+L]",
    "Settings/Open config.xml directory #6028 [Ctrl+Shift+C]",
    "Settings/-",
    "Settings/Check for update #6067",
    "Settings/About #6021",
};

class MainMenu : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no menu is built without a
    // display.
    void SetUp() override { ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)"; }
    // The translation test changes the language of the whole process. Resetting it after each test
    // keeps the English expectations independent of the order in which tests run.
    void TearDown() override { reset_locale(); }

    kvn_test::temp_home home_;
    // Holds up to 9 shows, whose menu ids count up from first_recent_show: 5051 for the newest,
    // 5059 for the ninth. As a fixture member it outlives the menu that a test body builds on it.
    wxFileHistory recent_shows_{9, kvn_main_menu::first_recent_show};
};

TEST_F(MainMenu, BuildsTheSevenMenusItemByItem) {
    kvn_main_menu menu(recent_shows_);
    expect_lines(list_bar(*menu.bar()), english_menus);
    ASSERT_EQ(menu.bar()->GetMenuCount(), 7u);
    // Counted from 0, the menus are File, Set, Preload, Playlist, Keystone, Capture and Settings,
    // which puts Capture at 5.
    EXPECT_EQ(menu.capture_menu(), menu.bar()->GetMenu(5));
    EXPECT_EQ(menu.recent_files_menu()->GetMenuItemCount(), 0u);
}

// The frame finds a key's command among the accelerators the toolkit parsed
// from the labels; a disabled item's key runs nothing.
TEST_F(MainMenu, KeysFindTheirCommands) {
    kvn_main_menu menu(recent_shows_);
    const wxMenuBar& bar = *menu.bar();
    struct key_case {
        int modifiers;
        int key;
        int command;
    };
    // The modifiers must match exactly: Ctrl+C finds nothing because the item wants Ctrl+Shift+C.
    // The case of the letter does not matter: 'T' and 't' with Ctrl both start the time warp, and
    // only the Shift modifier turns the key into the stop command.
    for (const key_case& k : {
             key_case{wxMOD_CONTROL, 'T', kvn_main_menu::run_time_warp},
             key_case{wxMOD_CONTROL, 't', kvn_main_menu::run_time_warp},
             key_case{wxMOD_CONTROL | wxMOD_SHIFT, 'T', kvn_main_menu::stop_time_warp},
             key_case{wxMOD_CONTROL, 'S', kvn_main_menu::save_show},
             key_case{wxMOD_CONTROL | wxMOD_SHIFT, 'S', kvn_main_menu::save_show_as},
             key_case{wxMOD_CONTROL, '3', kvn_main_menu::shader_settings},
             key_case{wxMOD_CONTROL | wxMOD_SHIFT, 'C', kvn_main_menu::open_config_folder},
             key_case{wxMOD_CONTROL, 'C', wxID_NONE},
             key_case{wxMOD_NONE, 'S', wxID_NONE},
             key_case{wxMOD_ALT, 'S', wxID_NONE},
         }) {
        EXPECT_EQ(kvn_main_menu::command_of_key(bar, k.modifiers, k.key), k.command)
            << "modifiers " << k.modifiers << ", key " << k.key;
    }
    // Begin Capturing carries Ctrl+Shift+A. Once it is disabled, the lookup gives wxID_NONE, the
    // same answer as for a key that no item has.
    menu.capture_menu()->Enable(kvn_main_menu::begin_capturing, false);
    EXPECT_EQ(kvn_main_menu::command_of_key(bar, wxMOD_CONTROL | wxMOD_SHIFT, 'A'), wxID_NONE);
}

// The label is asked for by command id without building a menu bar. The accelerator part is cut
// off, so Save comes back without its Ctrl+S, and an id that no item uses gives an empty string.
TEST_F(MainMenu, LabelsWithoutTheirAccelerators) {
    EXPECT_EQ(kvn_main_menu::label(kvn_main_menu::save_show), "Save");
    EXPECT_EQ(kvn_main_menu::label(kvn_main_menu::stop_time_warp), "Stop Time Warp");
    EXPECT_EQ(kvn_main_menu::label(kvn_main_menu::load_old_show_list), "Load Showfile");
    EXPECT_EQ(kvn_main_menu::label(kvn_main_menu::profiler_viewer), "") << "no item carries it";
}

// The recent shows fill their submenu, newest first, with the ids 5051 on;
// a show added later goes on top of the menu too.
TEST_F(MainMenu, TheRecentShowsFillTheirSubmenu) {
    // Two shows are added before the menu exists and one after. The first two check that the
    // constructor fills the submenu from the history, the third that the submenu stays connected
    // to it.
    recent_shows_.AddFileToHistory("/shows/old.kvn");
    recent_shows_.AddFileToHistory("/shows/new.kvn");
    kvn_main_menu menu(recent_shows_);
    wxMenu* recent = menu.recent_files_menu();
    ASSERT_EQ(recent->GetMenuItemCount(), 2u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetId(), 5051);
    // The toolkit puts a position number before the file name in these labels, so the test
    // searches for the name and does not compare the whole label.
    EXPECT_NE(recent->FindItemByPosition(0)->GetItemLabelText().Find("new.kvn"), wxNOT_FOUND);
    EXPECT_EQ(recent->FindItemByPosition(1)->GetId(), 5052);
    recent_shows_.AddFileToHistory("/shows/third.kvn");
    ASSERT_EQ(recent->GetMenuItemCount(), 3u);
    EXPECT_NE(recent->FindItemByPosition(0)->GetItemLabelText().Find("third.kvn"), wxNOT_FOUND);
}

// German texts for a few labels; the translated labels carry accelerators
// of their own.
const char* const german_menu_po =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: de\\n\"\n\n"
    "msgid \"File\"\nmsgstr \"Datei\"\n\n"
    "msgid \"Load\\tCTRL+L\"\nmsgstr \"Laden\\tCTRL+O\"\n\n"
    "msgid \"Run Time Warp\\tCTRL+t\"\nmsgstr \"Zeitsprung starten\\tCTRL+SHIFT+W\"\n\n"
    "msgid \"Recent files\"\nmsgstr \"Zuletzt ge\xc3\xb6"
    "ffnet\"\n\n"
    "msgid \"Create Playlist from Preloads or Textfile\"\nmsgstr \"Playlist aus Preloads oder Textdatei\"\n\n"
    "msgid \"Do only warps\"\nmsgstr \"Nur Spr\xc3\xbc"
    "nge\"\n";

// Builds the bar once more with a small German catalogue. Labels without an entry in it must stay
// English, so the expected list is the English one with only the translated lines changed.
TEST_F(MainMenu, ATranslationCatalogueGivesTheLabelsAndTheirAccelerators) {
    const auto& locale = kvn_test::german_locale::get();
    ASSERT_TRUE(locale.ok()) << locale.problem();
    // The German environment, the installed catalogue and the working folder must all be in place
    // before setup_translation runs, and the menu is built only after that.
    kvn_test::german_user_environment german(locale.folder());
    const fs::path program_folder = home_.root() / "program";
    fs::create_directories(program_folder);
    kvn_test::install_catalog(program_folder, "de", german_menu_po);
    kvn_test::scoped_cwd cwd(program_folder);
    kvn_test::scratch_config config;
    setup_translation(*config);
    // A language that was not picked up stops the test here, instead of showing up as a long list
    // of differing lines.
    ASSERT_EQ(get_ui_language_name(), "de_DE");

    kvn_main_menu menu(recent_shows_);
    std::vector<std::string> expected = english_menus;
    for (std::string& line : expected) {
        // Only a match at the very start counts, so "Settings/Filecache" is left alone. Four
        // characters are replaced and the slash stays: "File/Undo" becomes "Datei/Undo". The
        // replacements below must therefore name their lines with "Datei/".
        if (line.rfind("File/", 0) == 0) line.replace(0, 4, "Datei");
    }
    // Compares whole lines. A text that matches none changes nothing here, and the untranslated
    // line then fails in the final comparison.
    const auto replace = [&](const std::string& from, const std::string& to) {
        for (std::string& line : expected) {
            if (line == from) line = to;
        }
    };
    // The translated label brings its own key, so Ctrl+L turns into Ctrl+O while the id 6016
    // stays. Commands depend on the id and are not affected by the language.
    replace("Datei/Load #6016 [Ctrl+L]", "Datei/Laden #6016 [Ctrl+O]");
    replace("Datei/Recent files >",
            "Datei/Zuletzt ge\xc3\xb6"
            "ffnet >");
    replace("Playlist/Run Time Warp #6060 [Ctrl+T]", "Playlist/Zeitsprung starten #6060 [Ctrl+Shift+W]");
    replace("Playlist/Wizard .. #6058 help=Create Playlist from Preloads or Textfile",
            "Playlist/Wizard .. #6058 help=Playlist aus Preloads oder Textdatei");
    replace("Playlist/Do only warps #6062 check off",
            "Playlist/Nur Spr\xc3\xbc"
            "nge #6062 check off");
    expect_lines(list_bar(*menu.bar()), expected);
}

}  // namespace
