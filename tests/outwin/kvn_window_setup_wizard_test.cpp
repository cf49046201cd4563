// The window set-up wizard's results: the row of windows its answers give,
// the window size text, and the set-up grid's conversions to and from a
// set-up document.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/wizard.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "outwin/kvn_window_setup_grid.h"
#include "outwin/kvn_window_setup_layout.h"
#include "outwin/kvn_window_setup_wizard.h"
#include "outwin/kvn_window_setup_xml.h"
#include "outwin/wxGuiMonSizePage.h"
#include "outwin/wxWinCountPage.h"
#include "outwin/wxWinSizePage.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Copies the window elements under the general element into a vector, in document order. The
// result is returned by value, so a caller may pass a temporary document and still index the
// windows. A document without the general element gives an empty vector, just like one that has no
// windows.
std::vector<kvn_setup_window> windows_of(const TiXmlDocument& document) {
    std::vector<kvn_setup_window> windows;
    const TiXmlElement* general = kvn_find_setup_general(document);
    if (!general) return windows;
    for (const TiXmlElement* w = general->FirstChildElement(kvn_setup_window_tag); w;
         w = w->NextSiblingElement(kvn_setup_window_tag))
        windows.push_back(kvn_read_setup_window(*w));
    return windows;
}

// Runs the same answers through the layout twice, first with repeated content and then without,
// and afterwards changes single answers to reach the edge cases. The answers object is reused, so
// each step builds on the values set before it.
TEST(WindowSetupLayout, ThreeWindowsOf720pAfterA1920Monitor) {
    kvn_window_setup_answers answers;
    answers.window_count = 3;
    answers.monitor_width = 1920;
    answers.window_width = 1280;
    answers.window_height = 720;
    answers.repeat_content = true;
    TiXmlDocument repeated = kvn_window_setup_from_answers(answers);
    const kvn_setup_general general = kvn_read_setup_general(*kvn_find_setup_general(repeated));
    EXPECT_EQ(general.tessaroversion, 5014);
    EXPECT_EQ(general.wincount, 3);
    // With repeated content each window shows the whole picture, so the render size is that of one
    // window and not of the row.
    EXPECT_EQ(general.rendersize_x, 1280);
    EXPECT_EQ(general.rendersize_y, 720);
    const std::vector<kvn_setup_window> windows = windows_of(repeated);
    // An assertion, because the loop below indexes three elements and must not run on a shorter
    // vector.
    ASSERT_EQ(windows.size(), 3u);
    // Each window starts where the one before it ends, after the monitor: 1920 + i * 1280 gives
    // 1920, 3200 and 4480.
    const int expected_x[] = {1920, 3200, 4480};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(windows[i].px, expected_x[i]);
        EXPECT_EQ(windows[i].py, 0);
        EXPECT_EQ(windows[i].sx, 1280);
        EXPECT_EQ(windows[i].sy, 720);
        EXPECT_EQ(windows[i].mode, 1);
        EXPECT_EQ(windows[i].section, (std::array<float, 4>{0, 0, 1, 1}));
    }

    // Without repetition the row becomes a single window of 3 * 1280 = 3840 pixels. The render
    // width grows with it, while the height stays at 720.
    answers.repeat_content = false;
    TiXmlDocument once = kvn_window_setup_from_answers(answers);
    const kvn_setup_general wide = kvn_read_setup_general(*kvn_find_setup_general(once));
    EXPECT_EQ(wide.rendersize_x, 3840);
    EXPECT_EQ(wide.res_x, 3840);
    const std::vector<kvn_setup_window> one = windows_of(once);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].px, 1920);
    EXPECT_EQ(one[0].sx, 3840);
    EXPECT_EQ(one[0].sy, 720);
    EXPECT_EQ(one[0].section, (std::array<float, 4>{0, 0, 1, 1}));

    // The row now ignores the 1920 pixels of the first monitor and starts at x = 0.
    answers.use_first_monitor_for_control = false;
    EXPECT_EQ(windows_of(kvn_window_setup_from_answers(answers))[0].px, 0);
    answers.window_width = 0;  // nothing to show: no window
    EXPECT_TRUE(windows_of(kvn_window_setup_from_answers(answers)).empty());
}

// A size counts when digits, an x and more digits follow each other directly. In "720p
// (1280x720)" the leading 720 is passed over because a p follows it, and "8K+" is passed over
// likewise. "1280 x 720" fails because of the blanks around the x.
TEST(WindowSetupLayout, WindowSizeTextTakesTheFirstTwoNumbersJoinedByAnX) {
    struct row {
        const char* text;
        bool read;
        int width, height;
    };
    const row rows[] = {
        {"720p   (1280x720)", true, 1280, 720},
        {"my projector 1400x1050 wide", true, 1400, 1050},
        {"8K+    (8192x4320)", true, 8192, 4320},
        {"no digits at all", false, 0, 0},
        {"1280 x 720", false, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        int width = 0;
        int height = 0;
        EXPECT_EQ(kvn_read_window_size(r.text, &width, &height), r.read);
        // The numbers are compared just for rows that should be read; what a failed read leaves in
        // width and height is not fixed here.
        if (r.read) {
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(r.width, r.height));
        }
    }
}

