// The effect-pack lists, the places downloaded packs may go to, how they
// are written, and the names of the effects folder's files as the shader
// management shows and toggles them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/kvn_effect_pack_names.h"
#include "dialogs/kvn_fxpack_list.h"
#include "dialogs/kvn_fxpack_store.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

// The smallest zip archive: an empty one's end record.
const std::string empty_zip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// Both functions treat a whole run of spaces, tabs, CR and LF as one separator. On top of that,
// pack_tokens sorts what it finds three ways: accepted, refused, or dropped without a report, so a
// list may hold other text without raising a complaint.
TEST(FxpackList, SplitsAtBlankRunsAndKeepsOnlySafePackPaths) {
    EXPECT_EQ(kvn_fxpack_list::tokens(" host/50/\r\n\tother/ \n\n last/"), (strings{"host/50/", "other/", "last/"}));
    EXPECT_TRUE(kvn_fxpack_list::tokens(" \t\r\n").empty());
    // Five tokens go in and three come out, in their order in the text. The dropped readme.txt and
    // A.FXPACK must not show up as refused, since that list is for pack names with an unsafe path.
    // The last token shows that digits, hyphens, underscores and further single dots are allowed
    // in a name.
    const kvn_fxpack_list::packs packs =
        kvn_fxpack_list::pack_tokens("a.fxpack readme.txt\nsub/b.fxpack A.FXPACK\r\nx-1_2.v3.fxpack");
    EXPECT_EQ(packs.accepted, (strings{"a.fxpack", "sub/b.fxpack", "x-1_2.v3.fxpack"}));
    EXPECT_TRUE(packs.refused.empty());

    // Each entry breaks a rule of its own or the same rule at another depth: steps upwards, a
    // leading slash, an empty or "." segment, nothing before the extension, and characters such as
    // a space, backslash, percent sign, colon or a byte outside ASCII. The name a..b.fxpack would
    // not leave the folder, yet it is refused too, because two dots in a row are not accepted even
    // inside a name.
    const strings unsafe = {"../a.fxpack",    "sub/../../a.fxpack", "/etc/a.fxpack", "sub//a.fxpack",
                            "./a.fxpack",     "a..b.fxpack",        ".fxpack",       "sub/.fxpack",
                            "a b.fxpack",     "a\\b.fxpack",        "a%2f.fxpack",   "https://h/a.fxpack",
                            "\xc3\xa4.fxpack"};
    for (const std::string& token : unsafe) {
        SCOPED_TRACE(token);
        EXPECT_FALSE(kvn_fxpack_list::is_safe_pack_path(token));
    }
    // A refused token does not end the scan: ok.fxpack stands between the two, and the one after
    // it is still found and listed in order.
    EXPECT_EQ(kvn_fxpack_list::pack_tokens("../a.fxpack ok.fxpack /etc/a.fxpack").refused,
              (strings{"../a.fxpack", "/etc/a.fxpack"}));
}

TEST(FxpackStore, TheResponseAddressMustBeTheSourceAndASafeToken) {
    const std::string source = "127.0.0.1:8443/50/";
    EXPECT_EQ(kvn_fxpack_store::token_of_response("https://127.0.0.1:8443/50/sub/b.fxpack", source), "sub/b.fxpack");
    // Each address fails for one reason: plain http, another host, a token that climbs out, an
    // empty token, no address at all, and a query that leaves b.fxpack?x=1 as the token.
    for (const char* url : {"http://127.0.0.1:8443/50/b.fxpack", "https://127.0.0.2:8443/50/b.fxpack",
                            "https://127.0.0.1:8443/50/../b.fxpack", "https://127.0.0.1:8443/50/", "",
                            "https://127.0.0.1:8443/50/b.fxpack?x=1"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(kvn_fxpack_store::token_of_response(url, source).has_value());
    }
}

TEST(FxpackStore, WritesOnlyZipArchivesInsideTheEffectsFolderReplacingTheOldPack) {
    kvn_test::temp_home home;
    const fs::path effects = home.root() / "effects";
    const fs::path outside = home.root() / "outside";
    fs::create_directories(effects);
    fs::create_directories(outside);
    // The link makes escape/a.fxpack look like a path inside the effects folder while a write
    // through it would land in the outside folder. Checking the token's text alone cannot notice
    // this; the real target has to be resolved.
    fs::create_directory_symlink(outside, effects / "escape");
    const kvn_fxpack_store store(effects);

    // The folder sub does not exist yet, so storing has to create it.
    EXPECT_EQ(store.store("sub/b.fxpack", empty_zip), kvn_fxpack_store::outcome::stored);
    EXPECT_EQ(kvn_test::read_file(effects / "sub/b.fxpack"), empty_zip);
    // An existing pack is replaced.
    kvn_test::write_file(effects / "a.fxpack", "old");
    // One byte more than the 22 of the smallest archive, so the new content can be told apart and
    // the zip check must put up with something after the end record.
    const std::string newer = empty_zip + "x";
    EXPECT_EQ(store.store("a.fxpack", newer), kvn_fxpack_store::outcome::stored);
    EXPECT_EQ(kvn_test::read_file(effects / "a.fxpack"), newer);
    // Not a zip archive: the old pack stays, no temporary file is left.
    EXPECT_EQ(store.store("a.fxpack", "<html>not found</html>"), kvn_fxpack_store::outcome::not_a_zip_archive);
    EXPECT_EQ(kvn_test::read_file(effects / "a.fxpack"), newer);
    EXPECT_FALSE(fs::exists(effects / "a.fxpack.download"));
    // Refused places write nothing anywhere.
    for (const char* token : {"../a.fxpack", "escape/a.fxpack", "escape/deeper/a.fxpack", "/tmp/a.fxpack"}) {
        SCOPED_TRACE(token);
        // The body is a valid archive, so the place alone can be the reason for refusing. The
        // first and last tokens fail by their text, the two below escape only once the link is
        // followed, and deeper does not exist, so the check must also cope with a missing folder.
        EXPECT_EQ(store.store(token, empty_zip), kvn_fxpack_store::outcome::refused_path);
    }
    // Being empty also shows that no folder named deeper was created before the refusal.
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(home.root() / "a.fxpack"));
}

