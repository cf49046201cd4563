// The virtual camera's device registration in the per-user registry
// configuration: observable after registering, gone after unregistering,
// other values and other filters' entries untouched, failures without writes.
#include <gtest/gtest.h>

#include <wx/config.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_camera_filter_registration.h"
#include "platform/kvn_registry_config.h"
#include "support/kvn_test_env.h"

namespace {

// The registry configuration is a file below the temporary home, so tests can prepare it as raw
// text and compare it byte for byte afterwards.
class CameraFilterRegistration : public ::testing::Test {
protected:
    kvn_test::temp_home home;

    static wxString entry_key(const char* name) {
        return wxString::FromUTF8(std::string(kvn_camera_filter::entry_path()) + "/" + name);
    }
    // Opens a new configuration on each call, so the answer comes from what was stored and not
    // from an object the test still holds. A store that cannot be opened counts as not registered.
    static bool registered() {
        kvn_registry_config config;
        return config.store() &&
               config.store()->HasGroup(wxString::FromUTF8(std::string(kvn_camera_filter::entry_path())));
    }
    // Replaces the whole file. The text is written as it is, which lets a test store contents that
    // do not parse.
    static void write_store(const std::string& text) {
        std::filesystem::create_directories(kvn_registry_config::user_file().parent_path());
        kvn_test::write_file(kvn_registry_config::user_file(), text);
    }
};

}  // namespace

TEST_F(CameraFilterRegistration, RegisteringRecordsTheDeviceEntry) {
    ASSERT_EQ(register_camera_filter(true), S_OK);
    kvn_registry_config config;
    wxConfigBase* store = config.store();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Read(entry_key("FriendlyName")), "Kovanta_01");
    EXPECT_EQ(store->Read(entry_key("CLSID")), "{82307015-D903-4C42-8DD9-82E4C4C66A77}");
    // The default of 0 differs from the expected value, so a missing entry fails here.
    EXPECT_EQ(store->ReadLong(entry_key("Merit"), 0), 0x200000);
    EXPECT_EQ(store->Read(entry_key("Pin")), "Output");
    EXPECT_EQ(store->Read(entry_key("MajorType")), "{73646976-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(kvn_registry_config::user_file(), home.root() / ".config/orvanetic/KVNBase.conf");
    EXPECT_EQ(register_camera_filter(true), S_OK) << "registering twice replaces the entry";
    EXPECT_TRUE(registered());
}

TEST_F(CameraFilterRegistration, UnregisteringRemovesOnlyThisFiltersEntry) {
    write_store("[media/virtual]\nwidth=640\n");
    ASSERT_EQ(register_camera_filter(true), S_OK);
    ASSERT_EQ(register_camera_filter(false), S_OK);
    EXPECT_FALSE(registered());
    {
        kvn_registry_config config;
        EXPECT_EQ(config.store()->ReadLong("/media/virtual/width", 0), 640) << "other values stay";
    }
    const std::string after = kvn_test::read_file(kvn_registry_config::user_file());
    // With nothing left to remove the call returns its own result code, and the file must stay the
    // same to the byte.
    EXPECT_EQ(register_camera_filter(false), kvn_result_not_found);
    EXPECT_EQ(kvn_test::read_file(kvn_registry_config::user_file()), after);

    // Another filter recorded under the same instance name is not ours to remove.
    const std::string foreign =
        "[Classes/CLSID/{860BB310-5D01-11D0-BD3B-00A0C911CE86}/Instance/Kovanta_01]\n"
        "CLSID={11111111-2222-3333-4444-555555555555}\n";
    // This entry has the same name but another CLSID, so the name alone must not be enough to
    // remove it.
    write_store(foreign);
    EXPECT_EQ(register_camera_filter(false), kvn_result_not_found);
    EXPECT_EQ(kvn_test::read_file(kvn_registry_config::user_file()), foreign);
}

TEST_F(CameraFilterRegistration, UnwritableStoreFailsWithoutWriting) {
    // A plain file stands where the configuration folder should be. No folder can be made below
    // it, so the failure comes even for root, whom permission bits would not stop.
    kvn_test::write_file(home.root() / "not_a_folder", "x");
    setenv("XDG_CONFIG_HOME", (home.root() / "not_a_folder").c_str(), 1);
    EXPECT_EQ(register_camera_filter(true), E_FAIL);
    EXPECT_EQ(kvn_test::read_file(home.root() / "not_a_folder"), "x");
}

TEST_F(CameraFilterRegistration, DamagedStoreIsReportedAndLeftAsItIs) {
    // The session limit and the repeat guard belong to the process. Errors from earlier tests
    // could otherwise silence or change the one expected here.
    reset_error_session();
    kvn_test::log_recorder log;
    // The third line has no equals sign. The two lines before it are valid, yet the whole store is
    // refused, since writing it back could lose what was not understood.
    const std::string damaged = "[media/virtual]\nwidth=640\nwid";
    write_store(damaged);
    EXPECT_EQ(register_camera_filter(true), E_FAIL);
    EXPECT_EQ(kvn_test::read_file(kvn_registry_config::user_file()), damaged);
    const auto errors = log.texts(wxLOG_Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error:C005: Cannot read the configuration file " + kvn_registry_config::user_file().string() +
                             " (line 3 is not a group, key or comment)");
}
