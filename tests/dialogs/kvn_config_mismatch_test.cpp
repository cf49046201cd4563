// The question which value of a differing setting to keep after a show was
// loaded, and the whole comparison step around it.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <vector>

#include "dialogs/kvn_config_mismatch_question.h"
#include "dialogs/kvn_dialog_config_mismatch.h"
#include "dialogs/kvn_show_configuration_check.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_property_comparison.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"

namespace {

namespace fs = std::filesystem;

// Expected both as the dialog's title and as the first line of the log message.
const char* const c003 = "C003: Mismatch between project and system property detected";

// The texts of the table's cells, row by row (the header row first).
std::vector<std::vector<wxString>> table_texts(kvn_dialog_config_mismatch& dialog) {
    std::vector<std::vector<wxString>> rows;
    // The sizer returns its children in the order they were added, which for this table is row by
    // row. A cell without a window would break the label lookup below.
    const wxSizerItemList& cells = dialog.table()->GetChildren();
    std::size_t at = 0;
    for (const wxSizerItem* cell : cells) {
        // Every column_count-th cell opens a new row: with five columns, cells 0 to 4 form the
        // header and cell 5 starts the next row. Cell 0 also opens one, so rows.back() is valid
        // from the start.
        if (at++ % kvn_dialog_config_mismatch::column_count == 0) rows.emplace_back();
        rows.back().push_back(cell->GetWindow()->GetLabel());
    }
    return rows;
}

// The radio buttons of the table, in row order: current, project, ...
std::vector<wxRadioButton*> radio_buttons(kvn_dialog_config_mismatch& dialog) {
    // The header holds no radio buttons, so setting r, counted from 0, has its "Current" button at
    // 2r and its "Project" button at 2r + 1.
    std::vector<wxRadioButton*> buttons;
    for (const wxSizerItem* cell : dialog.table()->GetChildren())
        if (auto* button = dynamic_cast<wxRadioButton*>(cell->GetWindow())) buttons.push_back(button);
    return buttons;
}

// Gives each test its own home folder, a scratch config store and a working folder set to that
// home, so shows and property databases are written and found there.
class ConfigMismatchDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip also returns from SetUp, and the test body is then not run.
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        reset_error_session();
    }

    // A show whose config.xml holds sections, loaded into the store.
    void load_show(const std::string& sections) {
        // The text is inserted as it stands, so sections must be well-formed XML elements.
        const std::string config = "<?xml version=\"1.0\" ?><KovantaConfiguration20><Configuration0>" + sections +
                                   "</Configuration0></KovantaConfiguration20>";
        const fs::path show = home.root() / "show.kvn";
        {
            // The inner block matters: leaving it destroys the zip stream first and then the file
            // stream, which completes the archive before it is loaded.
            wxFFileOutputStream out(show.string());
            wxZipOutputStream zip(out);
            zip.PutNextEntry("config.xml");
            zip.Write(config.data(), config.size());
        }
        // A failed assertion in a helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(cfg->load_show_configuration(show));
    }
    // The property database in the working folder's "config" folder.
    void write_database(const std::string& text) {
        fs::create_directories(home.root() / "config");
        // One setting per line: section, name, default, type and restart mark. "/windows/misc/
        // track_count 2 long x" has the default 2 and needs a restart.
        kvn_test::write_file(home.root() / "config" / "config_vs_system_compare.txt", text);
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    // Built from home, so it must be declared after it; being destroyed first, it is gone before
    // the folder's owner is.
    kvn_test::scoped_cwd cwd{home.root()};
};

