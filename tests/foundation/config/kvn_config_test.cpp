// The configuration store: file form, typed settings, cache, bindings,
// sections, damaged files and the shared instance.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <thread>
#include <type_traits>

#include "foundation/config/kvn_config.h"
#include "support/kvn_test_env.h"

namespace {

// Runs the configuration store against a real file in a temporary home. The tests usually seed
// that file or set values through the typed calls, then check three views of the same data: what
// the getters return, what text a save writes, and what a second store reads from it. Getters take
// part in the writing, since a missing or unreadable scalar setting is replaced by the default
// passed in. Damaged input is checked for what is kept, what is replaced and what is put aside.
class ConfigStore : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees a configuration file
    // left by another.
    kvn_test::temp_home home;

    // The file's text after a save through a fresh store reference.
    std::string saved_text(kvn_config& cfg) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in void functions.
        EXPECT_TRUE(cfg.save());
        return kvn_test::read_file(home.config_file());
    }
};

TEST_F(ConfigStore, FirstReadWritesDefaultAndFileHoldsIt) {
    {
        kvn_config cfg{kvn_config::user_file_path()};
        EXPECT_EQ(cfg.get_int("/performance/", "framerate", 30), 30);
        const std::string text = saved_text(cfg);
        // rfind with start position 0 can match only at the beginning, so this means "starts with"
        // and does not search the whole text.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u) << text;
        EXPECT_NE(text.find("<KovantaConfiguration20>\n    <Configuration0>\n        <performance framerate=\"30\" />"),
                  std::string::npos)
            << text;
    }
    struct stat info {};
    ASSERT_EQ(::stat(home.config_file().parent_path().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: folder and file are open to
    // their owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(home.config_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the file itself is left in the folder (no temporary files).
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home.config_file().parent_path())) ++entries;
    EXPECT_EQ(entries, 1);

    kvn_config again{kvn_config::user_file_path()};  // a new store reads the saved file
    // The default differs from the stored 30 on purpose: 99 would show that the value did not come
    // from the file.
    EXPECT_EQ(again.get_int("/performance/", "framerate", 99), 30);
}

TEST_F(ConfigStore, PathSpellingsAddressOneElement) {
    kvn_config cfg{kvn_config::user_file_path()};
    cfg.set_string("/windows/misc/", "name", "one");
    for (const char* path : {"/windows/misc", "windows/misc", "windows//misc/", "//windows//misc//"})
        EXPECT_EQ(cfg.get_string(path, "name", "other"), "one") << path;
    const std::string text = saved_text(cfg);
    // The first and the last match being the same shows that the spellings did not create a second
    // element.
    EXPECT_EQ(text.find("<windows>"), text.rfind("<windows>"));
}

