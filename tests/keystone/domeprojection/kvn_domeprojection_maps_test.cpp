// The dome correction's map files: counting the warp maps, composing tiles
// made with ImageMagick (".bmp" standing in for a missing ".png"), the
// private output folder, and failures that keep the previous composite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

// The calibration folder lies inside a temporary home, and the output folder is found under the
// same home, so a test neither reads nor changes the user's own maps.
class DomeprojectionMaps : public ::testing::Test {
protected:
    void SetUp() override {
        calibration = home.root() / "calibration";
        fs::create_directories(calibration);
    }
    // A width x height tile of one colour, by ImageMagick.
    void tile(const std::string& name, const std::string& colour, int width = 64, int height = 40) {
        // A calibration system's ".bmp" has no alpha channel.
        const bool bmp = name.ends_with(".bmp");
        const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " xc:" + colour + (bmp ? " -alpha off 'BMP3:" : " -alpha on '") +
                                    (calibration / name).string() + "'";
        // A fatal check in a helper leaves only the helper, so the test itself runs on and fails
        // later on the missing tile.
        ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick is missing (scripts/setup.sh)";
    }
    // Pixels differing between the crop of composite at column left and a tile.
    static std::string differing(const fs::path& composite, int left, const fs::path& tile_file) {
        const fs::path crop = composite.parent_path() / ("crop" + std::to_string(left) + ".png");
        // The repage drops the offset that the crop keeps from the composite, so that the crop and
        // the tile are compared from the same origin.
        const std::string cut = "convert '" + composite.string() + "' -crop 64x40+" + std::to_string(left) +
                                "+0 +repage '" + crop.string() + "'";
        if (std::system(cut.c_str()) != 0) return "no crop";
        const fs::path out = composite.parent_path() / "ae.txt";
        // The picture of the differences is thrown away. The count is written to the error stream,
        // which is why that one is sent to the file.
        const std::string command =
            "compare -metric AE '" + crop.string() + "' '" + tile_file.string() + "' null: 2>'" + out.string() + "'";
        // compare also exits with a nonzero status when the pictures merely differ, so the status
        // says little and the count is read from the file instead.
        [[maybe_unused]] const int status = std::system(command.c_str());
        std::ifstream in(out);
        std::string result;
        std::getline(in, result);
        return result;
    }
    // Cells are numbered from 1 and the files from 0, so "01" in the first column stands for
    // warpmap_0. Every row below the first is empty.
    static wxString linear(int row, int column) { return row == 0 ? wxString::Format("%02d", column + 1) : ""; }

    kvn_test::temp_home home;
    fs::path calibration;
};

TEST_F(DomeprojectionMaps, TheWarpMapsAreCountedUpToTheFirstHole) {
    EXPECT_EQ(kvn_domeprojection_maps::count_warp_maps(calibration), 0);
    tile("warpmap_0.png", "red");
    tile("warpmap_2.png", "blue");
    // Map 1 is missing, so the count stops at 1 even though warpmap_2.png exists.
    EXPECT_EQ(kvn_domeprojection_maps::count_warp_maps(calibration), 1);
    EXPECT_EQ(kvn_domeprojection_maps::tile_size(calibration), (std::pair<int, int>{64, 40}));
}

TEST_F(DomeprojectionMaps, TilesAreComposedInTheLayoutAndStoredPrivately) {
    tile("warpmap_0.png", "red");
    tile("warpmap_1.png", "lime");
    tile("warpmap_2.bmp", "blue");  // no .png: the .bmp stands in
    wxString error;
    const auto composite =
        kvn_domeprojection_maps::collect(calibration, "warpmap_", linear, 3, 1, 64, 40, 16384, error);
    ASSERT_TRUE(composite) << error;
    // Three tiles of 64 pixels side by side give 192, and the single row keeps the height of 40.
    EXPECT_EQ(FreeImage_GetWidth(composite.get()), 192u);
    EXPECT_EQ(FreeImage_GetHeight(composite.get()), 40u);

    const fs::path folder = kvn_domeprojection_maps::output_folder();
    EXPECT_EQ(folder, home.root() / ".config" / "KVN" / "domeprojection");
    // Nothing in the test creates the folder, so save has to do it, with the owner-only
    // permissions checked below.
    ASSERT_TRUE(kvn_domeprojection_maps::save(folder, "warpmap.png", composite.get(), error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The name with ".part" must be gone after a successful save, leaving only the finished file.
    EXPECT_FALSE(fs::exists(folder / "warpmap.png.part"));
    // Each tile's left edge is its column times 64, and the crop there must match its source
    // without one differing pixel.
    for (const auto& [left, name] :
         {std::pair<int, const char*>{0, "warpmap_0.png"}, {64, "warpmap_1.png"}, {128, "warpmap_2.bmp"}}) {
        EXPECT_EQ(differing(folder / "warpmap.png", left, calibration / name), "0") << name;
    }
}

TEST_F(DomeprojectionMaps, AFailedKindKeepsItsPreviousComposite) {
    tile("blending_0.png", "white");
    const fs::path folder = kvn_domeprojection_maps::output_folder();
    wxString error;
    auto first = kvn_domeprojection_maps::collect(calibration, "blending_", linear, 1, 1, 64, 40, 16384, error);
    ASSERT_TRUE(kvn_domeprojection_maps::save(folder, "blendmap.png", first.get(), error)) << error;
    const auto before = fs::file_size(folder / "blendmap.png");

    struct failure_case {
        const char* name;
        int columns;
        long long max_side;
        kvn_domeprojection_maps::cell_text cells;
    };
    // Only blending_0 exists, so two columns ask for a map that is not there. The limit of 63 is
    // one less than the width of a single tile.
    const std::vector<failure_case> cases{
        {"a missing map", 2, 16384, linear},
        {"not a number", 1, 16384, [](int, int) { return wxString("x1"); }},
        {"too wide for the GL limit", 1, 63, linear},
        {"an empty cell", 1, 16384, [](int, int) { return wxString(); }},
    };
    for (const failure_case& c : cases) {
        // Clearing the text keeps a message from the round before from passing the check below.
        error.clear();
        const auto composite = kvn_domeprojection_maps::collect(calibration, "blending_", c.cells, c.columns, 1, 64, 40,
                                                                c.max_side, error);
        EXPECT_FALSE(composite) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // save gets a null bitmap here and has to refuse it without touching the composite already
        // in the folder.
        EXPECT_FALSE(kvn_domeprojection_maps::save(folder, "blendmap.png", composite.get(), error)) << c.name;
    }
    EXPECT_EQ(fs::file_size(folder / "blendmap.png"), before);

    tile("blending_1.png", "white", 80, 40);  // larger than its tile
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before collect reads it.
    std::ofstream(calibration / "blending_2.png") << "not a picture";
    // Two columns reach as far as the 80 pixel wide map, and three take in the text file as well.
    for (const int columns : {2, 3}) {
        const auto composite = kvn_domeprojection_maps::collect(
            calibration, "blending_", [](int, int column) { return wxString::Format("%d", column + 1); }, columns, 1,
            64, 40, 16384, error);
        EXPECT_FALSE(composite) << columns << " columns: " << error;
    }
    // The size is read from warpmap_0.png, so the blending maps in the folder do not help and the
    // result is empty.
    EXPECT_FALSE(kvn_domeprojection_maps::tile_size(calibration)) << "no warpmap_0.png";
}

}  // namespace