TEST_F(ConfigMismatchDialog, OneRowPerDifferingSettingWithCurrentSelected) {
    // Only the track count is set in the store. The virtual width is not, so its "Current" column
    // shows the default 1280.
    cfg->set_int("/windows/misc/", "track_count", 2);
    load_show("<windows><misc track_count=\"4\" /></windows><media><live virtual_width=\"640\" /></media>");
    // The second section lacks the closing slash, yet the table must show the joined name with one
    // slash between section and name.
    write_database("/windows/misc/ track_count 2 long x\n/media/live virtual_width 1280 long -\n");
    kvn_property_comparison comparison =
        kvn_property_comparison::compare(*cfg, kvn_property_comparison::database_path());
    ASSERT_EQ(comparison.rows().size(), 2u);

    wxString title;
    std::vector<std::vector<wxString>> texts;
    // The flags start at the value that one wrong button overturns: a single unselected "Current"
    // or selected "Project" decides the result for good.
    bool current_selected = true, project_selected = false, name_bold = false, mark_centred = false;
    wxSize client;
    int table_width = 0;
    // The action copies what it needs into the locals above, because the dialog can only be
    // examined while the question is open.
    kvn_test::answering_dialogs dialogs([&](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialog_config_mismatch&>(shown);
        title = dialog.GetTitle();
        texts = table_texts(dialog);
        const std::vector<wxRadioButton*> buttons = radio_buttons(dialog);
        for (std::size_t i = 0; i + 1 < buttons.size(); i += 2) {
            current_selected = current_selected && buttons[i]->GetValue();
            project_selected = project_selected || buttons[i + 1]->GetValue();
        }
        // With five columns, item 5 is the name cell of the first setting and item 9 its restart
        // mark.
        name_bold = dialog.table()->GetItem(5)->GetWindow()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
        mark_centred = (dialog.table()->GetItem(9)->GetFlag() & wxALIGN_CENTER_HORIZONTAL) != 0;
        client = dialog.GetClientSize();
        table_width = dialog.table()->GetMinSize().GetWidth();
        return wxID_OK;
    });
    kvn_ask_config_mismatch(dialogs, nullptr, comparison);

    EXPECT_EQ(dialogs.dialogs_shown, 1);
    EXPECT_EQ(title, c003);
    const std::vector<std::vector<wxString>> expected = {
        {"Property name", "Default", "Current", "Project", "Software restart\nneeded"},
        {"/windows/misc/track_count", "2", "2", "4", "x"},
        {"/media/live/virtual_width", "1280", "1280", "640", "-"},
    };
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(current_selected);
    EXPECT_FALSE(project_selected);
    EXPECT_TRUE(name_bold);
    EXPECT_TRUE(mark_centred);
    EXPECT_EQ(client.GetHeight(), 250);
    // The client area is the table plus the scroll bar's width, so the bar does not cover the last
    // column.
    EXPECT_EQ(client.GetWidth(), table_width + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X));
    // OK with untouched buttons must leave the system's values chosen.
    for (const kvn_property_row& row : comparison.rows()) EXPECT_FALSE(row.take_project);
}

// Closing the window counts as OK: the choices are taken.
TEST_F(ConfigMismatchDialog, TheCloseBoxTakesTheChoicesLikeOk) {
    // The store has no such section, so both settings compare their default 0 with the show's 1
    // and two rows result.
    load_show("<a n=\"1\" m=\"1\" />");
    write_database("/a/ n 0 long x\n/a/ m 0 long -\n");
    kvn_property_comparison comparison =
        kvn_property_comparison::compare(*cfg, kvn_property_comparison::database_path());
    ASSERT_EQ(comparison.rows().size(), 2u);
    // The real dialog, shown modally: the second row is switched to
    // "Project", then the window is closed.
    kvn_test::when_shown_modally<kvn_dialog_config_mismatch>([](kvn_dialog_config_mismatch& dialog) {
        // Index 3 is the "Project" button of the second setting, as each setting has two buttons.
        radio_buttons(dialog)[3]->SetValue(true);
        dialog.Close();
    });
    // The action had to be queued before this point: the modal call blocks, and the queued action
    // runs inside its event loop.
    kvn_toolkit_dialogs toolkit;
    kvn_ask_config_mismatch(toolkit, nullptr, comparison);
    EXPECT_FALSE(comparison.rows()[0].take_project);
    EXPECT_TRUE(comparison.rows()[1].take_project);
}