TEST(EffectPackNames, StatesProtectionAndToggles) {
    struct name_case {
        const char* name;
        const char* state;
        bool protected_name;
    };
    // State and protection are decided separately. A leading underscore wins for the state, so
    // _sysblur.fxpack is inactive but still protected. For the state "sys" counts only at the
    // start, for protection also further in, as mysys.fxpack shows. Capital SYS counts for
    // neither.
    for (const name_case& c :
         {name_case{"blur.fxpack", "active", false}, name_case{"_blur.fxpack", "inactive", false},
          name_case{"sysblur.fxpack", "system", true}, name_case{"0-No-Effect.fxpack", "system", true},
          name_case{"0-No-Effect.txt", "active", true}, name_case{"mysys.fxpack", "active", true},
          name_case{"_sysblur.fxpack", "inactive", true}, name_case{"notes.txt", "active", false},
          name_case{"SYS.fxpack", "active", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kvn_effect_pack_names::state_of(c.name), c.state);
        EXPECT_EQ(kvn_effect_pack_names::is_protected(c.name), c.protected_name);
    }
    EXPECT_EQ(kvn_effect_pack_names::toggle_inactive_prefix("_blur"), "blur");
    EXPECT_EQ(kvn_effect_pack_names::toggle_inactive_prefix("blur"), "_blur");
    // Only one underscore goes per toggle, so this name is still inactive afterwards and needs a
    // second toggle to become blur.
    EXPECT_EQ(kvn_effect_pack_names::toggle_inactive_prefix("__blur"), "_blur");
}

TEST(EffectPackNames, RenameTogglesTheBaseNameAndReportsAFailure) {
    kvn_test::temp_home home;
    const fs::path effects = home.root() / "effects";
    kvn_test::write_file(effects / "_blur.fxpack", "pack");
    // This name has "_blur" in its middle. It must survive the renames of its neighbour, which may
    // look only at the start of the base name.
    kvn_test::write_file(effects / "motion_blur.fxpack", "other");
    std::string why;
    ASSERT_TRUE(kvn_effect_pack_names::rename_toggled(effects / "_blur.fxpack", why));
    EXPECT_TRUE(fs::exists(effects / "blur.fxpack"));
    EXPECT_TRUE(fs::exists(effects / "motion_blur.fxpack"));
    ASSERT_TRUE(kvn_effect_pack_names::rename_toggled(effects / "blur.fxpack", why));
    EXPECT_TRUE(fs::exists(effects / "_blur.fxpack"));
    // A file gone, or a name taken: nothing changes, and the caller is told.
    EXPECT_FALSE(kvn_effect_pack_names::rename_toggled(effects / "gone.fxpack", why));
    EXPECT_FALSE(why.empty());
    // Both names exist now. A plain filesystem rename replaces an existing target on POSIX
    // systems, so the taken name has to be checked for, and the contents below prove that neither
    // file was overwritten.
    kvn_test::write_file(effects / "blur.fxpack", "taken");
    EXPECT_FALSE(kvn_effect_pack_names::rename_toggled(effects / "_blur.fxpack", why));
    EXPECT_EQ(kvn_test::read_file(effects / "blur.fxpack"), "taken");
    EXPECT_EQ(kvn_test::read_file(effects / "_blur.fxpack"), "pack");
}

}  // namespace
