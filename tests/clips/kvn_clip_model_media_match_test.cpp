// Whether a "Clip" element names the clip's media file.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "clips/kvn_clip_fixture.h"

namespace {

using kvn_test::clip_test;

class ClipMediaMatch : public clip_test {};

TEST_F(ClipMediaMatch, SameFileByAnyPathMatchesOthersDoNot) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kvn_clip_match_" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "movie.mov") << "x";
    fs::create_symlink(folder / "movie.mov", folder / "link.mov");
    const fs::path before = fs::current_path();
    // Relative names are resolved against the working folder, so from sub the name "../movie.mov"
    // leads to the clip's file.
    fs::current_path(folder / "sub");

    give_media();
    media->set_filename(wxFileName(wxString::FromUTF8((folder / "movie.mov").string())));
    struct match_case {
        std::string movie;
        bool matches;
    };
    const match_case cases[] = {
        {(folder / "movie.mov").string(), true},
        {"../movie.mov", true},                            // against the working folder
        {(folder / "sub/./../movie.mov").string(), true},  // dots dropped
        {(folder / "link.mov").string(), true},            // link resolved
        {(folder / "Movie.mov").string(), false},          // case kept
        {"~/movie.mov", false},                            // no home expansion
        {"$PWD/../movie.mov", false},                      // no variables
        {"", false},
    };
    // The checks in this loop are not fatal, so a mismatch still reaches the lines that restore
    // the working folder and delete the files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        TiXmlElement element("Clip");
        element.SetAttribute("movie", c.movie.c_str());
        // The file exists under each matching name; what differs is the spelling, so comparing
        // plain strings would fail for the relative, dotted and linked ones.
        EXPECT_EQ(clip->matches_media_xml(element), c.matches);
    }
    // The process leaves the folder before it is deleted, since the working folder is shared by
    // the whole process and later tests would otherwise start in one that is gone.
    fs::current_path(before);
    fs::remove_all(folder);
}

}  // namespace