// The comparison step after a show was loaded: logged, asked, written; a
// restart is needed only for a chosen setting marked "x".
TEST_F(ConfigMismatchDialog, TheComparisonStepLogsAsksAndApplies) {
    cfg->set_int("/windows/misc/", "track_count", 2);
    cfg->set_double("/render/", "gain", 1.0);
    load_show("<windows><misc track_count=\"4\" /></windows><render gain=\"0.123456789\" />");
    write_database("/windows/misc/ track_count 2 long x\n/render/ gain 1.0 double -\n");
    struct choice_case {
        std::vector<bool> project;  // per row
        bool restart;
    };
    // Taking only the gain, marked "-", needs no restart; taking only the track count, marked "x",
    // does.
    for (const choice_case& c : {choice_case{{false, true}, false}, choice_case{{true, false}, true}}) {
        // The first round writes the project's gain into the store. Without setting both values
        // again, the second round would find one difference fewer and its buttons would not fit.
        cfg->set_int("/windows/misc/", "track_count", 2);
        cfg->set_double("/render/", "gain", 1.0);
        kvn_test::log_recorder log;
        kvn_test::answering_dialogs dialogs([&c](wxDialog& shown) {
            const std::vector<wxRadioButton*> buttons = radio_buttons(dynamic_cast<kvn_dialog_config_mismatch&>(shown));
            // Only "Project" buttons are set; a row with false keeps the preselected "Current".
            for (std::size_t row = 0; row < c.project.size(); ++row)
                if (c.project[row]) buttons[2 * row + 1]->SetValue(true);
            return wxID_OK;
        });
        EXPECT_EQ(kvn_compare_show_configuration(*cfg, dialogs, nullptr), c.restart);
        EXPECT_EQ(dialogs.dialogs_shown, 1);
        EXPECT_EQ(cfg->get_int("/windows/misc/", "track_count", 0), c.project[0] ? 4 : 2);
        // The full 0.123456789 must reach the store, although the log text below shows it rounded
        // to 0.123457.
        EXPECT_EQ(cfg->get_double("/render/", "gain", 0.0), c.project[1] ? 0.123456789 : 1.0);
        const std::vector<std::string> infos = log.texts(wxLOG_Message);
        // Both differences are reported in a single message, so its text can be compared as a
        // whole.
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0], std::string(c003) +
                                "\nSetting: /windows/misc/track_count\nProject: 4\nSystem: 2\n"
                                "\nSetting: /render/gain\nProject: 0.123457\nSystem: 1\n");
    }
}

TEST_F(ConfigMismatchDialog, NoDifferenceOrNoShowConfigurationAsksNothing) {
    write_database("/windows/misc/ track_count 2 long x\n");
    kvn_test::answering_dialogs dialogs;
    kvn_test::log_recorder log;
    // No show loaded: nothing compared, not even the defaults written.
    EXPECT_FALSE(kvn_compare_show_configuration(*cfg, dialogs, nullptr));
    // Reading the attribute itself shows that nothing was written; a getter with a fallback would
    // hide the difference.
    EXPECT_EQ(cfg->get_section_copy("/windows/misc/")->Attribute("track_count"), nullptr);
    // Equal values: no dialog, no log line.
    cfg->set_int("/windows/misc/", "track_count", 3);
    // The value equals the system's 3 but not the database's default 2, so a difference from the
    // default alone must not raise the question.
    load_show("<windows><misc track_count=\"3\" /></windows>");
    EXPECT_FALSE(kvn_compare_show_configuration(*cfg, dialogs, nullptr));
    EXPECT_EQ(dialogs.dialogs_shown, 0);
    EXPECT_TRUE(log.records().empty());
}

}  // namespace