TEST_F(ConfigStore, IntegerAndDoubleTextsReadLikeScanf) {
    kvn_test::write_file(home.config_file(),
                         "<KovantaConfiguration20><Configuration0><t a=\"abc\" b=\"12abc\" c=\" -7\" d=\"\" e=\"+\" "
                         "f=\"99999999999\" g=\"1.5e3x\" h=\"x1\" /></Configuration0></KovantaConfiguration20>");
    kvn_config cfg{kvn_config::user_file_path()};
    struct int_case {
        const char* key;
        int expected;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that does
    // not fit, so "12abc" gives 12. Without any digit ("abc", "", "+") the default 5 is returned,
    // and a number too large for int ends at its maximum.
    for (auto [key, expected] : {int_case{"a", 5}, int_case{"b", 12}, int_case{"c", -7}, int_case{"d", 5},
                                 int_case{"e", 5}, int_case{"f", 2147483647}})
        EXPECT_EQ(cfg.get_int("/t/", key, 5), expected) << key;
    EXPECT_DOUBLE_EQ(cfg.get_double("/t/", "g", 0), 1500.0);
    EXPECT_DOUBLE_EQ(cfg.get_double("/t/", "h", 2.5), 2.5);
    const std::string text = saved_text(cfg);
    EXPECT_NE(text.find("a=\"5\""), std::string::npos);      // replaced by the default
    EXPECT_NE(text.find("b=\"12abc\""), std::string::npos);  // kept as it stands
    EXPECT_NE(text.find("h=\"2.5\""), std::string::npos);
}

TEST_F(ConfigStore, DoublesKeepSixSignificantDigits) {
    kvn_config cfg{kvn_config::user_file_path()};
    // The rounding already shows in the value returned by the first read, not only after a save
    // and reload.
    EXPECT_DOUBLE_EQ(cfg.get_double("/d/", "a", 0.123456789), 0.123457);
    // 0.35f widened to double is about 0.34999999; six digits bring it back to 0.35.
    EXPECT_DOUBLE_EQ(cfg.get_double("/d/", "b", 0.35f), 0.35);
    cfg.set_double("/d/", "c", 1e6);
    cfg.set_double("/d/", "e", 1234567.0);
    cfg.set_double("/d/", "f", 600.0);
    const std::string text = saved_text(cfg);
    // The exponent form starts once the number has more than six digits before the point: 1e6
    // becomes 1e+06 and 1234567 loses its last digit, while 600 stays plain.
    EXPECT_NE(text.find("a=\"0.123457\" b=\"0.35\" c=\"1e+06\" e=\"1.23457e+06\" f=\"600\""), std::string::npos)
        << text;
}

TEST_F(ConfigStore, EmptyStringReadsAsDefaultAndStoresIt) {
    kvn_test::write_file(home.config_file(),
                         "<KovantaConfiguration20><Configuration0><s a=\"\" b=\"kept\" c=\"\xff\xfe\" />"
                         "</Configuration0></KovantaConfiguration20>");
    kvn_config cfg{kvn_config::user_file_path()};
    EXPECT_EQ(cfg.get_string("/s/", "a", "fallback"), "fallback");
    EXPECT_EQ(cfg.get_string("/s/", "b", "fallback"), "kept");
    EXPECT_EQ(cfg.get_string("/s/", "c", "fallback"), "fallback");  // not UTF-8
    // The literal is split after \x9f because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it.
    cfg.set_string("/s/", "d",
                   "Gr\xc3\xbc\xc3\x9f"
                   "e & <\"quotes\">");
    EXPECT_EQ(cfg.get_string("/s/", "d", ""),
              "Gr\xc3\xbc\xc3\x9f"
              "e & <\"quotes\">");
    EXPECT_NE(saved_text(cfg).find("a=\"fallback\""), std::string::npos);
    kvn_config again{kvn_config::user_file_path()};
}

TEST_F(ConfigStore, StringArrays) {
    kvn_config cfg{kvn_config::user_file_path()};
    EXPECT_TRUE(cfg.get_string_array("/lists/", "missing").empty());
    // Unlike the scalar getters, reading a missing list stores nothing.
    EXPECT_EQ(saved_text(cfg).find("<missing"), std::string::npos);

    // An empty list is still written, with a count of 0, so the file tells it apart from one that
    // was never set.
    cfg.set_string_array("/lists/", "none", {});
    cfg.set_string_array("/lists/", "names", {"a", "", "\xc3\xa9t\xc3\xa9"});
    cfg.set_string_array("/lists/", "names", {"x", "y"});  // replaces the old list
    const std::string text = saved_text(cfg);
    EXPECT_NE(text.find("<none string_array_count=\"0\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<names string_array_count=\"2\" item_0=\"x\" item_1=\"y\" />"), std::string::npos) << text;
    // The first list had three items and the second has two; a leftover item_2 would mean that the
    // old attributes were not cleared.
    EXPECT_EQ(text.find("item_2"), std::string::npos);
    EXPECT_EQ(cfg.get_string_array("/lists/", "names"), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ConfigStore, StringArrayWithGapsAndDamagedCount) {
    kvn_test::write_file(home.config_file(),
                         "<KovantaConfiguration20><Configuration0><l>"
                         "<gaps string_array_count=\"3\" item_0=\"a\" item_2=\"c\" />"
                         "<huge string_array_count=\"2000000000\" item_0=\"a\" />"
                         "<nocount item_0=\"a\" /></l></Configuration0></KovantaConfiguration20>");
    kvn_config cfg{kvn_config::user_file_path()};
    // A missing item inside the count reads as an empty string, so the later items keep their
    // positions.
    EXPECT_EQ(cfg.get_string_array("/l/", "gaps"), (std::vector<std::string>{"a", "", "c"}));
    // The count comes from the file and cannot be believed: sizing the list by it would ask for
    // two billion strings.
    EXPECT_LT(cfg.get_string_array("/l/", "huge").size(), 100000u);
    // Without a count the items are not looked for, even though item_0 is there.
    EXPECT_TRUE(cfg.get_string_array("/l/", "nocount").empty());
}

TEST_F(ConfigStore, IntLists) {
    kvn_test::write_file(home.config_file(),
                         "<KovantaConfiguration20><Configuration0><i a=\"1;;2;\" b=\"3;x;4\" /></Configuration0>"
                         "</KovantaConfiguration20>");
    kvn_config cfg{kvn_config::user_file_path()};
    // An empty or unreadable field counts as 0 and keeps its place, while the separator at the end
    // adds no further element: "1;;2;" gives 1, 0, 2.
    EXPECT_EQ(cfg.get_int_list("/i/", "a", {9}), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(cfg.get_int_list("/i/", "b", {9}), (std::vector<int>{3, 0, 4}));
    EXPECT_EQ(cfg.get_int_list("/i/", "c", {1, 1, 2, 2}), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_TRUE(cfg.get_int_list("/i/", "d", {}).empty());
    // The default list is stored too, with a separator after each number.
    EXPECT_NE(saved_text(cfg).find("c=\"1;1;2;2;\""), std::string::npos);
}

// A cached integer never outlives a write or removal of its setting, however
// the path is spelled and whether the setting or a section above it changes.
TEST_F(ConfigStore, IntegerCacheForgetsEveryWriteAndRemoval) {
    kvn_config cfg{kvn_config::user_file_path()};
    const TiXmlElement empty("empty");
    struct write_case {
        const char* what;
        std::function<void()> write;
        int expected;
    };
    // The cases run in order on one store. Those that write expect the new number, and those that
    // remove the setting expect 5, the default of the last read.
    const write_case cases[] = {
        {"set_string", [&] { cfg.set_string("/p/c/", "n", "7"); }, 7},
        {"set_string, other spelling", [&] { cfg.set_string("p//c", "n", "7"); }, 7},
        {"set_double", [&] { cfg.set_double("/p/c/", "n", 8); }, 8},
        {"set_int_list",
         [&] {
             // The list is stored as "6;2;", which read as an integer stops at the first separator
             // and gives 6.
             cfg.set_int_list("/p/c/", "n", {6, 2});
         },
         6},
        {"remove_section", [&] { cfg.remove_section("/p/c/"); }, 5},
        {"remove_section above", [&] { cfg.remove_section("p"); }, 5},
        {"replace_section above", [&] { cfg.replace_section("/p/", empty); }, 5},
        {"replace_section_children above", [&] { cfg.replace_section_children("/p/", empty); }, 5},
    };
    for (const auto& c : cases) {
        cfg.set_int("/p/c/", "n", 1);
        // This read makes sure that the integer has been asked for once before the write, so a
        // stale cache entry would show up below as 1.
        ASSERT_EQ(cfg.get_int("/p/c/", "n", 0), 1) << c.what;
        c.write();
        EXPECT_EQ(cfg.get_int("/p/c/", "n", 5), c.expected) << c.what;
    }
    // A sibling that merely shares the start of the name keeps its value.
    cfg.set_int("/pq/", "n", 3);
    // Forgetting or removing by a bare text prefix "/p" would also hit "/pq/"; the match has to
    // end at a path separator.
    cfg.remove_section("/p/");
    EXPECT_EQ(cfg.get_int("/pq/", "n", 0), 3);
}

// The XML tree is the store's own: nothing reaches it past the store's lock.
TEST(ConfigStoreType, XmlTreeIsReachableOnlyThroughTheStore) {
    // The two checks complement each other: is_base_of also detects private inheritance, and
    // is_convertible detects any implicit way to a document pointer.
    EXPECT_FALSE((std::is_base_of_v<TiXmlNode, kvn_config>));
    EXPECT_FALSE((std::is_convertible_v<kvn_config*, TiXmlDocument*>));
}

TEST_F(ConfigStore, BoundVariablesFollowTheirSetting) {
    kvn_test::write_file(
        home.config_file(),
        "<KovantaConfiguration20><Configuration0><b neg=\"-1\" /></Configuration0></KovantaConfiguration20>");
    kvn_config cfg{kvn_config::user_file_path()};
    // The store keeps the address of a bound variable and writes through it later, so the variable
    // has to outlive the store. Plain locals declared after cfg would be destroyed before it;
    // static ones are not.
    static std::atomic<int> rate{0};
    static std::atomic<int> rate_twice{0};
    static std::atomic<bool> negative{false};
    EXPECT_EQ(cfg.bind_int("/performance/", "framerate", 30, &rate), 30);
    EXPECT_EQ(rate.load(), 30);
    // A second variable on the same setting joins the first and does not replace it, as the write
    // of 60 shows for both.
    cfg.bind_int("/performance/", "framerate", 30, &rate_twice);
    EXPECT_FALSE(cfg.get_bool("/b/", "neg", true));              // -1 is not greater than 0
    EXPECT_TRUE(cfg.bind_bool("/b/", "neg", false, &negative));  // but is not 0
    EXPECT_TRUE(negative.load());

    cfg.set_int("/performance/", "framerate", 60);
    EXPECT_EQ(rate.load(), 60);
    EXPECT_EQ(rate_twice.load(), 60);
    cfg.set_bool("/b/", "neg", false);
    EXPECT_FALSE(negative.load());
    cfg.set_string("/performance/", "framerate", "25");  // texts do not refresh
    EXPECT_EQ(rate.load(), 60);
    // Reads the settings again and brings the variables up to date, here from 60 to the 25 that
    // was set as text.
    cfg.refresh_bound_variables();
    EXPECT_EQ(rate.load(), 25);
}

TEST_F(ConfigStore, NamesThatXmlCannotHoldReadBack) {
    {
        kvn_config cfg{kvn_config::user_file_path()};
        // The sanitized key is 3d_clip_mov, which still begins with a digit and so cannot be an
        // XML name without escaping.
        cfg.set_int("/media/mediafilesettings/" + sanitize_config_key("3D clip.mov") + "/", "n", 5);
        cfg.set_string("/odd name/-x/_kvn_y/", "key with blank", "v");
        cfg.set_int("/42/", "1st", 6);
        ASSERT_TRUE(cfg.save());
    }
    TiXmlDocument plain;  // the file stays well-formed XML
    ASSERT_TRUE(plain.LoadFile(home.config_file().c_str())) << plain.ErrorDesc();
    kvn_config cfg{kvn_config::user_file_path()};
    EXPECT_EQ(cfg.get_int("/media/mediafilesettings/3d_clip_mov/", "n", 0), 5);
    EXPECT_EQ(cfg.get_string("/odd name/-x/_kvn_y/", "key with blank", ""), "v");
    EXPECT_EQ(cfg.get_int("/42/", "1st", 0), 6);
    // A .bad file would mean that the store had rejected its own output as damaged.
    EXPECT_FALSE(std::filesystem::exists(home.config_file().string() + ".bad"));
}

TEST(ConfigNames, EncodingIsReversibleAndKeepsValidNames) {
    for (const char* name : {"windows", "my_clip_mov", "a-b.c", "3dmodel", "_kvn_x", "odd name", "-", "x%y", "",
                             "\xc3\xa9t\xc3\xa9", "_"}) {
        const std::string stored = kvn_config_encode_name(name);
        EXPECT_EQ(kvn_config_decode_name(stored), name) << name;
    }
    EXPECT_EQ(kvn_config_encode_name("windows"), "windows");
    // A name that is invalid only because of its first digit just gets the prefix.
    EXPECT_EQ(kvn_config_encode_name("3dmodel"), "_kvn_3dmodel");
    // A name that already carries the prefix must be escaped as well; otherwise it and "3dmodel"
    // would share one stored name and decoding could not tell them apart.
    EXPECT_NE(kvn_config_encode_name("_kvn_3dmodel"), "_kvn_3dmodel");
    EXPECT_EQ(sanitize_config_key("My Clip.mov"), "my_clip_mov");
    // Sanitizing works byte by byte and cannot be undone: the two bytes of the accented letter and
    // the dash each become an underscore, which makes three.
    EXPECT_EQ(sanitize_config_key("A\xc3\xa9-9"), "a___9");
}

// Elements of a file from disk whose names XML cannot hold (the parser keeps
// "<1bad ... />" as unknown text) are written back escaped like the store's
// own names, and read back under their names.
TEST_F(ConfigStore, UnreadableElementNamesInTheFileAreEscapedOnTheNextSave) {
    // Covers unreadable names at the top level and nested, with an escaped ampersand in a value,
    // without attributes, and with a tag that is never closed.
    kvn_test::write_file(home.config_file(),
                         "<KovantaConfiguration20><Configuration0><1bad a=\"7\" />"
                         "<ok><2nd b=\"x &amp; y\"/><-x /></ok><3rd></Configuration0></KovantaConfiguration20>");
    std::string text;
    {
        kvn_config cfg{kvn_config::user_file_path()};
        EXPECT_TRUE(cfg.load_problem().empty()) << cfg.load_problem();
        EXPECT_EQ(cfg.get_int("/1bad/", "a", 0), 7);
        EXPECT_EQ(cfg.get_string("/ok/2nd/", "b", ""), "x & y");
        text = saved_text(cfg);
    }
    // The dash is written as -2D, its hex code, because the prefix alone does not escape that
    // character. The unclosed <3rd> comes back as an empty element.
    for (const char* written :
         {"<_kvn_1bad a=\"7\" />", "<_kvn_2nd b=\"x &amp; y\" />", "<_kvn_-2Dx />", "<_kvn_3rd />"})
        EXPECT_NE(text.find(written), std::string::npos) << written << "\n" << text;
    for (const char* unreadable : {"<1bad", "<2nd", "<-x", "<3rd"})
        EXPECT_EQ(text.find(unreadable), std::string::npos) << unreadable << "\n" << text;
    EXPECT_FALSE(std::filesystem::exists(home.config_file().string() + ".bad"));

    kvn_config again{kvn_config::user_file_path()};
    EXPECT_EQ(again.get_int("/1bad/", "a", 0), 7);
    EXPECT_EQ(again.get_string("/ok/2nd/", "b", ""), "x & y");
    EXPECT_EQ(again.get_section_copy("/3rd/")->FirstAttribute(), nullptr);
}

TEST_F(ConfigStore, SectionsAsXml) {
    kvn_config cfg{kvn_config::user_file_path()};
    cfg.set_int("/sec/", "keep", 1);
    TiXmlElement tree("list");
    tree.SetAttribute("n", 2);
    tree.InsertEndChild(TiXmlElement("line"));
    // The tree itself becomes a child of the section, so "list" appears below /sec/.
    cfg.replace_section("/sec/", tree);
    auto copy = cfg.get_section_copy("/sec/");
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->Attribute("keep"), "1");  // attributes stay
    ASSERT_TRUE(copy->FirstChildElement("list"));
    EXPECT_TRUE(copy->FirstChildElement("list")->FirstChildElement("line"));

    // Here only the children of the tree are taken over: "line" moves directly below /sec/ and
    // "list" itself is not stored.
    cfg.replace_section_children("/sec/", tree);
    copy = cfg.get_section_copy("/sec/");
    EXPECT_FALSE(copy->FirstChildElement("list"));
    EXPECT_TRUE(copy->FirstChildElement("line"));

    cfg.remove_section("/sec/");
    // A section that does not exist gives an empty element and not null, so the result can be used
    // without a check.
    EXPECT_EQ(cfg.get_section_copy("/sec/")->FirstAttribute(), nullptr);
}

// A damaged config.xml is kept aside byte for byte, the store starts from
// defaults and the next save cannot destroy the user's file.
TEST_F(ConfigStore, DamagedFileIsKeptAsideAndDefaultsUsed) {
    // Covers text cut off, unreadable names, binary data, missing end tags, nesting and size. The
    // nesting limit is 256 levels: 255 elements inside the two outer ones make 257, just too deep.
    // In the last case the blanks alone fill the size limit and the tags push the file beyond it.
    const std::string cases[] = {
        "<?xml version=\"1.0\" ?>\n<KovantaConfiguration20>\n    <Configuration0>\n        <performance framera",
        "<KovantaConfiguration20><Configuration0><3d><a b=\"1\" /></3d></Configuration0></KovantaConfiguration20>",
        std::string("\x89PNG\r\n\x1a\n\0\0garbage", 16),
        "<KovantaConfiguration20><Configuration0><a b=\"1\"></Configuration0>",
        // Unknown text that no escaped name turns into an element.
        "<KovantaConfiguration20><Configuration0>< a=\"1\" /></Configuration0></KovantaConfiguration20>",
        "<KovantaConfiguration20><Configuration0><1bad a=\"1\" b /></Configuration0></KovantaConfiguration20>",
        // Nested deeper than any reader accepts: the parser would run out of stack.
        "<KovantaConfiguration20><Configuration0>" + kvn_test::nested_xml(50000) +
            "</Configuration0></KovantaConfiguration20>",
        "<KovantaConfiguration20><Configuration0>" + kvn_test::nested_xml(255) +
            "</Configuration0></KovantaConfiguration20>",
        // Larger than a configuration may be.
        "<KovantaConfiguration20>" + std::string(kvn_config::max_configuration_bytes, ' ') +
            "</KovantaConfiguration20>",
    };
    for (const std::string& damaged : cases) {
        // The copy of the previous round has to go first, or the comparison below could meet an
        // older file.
        std::filesystem::remove(home.config_file().string() + ".bad");
        kvn_test::write_file(home.config_file(), damaged);
        {
            kvn_config cfg{kvn_config::user_file_path()};
            EXPECT_EQ(cfg.load_problem().rfind("C005: ", 0), 0u) << cfg.load_problem();
            EXPECT_EQ(cfg.get_int("/performance/", "framerate", 30), 30);
            // Saving goes to the original path, so it is this step that would overwrite the
            // damaged text if it had not been put aside on loading.
            ASSERT_TRUE(cfg.save());
        }
        EXPECT_EQ(kvn_test::read_file(home.config_file().string() + ".bad"), damaged);
        TiXmlDocument plain;
        EXPECT_TRUE(plain.LoadFile(home.config_file().c_str()));
    }
}

TEST_F(ConfigStore, EmptyFileIsAFreshStart) {
    // A file of nothing but white space counts as empty, not as damaged: no problem is reported
    // and no copy is put aside.
    kvn_test::write_file(home.config_file(), "  \n");
    kvn_config cfg{kvn_config::user_file_path()};
    EXPECT_EQ(cfg.get_int("/a/", "b", 3), 3);
    EXPECT_FALSE(std::filesystem::exists(home.config_file().string() + ".bad"));
    EXPECT_TRUE(cfg.load_problem().empty());
}

// A store set from two threads holds both values; one that goes unsaved
// writes nothing, so the next store on its file starts fresh.
TEST_F(ConfigStore, AStoreGoesWithoutWriting) {
    {
        kvn_config cfg{kvn_config::user_file_path()};
        // Both threads write to the same section, which does not exist yet, so creating it must
        // not lose either attribute. The joins come before the reads, so both writes are complete
        // by then.
        std::thread a([&] { cfg.set_int("/x/", "a", 1); });
        std::thread b([&] { cfg.set_int("/x/", "b", 2); });
        a.join();
        b.join();
        EXPECT_EQ(cfg.get_int("/x/", "a", 9), 1);
        EXPECT_EQ(cfg.get_int("/x/", "b", 9), 2);
    }
    // Destroying the store does not save; only an explicit save() creates the file.
    EXPECT_FALSE(std::filesystem::exists(home.config_file()));
    kvn_config fresh{kvn_config::user_file_path()};
    EXPECT_EQ(fresh.get_int("/x/", "a", 9), 9);
}

}  // namespace
