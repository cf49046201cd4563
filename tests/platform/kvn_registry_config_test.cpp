// The per-user registry configuration file: where it lives, that only an
// explicit save writes it (privately, atomically), and which texts count as
// damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/config.h>

#include "platform/kvn_registry_config.h"
#include "support/kvn_test_env.h"

TEST(RegistryConfig, ValuesReachTheUserFileOnlyOnSave) {
    kvn_test::temp_home home;
    const auto file = home.root() / ".config/orvanetic/KVNBase.conf";
    ASSERT_EQ(kvn_registry_config::user_file(), file);
    EXPECT_EQ(kvn_registry_config::machine_file(), "/etc/orvanetic/KVNBase.conf");
    {
        kvn_registry_config config;
        ASSERT_TRUE(config.readable());
        config.store()->Write("/media/virtual/width", 800L);
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written without save";
    {
        kvn_registry_config config;
        config.store()->Write("/media/virtual/width", 800L);
        config.store()->Write("/media/virtual/height", 600L);
        ASSERT_TRUE(config.save());
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    kvn_registry_config config;
    EXPECT_EQ(config.store()->ReadLong("/media/virtual/width", 0), 800);
    EXPECT_EQ(config.store()->ReadLong("/media/virtual/height", 0), 600);
    EXPECT_EQ(config.store()->ReadLong("/media/virtual/fps", 30), 30);
}

TEST(RegistryConfig, DamagedFilesAreRecognisedLineByLine) {
    struct text_case {
        const char* text;
        int line;
    };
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
    EXPECT_EQ(config.store(), nullptr);
    EXPECT_FALSE(config.save());
    EXPECT_NE(config.problem().find("C005: Cannot read the configuration file"), std::string::npos);
}
