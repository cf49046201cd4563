// The dome correction wizard's pages (built, not run: their checks, clicks
// and messages) and the composition of all three kinds on Finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/textctrl.h>
#include <wx/wizard.h>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "keystone/domeprojection/kvn_domeprojection_wizard.h"
#include "keystone/domeprojection/kvn_keystone2DomeProFolderPage.h"
#include "keystone/domeprojection/kvn_keystone2DomeProProjectorlayoutWizardPage.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

// The wizard only serves as the parent window. The tests do by hand what running it would do: fill
// in the folder, ask a page to accept with TransferDataFromWindow, then start the layout.
class DomeprojectionWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // Windows may be created only once the GUI is up. A failure returns from SetUp here and
        // leaves the wizard null.
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        calibration = home.root() / "calibration";
        fs::create_directories(calibration);
        wizard = new wxWizard(nullptr, wxID_ANY, "DomePro Auto Projection Correction Wizard");
        // Made before the layout page, which takes a reference to it and works from the projector
        // count found there.
        folder_page = new kvn_keystone2DomeProFolderPage(wizard, dialogs, *config);
        layout_page = new kvn_keystone2DomeProProjectorlayoutWizardPage(wizard, *folder_page, dialogs);
    }
    void TearDown() override {
        // Null if SetUp stopped at the display check. The pages are children of the wizard and go
        // with it, so they are not deleted separately.
        if (wizard) wizard->Destroy();
    }
    void tile(const std::string& name, const std::string& colour) {
        const std::string command =
            "convert -size 64x40 xc:" + colour + " -alpha on '" + (calibration / name).string() + "'";
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // tile.
        ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick is missing (scripts/setup.sh)";
    }
    bool next_from_folder() {
        // The field is filled in anew for each attempt, then the page is asked to accept it; false
        // means that it refused.
        folder_page->get_text_field()->SetValue(wxString::FromUTF8(calibration.string()));
        return folder_page->TransferDataFromWindow();
    }
    void click(int row, int column) {
        // The handler is called directly with a handmade event, so neither a shown window nor a
        // mouse position is needed.
        wxGridEvent event(wxID_ANY, wxEVT_GRID_CELL_LEFT_CLICK, layout_page->grid(), row, column);
        layout_page->OnCellLeftClick(event);
    }

    // Declared before the config, so the temporary home is in place when the config is built and
    // is destroyed after it.
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
    fs::path calibration;
    wxWizard* wizard = nullptr;
    kvn_keystone2DomeProFolderPage* folder_page = nullptr;
    kvn_keystone2DomeProProjectorlayoutWizardPage* layout_page = nullptr;
};

TEST_F(DomeprojectionWizard, TheFolderPageNeedsAReadableFirstWarpMap) {
    EXPECT_FALSE(next_from_folder());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // page looks at the file.
    std::ofstream(calibration / "warpmap_0.png") << "not a picture";
    EXPECT_FALSE(next_from_folder());
    // One box for each refusal, in order: first no map at all, then a map that is no picture.
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].message, "No warpmaps found");
    EXPECT_EQ(dialogs.boxes()[1].message, "Cannot open warpmap");
    EXPECT_EQ(dialogs.boxes()[1].caption, "Export erroneous");

    // Overwrites the unreadable file under the same name. Two numbered maps give a projector count
    // of 2, and the tile size is the 64 x 40 of the pictures.
    tile("warpmap_0.png", "red");
    tile("warpmap_1.png", "blue");
    EXPECT_TRUE(next_from_folder());
    EXPECT_EQ(folder_page->projector_count, 2);
    EXPECT_EQ(folder_page->tile_width, 64);
    EXPECT_EQ(folder_page->tile_height, 40);
}

TEST_F(DomeprojectionWizard, TheLayoutPageShowsTheLinearLayoutAndNamesWhatIsWrong) {
    tile("warpmap_0.png", "red");
    tile("warpmap_1.png", "blue");
    tile("warpmap_2.png", "lime");
    ASSERT_TRUE(next_from_folder());
    layout_page->start_layout();
    wxGrid& grid = *layout_page->grid();
    // The grid has as many rows as there are projectors, 3, though the starting layout fills only
    // the first: 01, 02 and 03 from left to right.
    ASSERT_EQ(grid.GetNumberRows(), 3);
    EXPECT_EQ(grid.GetCellValue(0, 2), "03");
    EXPECT_TRUE(layout_page->TransferDataFromWindow());
    // The layout's size counts the cells in use, not the grid: three columns but one row, out of a
    // grid of 3 x 3.
    EXPECT_EQ(layout_page->layout_columns, 3);
    EXPECT_EQ(layout_page->layout_rows, 1);

    click(0, 0);
    EXPECT_EQ(grid.GetCellValue(0, 0), "01");
    EXPECT_EQ(grid.GetCellValue(0, 2), "") << "all were placed: starting over";
    EXPECT_FALSE(layout_page->TransferDataFromWindow());
    // Exactly one box in total also shows that the complete layout accepted above raised none.
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Projector count must be: 3");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Projectors missing");

    folder_page->projector_count = 2;  // back to the folder page and forward with fewer maps
    layout_page->start_layout();
    // The reference taken before the restart is still used here, so start_layout must resize the
    // same grid widget and not replace it.
    EXPECT_EQ(grid.GetNumberRows(), 2);
    EXPECT_EQ(grid.GetNumberCols(), 2);
}

TEST_F(DomeprojectionWizard, FinishComposesEveryKindAndNamesTheOneThatFailed) {
    for (const char* prefix : {"warpmap_", "blending_", "blackLevelAdjust_"}) {
        tile(std::string(prefix) + "0.png", "red");
        tile(std::string(prefix) + "1.png", "blue");
    }
    ASSERT_TRUE(next_from_folder());
    layout_page->start_layout();
    ASSERT_TRUE(layout_page->TransferDataFromWindow());
    const fs::path output = kvn_domeprojection_maps::output_folder();
    // Two columns by one row of 64 x 40 tiles under a limit of 16384. The return value counts the
    // kinds composed: warp, blend and black level make 3.
    EXPECT_EQ(
        kvn_domeprojection_wizard::compose(calibration, layout_page->layout(), 2, 1, 64, 40, 16384, dialogs, nullptr),
        3);
    const auto blend_size = fs::file_size(output / "blendmap.png");

    // One missing tile spoils only its own kind, so the count falls from 3 to 2 and one box names
    // the blend map.
    fs::remove(calibration / "blending_1.png");
    EXPECT_EQ(
        kvn_domeprojection_wizard::compose(calibration, layout_page->layout(), 2, 1, 64, 40, 16384, dialogs, nullptr),
        2);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_NE(dialogs.boxes()[0].message.Find("blend map"), wxNOT_FOUND) << dialogs.boxes()[0].message;
    // file_size throws when the file is gone, so this also fails if the old composite was removed.
    EXPECT_EQ(fs::file_size(output / "blendmap.png"), blend_size) << "the previous composite stays";

    // The limit applies to the composite, 2 * 64 = 128, and not to one tile, whose 64 would fit.
    // All three kinds share that size, so none is composed.
    EXPECT_EQ(
        kvn_domeprojection_wizard::compose(calibration, layout_page->layout(), 2, 1, 64, 40, 100, dialogs, nullptr), 0)
        << "128 pixels across exceed a limit of 100";
}

}  // namespace
