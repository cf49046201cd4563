// The per-user registry configuration file: where it lives, that only an
// explicit save writes it (privately, atomically), and which texts count as
// damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <wx/config.h>

#include "platform/kvn_registry_config.h"
#include "support/kvn_test_env.h"

TEST(RegistryConfig, ValuesReachTheUserFileOnlyOnSave) {
    kvn_test::temp_home home;
    const auto file = home.root() / ".config/orvanetic/KVNBase.conf";
    // The path follows the temporary home, so that must exist first. Stopping here on a mismatch
    // keeps the saves below from reaching some other file.
    ASSERT_EQ(kvn_registry_config::user_file(), file);
    {
        kvn_registry_config config;
        ASSERT_TRUE(config.readable());
        config.store()->Write("/media/virtual/width", 800L);
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written without save";
    {
        kvn_registry_config config;
        // The width is written again because the first object went without saving and took its
        // value with it.
        config.store()->Write("/media/virtual/width", 800L);
        config.store()->Write("/media/virtual/height", 600L);
        ASSERT_TRUE(config.save());
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A fresh object has to get the values from disk. The fps key was never written, so its
    // default of 30 comes back.
    kvn_registry_config config;
    EXPECT_EQ(config.store()->ReadLong("/media/virtual/width", 0), 800);
    EXPECT_EQ(config.store()->ReadLong("/media/virtual/height", 0), 600);
    EXPECT_EQ(config.store()->ReadLong("/media/virtual/fps", 30), 30);
}

// The machine's file: /etc unless KVN_MACHINE_CONFIG_DIR names another
// folder (every test process names one); a machine store writes it alone.
TEST(RegistryConfig, AMachineStoreWritesTheMachinesFileAlone) {
    kvn_test::temp_home home;
    // Copied before the variable changes, since setenv and unsetenv may invalidate the pointer.
    // The pointer then serves only to tell unset from empty.
    const char* before = std::getenv("KVN_MACHINE_CONFIG_DIR");
    const std::string saved = before ? before : "";
    // With the variable unset only the default path is asked for; nothing is read or written until
    // it points into the temporary home.
    unsetenv("KVN_MACHINE_CONFIG_DIR");
    EXPECT_EQ(kvn_registry_config::machine_file(), "/etc/orvanetic/KVNBase.conf");
    setenv("KVN_MACHINE_CONFIG_DIR", (home.root() / "etc").c_str(), 1);
    const auto machine = home.root() / "etc/orvanetic/KVNBase.conf";
    EXPECT_EQ(kvn_registry_config::machine_file(), machine);
    // The two files hold different keys, width for the user and height for the machine, so each
    // later read shows which file it came from.
    kvn_test::write_file(kvn_registry_config::user_file(), "[media/virtual]\nwidth=111\n");
    {
        kvn_registry_config config(kvn_registry_config::scope::machine);
        ASSERT_TRUE(config.readable());
        EXPECT_EQ(config.store()->ReadLong("/media/virtual/width", 0), 0) << "the user's file is not read";
        config.store()->Write("/media/virtual/height", 480L);
        ASSERT_TRUE(config.save());
    }
    struct stat info {};
    ASSERT_EQ(::stat(machine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "every user reads the machine's file";
    // Compared as whole text, so even a rewrite with the same values in another layout would fail.
    EXPECT_EQ(kvn_test::read_file(kvn_registry_config::user_file()), "[media/virtual]\nwidth=111\n");
    kvn_registry_config both;
    EXPECT_EQ(both.store()->ReadLong("/media/virtual/width", 0), 111);
    EXPECT_EQ(both.store()->ReadLong("/media/virtual/height", 0), 480) << "the machine's value under the user's";
    if (before) {
        setenv("KVN_MACHINE_CONFIG_DIR", saved.c_str(), 1);
    } else {
        unsetenv("KVN_MACHINE_CONFIG_DIR");
    }
}

TEST(RegistryConfig, DamagedFilesAreRecognisedLineByLine) {
    struct text_case {
        const char* text;
        int line;
    };
    // The result is 0 for a well-formed text, otherwise the number of the first bad line, counted
    // from 1. An empty value, an entry before any group and an escaped bracket in a group name are
    // fine; a line without "=", an empty key, an empty or unclosed group and text after a group
    // that is not a comment are not.
    for (auto [text, line] :
         {text_case{"", 0}, text_case{"[media/virtual]\nwidth=320\n\n; note\n# note\n  height = 240\r\n", 0},
          text_case{"[a\\]b]  ; comment\nkey=\n", 0}, text_case{"[media/virtual]\nwidth", 2}, text_case{"=5\n", 1},
          text_case{"[]\n", 1}, text_case{"[open\n", 1}, text_case{"[a] tail\n", 1},
          text_case{"a=1\nb=2\n\x01\x02\n", 3}}) {
        EXPECT_EQ(kvn_registry_config::first_malformed_line(text), line) << text;
    }
    kvn_test::temp_home home;
    std::filesystem::create_directories(kvn_registry_config::user_file().parent_path());
    kvn_test::write_file(kvn_registry_config::user_file(), "[media/virtual]\n=x\n");
    kvn_registry_config config;
    EXPECT_FALSE(config.readable());
    // store() is null after a failed read, so callers must check readable() before using it.
    EXPECT_EQ(config.store(), nullptr);
    EXPECT_FALSE(config.save());
    EXPECT_NE(config.problem().find("C005: Cannot read the configuration file"), std::string::npos);
}
