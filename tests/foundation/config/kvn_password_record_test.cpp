// The settings password: the key record beside config.xml and the old
// clear-text password.txt that it takes over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_password_record.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

class PasswordRecord : public ::testing::Test {
protected:
    void SetUp() override {
        reset_error_session();
        fs::create_directories(password.clear_text_path().parent_path());
    }
    bool accepts(const char* typed) { return password.accepts(wxString::FromUTF8(typed)); }

    kvn_test::temp_home home;
    kvn_password_record password = kvn_password_record::of_user();
};

TEST_F(PasswordRecord, LiesBesideConfigXmlAndTheOldFileInTheLocalDataFolder) {
    EXPECT_EQ(password.record_path().parent_path(), home.config_file().parent_path());
    EXPECT_EQ(password.clear_text_path(), home.cache_folder() / "password.txt");
}

TEST_F(PasswordRecord, WithoutAPasswordEveryEntryPasses) {
    EXPECT_TRUE(accepts(""));
    EXPECT_TRUE(accepts("anything"));
    EXPECT_FALSE(fs::exists(password.record_path()));
}

TEST_F(PasswordRecord, AStoredPasswordPassesExactly) {
    ASSERT_TRUE(password.store(wxString::FromUTF8(" Sécret\t")));
    EXPECT_TRUE(accepts(" Sécret\t"));
    for (const char* wrong : {"", "Sécret", " sécret\t", " Sécret\t ", " Secret\t"})
        EXPECT_FALSE(accepts(wrong)) << wrong;
}

TEST_F(PasswordRecord, TheRecordIsASaltedKeyReadableOnlyByTheUser) {
    kvn_test::log_recorder log;
    ASSERT_TRUE(password.store("secret"));
    const std::string first = kvn_test::read_file(password.record_path());
    EXPECT_TRUE(std::regex_match(first, std::regex("pbkdf2-sha256\\$150000\\$[0-9a-f]{32}\\$[0-9a-f]{64}\n"))) << first;
    struct stat info {};
    ASSERT_EQ(::stat(password.record_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A new salt each time: the same password gives another record.
    ASSERT_TRUE(password.store("secret"));
    EXPECT_NE(kvn_test::read_file(password.record_path()), first);
    EXPECT_TRUE(accepts("secret"));
    // Nothing else is left in the folder (no temporary file).
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(password.record_path().parent_path()))
        if (entry.path().filename() != "config.xml") files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<fs::path>{"password.key"});
    for (const auto& record : log.records()) EXPECT_EQ(record.text.find("secret"), std::string::npos) << record.text;
}

// The old password.txt: its first line (up to CR, LF or CR LF, nothing
// trimmed) is the password; it is taken over at the first check, and the
// later checks use the record.
TEST_F(PasswordRecord, TheOldFileIsTakenOverAtTheFirstCheck) {
    struct old_file_case {
        std::string bytes;
        std::vector<std::pair<const char*, bool>> checks;  // typed, passes (in this order)
    };
    const old_file_case cases[] = {
        {"secret\r\nsecond line\n", {{"secret ", false}, {"secret", true}, {"second line", false}, {"Secret", false}}},
        {"secret\rsecond", {{"secret", true}, {"secret\rsecond", false}}},
        {"secret", {{"secret", true}}},
        {" lead and trail \t\n", {{"lead and trail", false}, {" lead and trail \t", true}}},
        {"p\xC3\xA4ss\n", {{"päss", true}, {"p\xC3\x83\xC2\xA4ss", false}}},  // UTF-8
        {"p\xE4ss\n", {{"päss", true}}},                                      // else ISO-8859-1
        {"\xEF\xBB\xBFsecret\n", {{"secret", true}}},                         // a UTF-8 byte-order mark
    };
    for (const old_file_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file \"" << c.bytes << "\"");
        fs::remove(password.record_path());
        kvn_test::write_file(password.clear_text_path(), c.bytes);
        for (const auto& [typed, passes] : c.checks) EXPECT_EQ(accepts(typed), passes) << "typed \"" << typed << "\"";
        EXPECT_FALSE(fs::exists(password.clear_text_path()));
        EXPECT_TRUE(fs::exists(password.record_path()));
        EXPECT_EQ(kvn_test::read_file(password.record_path()).find("secret"), std::string::npos);
    }
}