// Holds a real grid and the two render size controls in a frame that is never shown, so the tests
// need a display but no user.
class WindowSetupGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, so all four pointers stay null. TearDown still runs after
        // a skip, which is why it checks the frame.
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "grid");
        grid = new wxGrid(frame, wxID_ANY);
        // Four rows limit the grid to four windows. Of the nine columns, 0 holds the x position, 2
        // the width, 6 the right edge of the section and 8 the mode as text.
        grid->CreateGrid(4, 9);
        // The explicit upper limit matters: a wxSpinCtrl left at its default range ends at 100 and
        // could not hold a render size.
        width = new wxSpinCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, 0, 100000, 0);
        height = new wxSpinCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, 0, 100000, 0);
    }
    void TearDown() override {
        // The grid and both controls are children of the frame and go with it, so they must not be
        // deleted separately.
        if (frame) frame->Destroy();
    }
    std::string cell(int row, int column) { return std::string(grid->GetCellValue(row, column).utf8_str()); }

    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
    wxSpinCtrl* width = nullptr;
    wxSpinCtrl* height = nullptr;
};

TEST_F(WindowSetupGrid, DocumentToGridAndBackKeepsTheWindows) {
    kvn_setup_general general;
    general.wincount = 2;
    general.rendersize_x = 2560;
    general.rendersize_y = 720;
    TiXmlElement element = kvn_setup_general_element(general);
    kvn_setup_window left;
    left.px = 1920;
    left.sx = 1280;
    left.sy = 720;
    left.section = {0.0f, 0.0f, 0.5f, 1.0f};
    // Copying keeps size and mode the same; position, section and mode are then changed so that
    // the two rows can be told apart.
    kvn_setup_window right = left;
    right.px = 3200;
    right.section = {0.5f, 0.0f, 1.0f, 1.0f};
    right.mode = 3;
    kvn_add_setup_window(element, left);
    kvn_add_setup_window(element, right);
    TiXmlDocument document;
    // TinyXML inserts a clone of the element, so the windows have to be added before this call;
    // later additions would not reach the document.
    document.InsertEndChild(element);

    doc2grid(*grid, *width, *height, document);
    EXPECT_EQ(width->GetValue(), 2560);
    EXPECT_EQ(height->GetValue(), 720);
    EXPECT_EQ(cell(0, 0), "1920");
    EXPECT_EQ(cell(0, 6), "0.5");
    // The left window's section ends at half the picture width, hence 0.5 in column 6. Its mode
    // was left at the default, which the grid shows as OpenGL, while mode 3 shows as Blit Copy.
    EXPECT_EQ(cell(0, 8), "OpenGL");
    EXPECT_EQ(cell(1, 8), "Blit Copy");
    EXPECT_EQ(cell(2, 0), "");

    const TiXmlDocument back = grid2doc(*grid, *width, *height);
    const kvn_setup_general read = kvn_read_setup_general(*kvn_find_setup_general(back));
    EXPECT_EQ(read.wincount, 2);  // the empty rows are left out
    // The source never set res_x or res_y; on the way back they take the same values as the render
    // size controls.
    EXPECT_EQ(read.res_x, 2560);
    EXPECT_EQ(read.res_y, 720);
    EXPECT_EQ(read.rendersize_x, 2560);
    EXPECT_FLOAT_EQ(read.tex_max_x, 1.0f);
    const std::vector<kvn_setup_window> windows = windows_of(back);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].px, 1920);
    // Exact comparison works because 0, 0.5 and 1 survive the trip through cell text without
    // rounding.
    EXPECT_EQ(windows[0].section, left.section);
    EXPECT_EQ(windows[1].px, 3200);
    EXPECT_EQ(windows[1].mode, 3);
}

// Six windows meet four rows: the first four land at 1920, 3200, 4480 and 5760, and the last two
// are dropped without disturbing the rest.
TEST_F(WindowSetupGrid, AGridWithFewerRowsTakesOnlyAsManyWindows) {
    kvn_window_setup_answers answers;
    answers.window_count = 6;
    answers.window_width = 1280;
    answers.window_height = 720;
    answers.repeat_content = true;
    doc2grid(*grid, *width, *height, kvn_window_setup_from_answers(answers));
    for (int row = 0; row < 4; ++row) EXPECT_EQ(cell(row, 0), std::to_string(1920 + row * 1280));
    EXPECT_EQ(width->GetValue(), 1280);
}

