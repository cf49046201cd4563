// The element choice lists: helper images and resolutions from generated
// PNG files of a keystone skin folder, tracks, layers and fade modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keystone/views/kvn_keystone2_choice_lists.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"

namespace {

namespace fs = std::filesystem;

// Turns the entries into UTF-8 strings, which gtest can compare with plain literals and print when
// they differ. The order is kept, so the tests also check the sorting.
std::vector<std::string> keystone_lists_texts(const std::vector<wxString>& list) {
    std::vector<std::string> texts;
    for (const wxString& entry : list) texts.push_back(entry.utf8_string());
    return texts;
}

// A 2 x 2 PNG made by ImageMagick.
void keystone_lists_make_png(const fs::path& file) {
    // The parent folders are made here, so a test gets a resolution folder just by naming a file
    // inside it.
    fs::create_directories(file.parent_path());
    // This needs the convert program on the search path. The single quotes keep a path with spaces
    // in one argument.
    const std::string command = "convert -size 2x2 xc:gray '" + file.string() + "'";
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on without
    // the picture.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Each test gets a temporary home of its own, so pictures made by one are not found by another.
// skin() only forms the path; the folder exists once a picture is put in it.
class KeystoneChoiceLists : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    fs::path skin() const { return home.root() / "skin" / "keystone"; }
};

TEST_F(KeystoneChoiceLists, HelperImagesAndResolutionsFromTheSkinFolder) {
    keystone_lists_make_png(skin() / "b.png");
    keystone_lists_make_png(skin() / "A.png");
    const kvn_keystone2_choice_lists flat = kvn_keystone2_choice_lists::build(skin().string(), 0, 0);
    // "Video" has no file behind it and is sorted in with the rest. Capitals come before small
    // letters, hence "Video" ahead of "b".
    EXPECT_EQ(keystone_lists_texts(flat.helper_images), (std::vector<std::string>{"A", "Video", "b"}));
    // A resolution is the name of a folder that holds pictures. These two lie in the skin folder
    // itself, so its own name is listed.
    EXPECT_EQ(keystone_lists_texts(flat.helper_resolutions), (std::vector<std::string>{"keystone"}));

    keystone_lists_make_png(skin() / "1920x1080" / "grid.png");
    keystone_lists_make_png(skin() / "1280x720" / "grid.png");
    keystone_lists_make_png(skin() / "1280x720" / "cross.v2.png");
    keystone_lists_make_png(skin() / ".hidden.png");
    keystone_lists_make_png(skin() / ".cache" / "skipped.png");
    // The extension is matched by case, so this picture adds no "Z" to the list.
    keystone_lists_make_png(skin() / "Z.PNG");
    std::ofstream(skin() / "notes.txt") << "not a picture";
    const kvn_keystone2_choice_lists nested = kvn_keystone2_choice_lists::build(skin().string(), 0, 0);
    EXPECT_EQ(keystone_lists_texts(nested.helper_images),
              (std::vector<std::string>{"A", "Video", "b", "cross", "grid"}))
        << "one entry per file name, cut at its first dot; hidden files and folders skipped";
    EXPECT_EQ(keystone_lists_texts(nested.helper_resolutions),
              (std::vector<std::string>{"1280x720", "1920x1080", "keystone"}));
}

TEST_F(KeystoneChoiceLists, AMissingFolderLeavesOnlyVideo) {
    // The counts are tracks, then layers. Each list starts with its "All" entry, so 2 tracks give
    // three entries and 1 layer gives two, whether or not the folder exists.
    const kvn_keystone2_choice_lists lists = kvn_keystone2_choice_lists::build((skin() / "none").string(), 2, 1);
    EXPECT_EQ(keystone_lists_texts(lists.helper_images), (std::vector<std::string>{"Video"}));
    EXPECT_TRUE(lists.helper_resolutions.empty());
    EXPECT_EQ(keystone_lists_texts(lists.tracks), (std::vector<std::string>{"All Tracks", "Track 1", "Track 2"}));
    EXPECT_EQ(keystone_lists_texts(lists.layers), (std::vector<std::string>{"All Layers", "Layer 1"}));
    EXPECT_EQ(keystone_lists_texts(lists.fade_modes),
              (std::vector<std::string>{"Fade to black", "Fade to transparent"}));
}

TEST_F(KeystoneChoiceLists, TheListsOfTheRunAreBuiltOnce) {
    keystone_lists_make_png(skin() / "first.png");
    // load_skin_images takes no folder and finds the skin from the working folder, so the test has
    // to run inside its temporary home.
    const kvn_test::scoped_cwd in_home(home.root());
    kvn_keystone2_choice_lists::forget_skin_images();  // elements of other tests may have built them
    const kvn_keystone2_choice_lists& first = kvn_keystone2_choice_lists::load_skin_images(1, 1);
    keystone_lists_make_png(skin() / "second.png");
    // A new picture and other counts must both go unnoticed: the same object comes back, still
    // with "All Tracks" and one track rather than four entries.
    const kvn_keystone2_choice_lists& later = kvn_keystone2_choice_lists::load_skin_images(3, 3);
    EXPECT_EQ(&first, &later);
    EXPECT_EQ(keystone_lists_texts(later.helper_images), (std::vector<std::string>{"Video", "first"}));
    EXPECT_EQ(later.tracks.size(), 2u) << "the counts of the first call";
    // Drops the lists built from this temporary home, which would otherwise be handed to whichever
    // test asks next.
    kvn_keystone2_choice_lists::forget_skin_images();
}

}  // namespace