// As before, an old file without a password in its first line locks every
// check while it lies there.
TEST_F(PasswordRecord, AnOldFileWithoutAFirstLineRefusesEveryCheck) {
    ASSERT_TRUE(password.store("secret"));
    const std::string record = kvn_test::read_file(password.record_path());
    for (const std::string& bytes : {std::string(), std::string("\nsecret\n"), std::string("\r\n")}) {
        SCOPED_TRACE(testing::Message() << "file \"" << bytes << "\"");
        kvn_test::write_file(password.clear_text_path(), bytes);
        for (const char* typed : {"", "secret"}) EXPECT_FALSE(accepts(typed)) << typed;
        EXPECT_TRUE(fs::exists(password.clear_text_path()));
        EXPECT_EQ(kvn_test::read_file(password.record_path()), record);
    }
    // A folder in its place cannot be read.
    fs::remove(password.clear_text_path());
    fs::create_directory(password.clear_text_path());
    EXPECT_FALSE(accepts("secret"));
    fs::remove(password.clear_text_path());
    EXPECT_TRUE(accepts("secret"));
}

TEST_F(PasswordRecord, ACorruptRecordReportsC006AndRefusesEveryCheck) {
    ASSERT_TRUE(password.store("secret"));
    const std::string good = kvn_test::read_file(password.record_path());
    const std::string salt_and_key = good.substr(good.find('$', good.find('$') + 1));
    const std::string corrupt[] = {
        "",
        "secret\n",
        good.substr(0, good.size() - 11),            // cut short
        "pbkdf2-sha1$150000" + salt_and_key,         // another scheme
        "pbkdf2-sha256$0" + salt_and_key,            // no iterations
        "pbkdf2-sha256$99999999999" + salt_and_key,  // beyond the count a check can afford
        "pbkdf2-sha256$15x000" + salt_and_key,       // no number
        good.substr(0, good.size() - 3) + "zz\n",    // no hex
        good + good,                                 // two records
        good + std::string(1000, 'a'),               // far too long
    };
    for (const std::string& bytes : corrupt) {
        SCOPED_TRACE(testing::Message() << "record \"" << bytes.substr(0, 120) << "\"");
        reset_error_session();  // no repeat guard across cases
        kvn_test::write_file(password.record_path(), bytes);
        kvn_test::write_file(password.clear_text_path(), "other\n");  // not taken over either
        kvn_test::log_recorder log;
        for (const char* typed : {"", "secret", "other"}) EXPECT_FALSE(accepts(typed)) << typed;
        const std::vector<std::string> errors = log.texts(wxLOG_Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find("C006: Cannot read the password record " + password.record_path().string()),
                  std::string::npos)
            << errors[0];
        EXPECT_EQ(kvn_test::read_file(password.record_path()), bytes);
        EXPECT_TRUE(fs::exists(password.clear_text_path()));
    }
}

TEST_F(PasswordRecord, AFailedWriteKeepsTheOldRecordAndIsReported) {
    ASSERT_TRUE(password.store("secret"));
    const std::string record = kvn_test::read_file(password.record_path());
    const kvn_password_record unwritable(home.root() / "no folder" / "file" / "password.key",
                                         password.clear_text_path());
    kvn_test::write_file(home.root() / "no folder", "a file where the folder would be");
    kvn_test::log_recorder log;
    EXPECT_FALSE(unwritable.store("other"));
    ASSERT_EQ(log.texts(wxLOG_Error).size(), 1u);
    EXPECT_NE(log.texts(wxLOG_Error)[0].find("C006: Cannot write the password record"), std::string::npos);
    // The old file is kept while it cannot be taken over, and still decides.
    kvn_test::write_file(password.clear_text_path(), "old\n");
    const kvn_password_record blocked(unwritable.record_path(), password.clear_text_path());
    EXPECT_TRUE(blocked.accepts("old"));
    EXPECT_FALSE(blocked.accepts("secret"));
    EXPECT_TRUE(fs::exists(password.clear_text_path()));
    EXPECT_EQ(kvn_test::read_file(password.record_path()), record);
}

}  // namespace