TEST_F(WindowSetupGrid, MalformedDocumentsAndCellsOutsideTheGridAreReported) {
    kvn_test::log_recorder log;
    // The width and the cell are filled beforehand to show the difference: a malformed document
    // clears the cells but leaves the render size alone.
    width->SetValue(77);
    grid->SetCellValue(0, 0, "5");
    TiXmlDocument empty;
    empty.Parse("<other/>");
    doc2grid(*grid, *width, *height, empty);
    EXPECT_EQ(cell(0, 0), "");
    EXPECT_EQ(width->GetValue(), 77);
    // Row 4 and column 9 are each one past the end, as counting starts at 0. Both reads give empty
    // text and a log entry.
    EXPECT_EQ(kvnGetGridCellValue(*grid, 4, 0), "");
    EXPECT_EQ(kvnGetGridCellValue(*grid, 0, 9), "");
    std::string all;
    for (const kvn_test::log_record& r : log.records()) all += r.text + "\n";
    EXPECT_NE(all.find("doc2grid: malformed xml"), std::string::npos) << all;
    EXPECT_NE(all.find("kvnGetGridCellValue: index out of bounds"), std::string::npos) << all;
}

// Answers the wizard as a user would: fills its pages, moves through them
// and finishes (or cancels).
class wizard_answers : public kvn_test::fake_modal_dialogs {
public:
    int count = 3;
    wxString size_text = "720p   (1280x720)";
    bool repeat = true;
    int answer = wxID_OK;
    bool size_page_accepted = false;

    // Visits the wizard's children and recognises each page by its type, so the page order does
    // not matter. No modal loop runs here, so TransferDataFromWindow is called by hand to hand
    // each page's fields over.
    int show_modal_dialog(wxDialog& dialog) override {
        auto* wizard = dynamic_cast<wxWizard*>(&dialog);
        if (!wizard) return wxID_CANCEL;
        for (wxWindow* child : wizard->GetChildren()) {
            if (auto* page = dynamic_cast<wxWinCountPage*>(child)) {
                page->count_field->SetValue(count);
                page->TransferDataFromWindow();
            } else if (auto* monitor = dynamic_cast<wxGuiMonSizePage*>(child)) {
                monitor->width_field->SetValue(1920);
                monitor->TransferDataFromWindow();
            } else if (auto* size = dynamic_cast<wxWinSizePage*>(child)) {
                size->size_field->SetValue(size_text);
                size->repeat_box->SetValue(repeat);
                size_page_accepted = size->TransferDataFromWindow();
            }
        }
        // A user could not get past a refused size page, so the only way out is to cancel,
        // whatever answer says.
        return size_page_accepted ? answer : wxID_CANCEL;
    }
};

TEST_F(WindowSetupGrid, TheFinishedWizardFillsTheGridAndTheRenderSize) {
    kvn_test::scratch_config config;
    wizard_answers user;
    EXPECT_TRUE(kvn_run_window_setup_wizard(*config, user, *grid, *width, *height));
    EXPECT_EQ(cell(0, 0), "1920");
    EXPECT_EQ(cell(2, 0), "4480");
    EXPECT_EQ(cell(2, 2), "1280");
    EXPECT_EQ(width->GetValue(), 1280);
    EXPECT_EQ(config->get(kvn_settings::windows_tessarowindowsetup2_gui_mon_xsize), 1920);

    // The second run works on the grid filled by the first. The single wide window takes row 0,
    // and the empty cell in row 1 proves that the old rows were cleared.
    user.repeat = false;
    EXPECT_TRUE(kvn_run_window_setup_wizard(*config, user, *grid, *width, *height));
    EXPECT_EQ(cell(0, 2), "3840");
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(width->GetValue(), 3840);
}

// The size page refuses "wide", so the fake user cancels and the run returns false. The 7 put into
// the grid beforehand shows that nothing was written to it.
TEST_F(WindowSetupGrid, ASizeTextWithoutDigitsKeepsTheWizardOnItsPage) {
    kvn_test::scratch_config config;
    kvn_test::log_recorder log;
    wizard_answers user;
    user.size_text = "wide";
    grid->SetCellValue(0, 0, "7");
    EXPECT_FALSE(kvn_run_window_setup_wizard(*config, user, *grid, *width, *height));
    EXPECT_FALSE(user.size_page_accepted);
    EXPECT_EQ(cell(0, 0), "7");  // cancelled: the grid stays
    std::string all;
    for (const kvn_test::log_record& r : log.records()) all += r.text + "\n";
    EXPECT_NE(all.find("Cannot read TESSARO Window Size"), std::string::npos) << all;
}

}  // namespace
