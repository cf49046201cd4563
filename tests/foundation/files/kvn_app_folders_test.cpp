/*
 * Checks where the program keeps its cached files and how a file gets its thumbnail name. Each
 * test works in a throw-away home, so the folders start out missing and are created by the calls
 * themselves. A thumbnail path joins the fileinfo cache folder with a number made from the file's
 * modification time and a hash of its path, so the folder rules and the number rules meet there.
 * The working folder is remembered for the whole process and has to be reset around its test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <wx/filename.h>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/files/kvn_file_identity.h"
#include "foundation/math/kvn_murmur_hash2.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

wxString text(const fs::path& path) { return wxString(path.native()); }

// Compared as a whole with the logged text, so any change of wording or spacing in the note fails
// the test.
const char* const s001 = "S001:Thumbnail directory does not exist ( cannot create? )";

}  // namespace

TEST(AppFolders, LocalDataSubfolderIsCreatedPrivateBelowTheCacheFolder) {
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    const wxString folder = get_local_data_subfolder("kvn_pdfcache");
    EXPECT_EQ(folder, text(home.cache_folder() / "kvn_pdfcache") + "/");
    struct stat info {};
    ASSERT_EQ(::stat((home.cache_folder() / "kvn_pdfcache").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits; what remains must give the owner full access and all
    // others none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(get_local_data_subfolder("kvn_pdfcache"), folder);  // already there
    EXPECT_EQ(get_fileinfo_cache_folder(), text(home.cache_folder() / "fileinfo_cache") + "/");
    EXPECT_EQ(get_fileinfo_cache_file("x"), text(home.cache_folder() / "fileinfo_cache/x.thumbnail"));
    EXPECT_TRUE(log.texts(wxLOG_Info).empty());
}

TEST(AppFolders, UncreatableSubfolderGivesEmptyPathAndTheS001Note) {
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    // A file where the local data folder should be: nothing can go below it.
    fs::create_directories(home.cache_folder().parent_path());
    // A plain file in the folder's place blocks creation even for root, which missing write
    // permission would not.
    kvn_test::write_file(home.cache_folder(), "not a folder");
    EXPECT_EQ(get_local_data_subfolder("fileinfo_cache"), wxString());
    // The empty folder is simply put before the file name, so the result has no slash and the
    // caller still gets a name.
    EXPECT_EQ(get_thumbnail_path("/tmp/some.mov").Find('/'), wxNOT_FOUND);  // a bare file name
    std::vector<std::string> notes;
    for (const auto& r : log.records())
        if (r.text == s001) notes.push_back(r.text);
    EXPECT_EQ(notes.size(), 2u);  // one note per call
}

TEST(AppFolders, DefaultCacheFolderAndAbspathKey) {
    kvn_test::temp_home home;
    EXPECT_EQ(get_default_cache_folder(), text(home.root() / ".cache/cache") + "/");
    EXPECT_EQ(get_abspath_cache_name(), "abspath_x64");
}

TEST(AppFolders, WorkingDirPathKeepsTheFolderOfTheFirstCall) {
    kvn_test::temp_home home;
    const fs::path before = fs::current_path();
    reset_working_dir_path();  // as at the start of the program
    // The first call after a reset fixes the folder, so the change of directory below must not
    // show in the second call.
    const wxString first = working_dir_path("skin/");
    fs::current_path(home.root());
    EXPECT_EQ(working_dir_path("skin/"), first);
    reset_working_dir_path();
    EXPECT_EQ(working_dir_path(""), text(home.root()) + "/") << "a reset takes the folder anew";
    fs::current_path(before);
    // Reset only after changing back; otherwise the throw-away folder would stay remembered for
    // later tests.
    reset_working_dir_path();
    EXPECT_EQ(first, text(before) + "/skin/");
    EXPECT_EQ(working_dir_path(""), text(before) + "/");
}

TEST(FileIdentity, CombinesModificationTimeAndPathHash) {
    kvn_test::temp_home home;
    const fs::path file = home.root() / "clip.mov";
    kvn_test::write_file(file, "data");
    const std::string path = file.string();
    const std::uint32_t hash = murmur_hash2(path.data(), static_cast<std::int32_t>(path.size()));

    // A fixed time makes the number predictable: 1000000 seconds XOR the 32-bit path hash.
    fs::last_write_time(file,
                        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1000000}}));
    EXPECT_EQ(file_identity_number(wxFileName(text(file))), 1000000u ^ hash);

    // Touching the file gives a new number and a new thumbnail name; the
    // same unchanged file always gives the same name.
    const wxString thumbnail = get_thumbnail_path(text(file));
    EXPECT_EQ(get_thumbnail_path(text(file)), thumbnail);
    EXPECT_TRUE(thumbnail.EndsWith(
        wxString::Format("/fileinfo_cache/%llu.thumbnail", static_cast<unsigned long long>(1000000u ^ hash))));
    // One second more changes the lowest bit of the time, and with the same path hash that is
    // enough for another name.
    fs::last_write_time(file,
                        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1000001}}));
    EXPECT_NE(get_thumbnail_path(text(file)), thumbnail);
}

TEST(FileIdentity, UnreadableOrOutOfRangeTimeSetsTheUpperBits) {
    kvn_test::temp_home home;
    const fs::path missing = home.root() / "missing.mov";
    const std::string path = missing.string();
    const std::uint32_t hash = murmur_hash2(path.data(), static_cast<std::int32_t>(path.size()));
    // A time that can't be read counts as 64 set bits. The hash reaches only the lower 32, so the
    // upper half stays all ones, while a valid time leaves it zero.
    EXPECT_EQ(file_identity_number(wxFileName(text(missing))), ~std::uint64_t{0} ^ hash);
    EXPECT_EQ(file_identity_number(wxFileName(text(missing))) >> 32, 0xFFFFFFFFu);

    const fs::path late = home.root() / "late.mov";
    kvn_test::write_file(late, "x");
    const std::string late_path = late.string();
    const std::uint32_t late_hash = murmur_hash2(late_path.data(), static_cast<std::int32_t>(late_path.size()));
    // Both ends of the range: 2147483647 is already refused, as is a time before 1970. The last
    // check below shows that 2147483646 is still taken as it is.
    for (const std::int64_t seconds : {std::int64_t{2147483647}, std::int64_t{-5}}) {
        fs::last_write_time(
            late, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
        EXPECT_EQ(file_identity_number(wxFileName(text(late))), ~std::uint64_t{0} ^ late_hash) << seconds;
    }
    fs::last_write_time(
        late, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{2147483646}}));
    EXPECT_EQ(file_identity_number(wxFileName(text(late))), 2147483646u ^ late_hash);
}
