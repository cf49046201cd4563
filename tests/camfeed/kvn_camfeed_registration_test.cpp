// The library's registration: which registration a DllInstall command line
// picks, the undoing of a failed install, and what lands in the registry
// configuration of the user and of the machine.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include <wx/fileconf.h>

#include "camfeed_entry_points.h"
#include "camfeed_registry_registration.h"
#include "foundation/system/kvn_camera_filter_registration.h"
#include "kvn_camfeed_fixture.h"
#include "support/kvn_test_child_process.h"

namespace {

using namespace kvn_camfeed_test;

// Checks registration at two levels. The CamfeedInstall tests hand camfeed_install a registration
// object that only records its calls, so scope and order can be compared without touching a file.
// The CamfeedRegistration tests go through the Dll entry points and then read the configuration
// files back from disk, inside the fixture's own home and machine folder. A test sets
// register_answer before the call to play a failing registration; the recorder's unregister_server
// succeeds whatever happened before.
struct recording_registration : camfeed_server_registration {
    HRESULT register_server(camfeed_registry_scope scope) override {
        calls.push_back({"register", scope});
        return register_answer;
    }
    HRESULT unregister_server(camfeed_registry_scope scope) override {
        calls.push_back({"unregister", scope});
        return S_OK;
    }
    struct call {
        std::string what;
        camfeed_registry_scope scope;
    };
    std::vector<call> calls;
    HRESULT register_answer = S_OK;
};

struct install_case {
    const wchar_t* command_line;
    camfeed_registry_scope scope;
};

TEST(CamfeedInstall, TheCommandLinePicksTheUsersOrTheMachinesRegistration) {
    constexpr auto user = camfeed_registry_scope::user;
    constexpr auto machine = camfeed_registry_scope::machine;
    // The first four characters decide, in any case: "users and more" still means the user. "use"
    // is too short and " user" starts with a blank, so both fall to the machine, as do an empty
    // and a null command line.
    const install_case cases[] = {
        {L"user", user}, {L"USER", user},   {L"UsEr", user},     {L"users and more", user}, {nullptr, machine},
        {L"", machine},  {L"use", machine}, {L" user", machine}, {L"machine", machine},
    };
    for (const install_case& c : cases) {
        for (const bool install : {true, false}) {
            recording_registration registration;
            EXPECT_EQ(camfeed_install(install, c.command_line, registration), S_OK);
            // Exactly one call also shows that a successful install is not followed by an undo.
            ASSERT_EQ(registration.calls.size(), 1u);
            EXPECT_EQ(registration.calls[0].what, install ? "register" : "unregister");
            EXPECT_EQ(registration.calls[0].scope, c.scope) << (c.command_line ? "given" : "none");
        }
    }
}

TEST(CamfeedInstall, AFailedRegistrationIsUndoneAndItsFailureReturned) {
    recording_registration registration;
    registration.register_answer = E_ACCESSDENIED;
    EXPECT_EQ(camfeed_install(true, L"user", registration), E_ACCESSDENIED);
    ASSERT_EQ(registration.calls.size(), 2u);
    // calls[0] is the registration that failed and calls[1] its undo, which has to use the same
    // scope or it would clear the wrong configuration.
    EXPECT_EQ(registration.calls[1].what, "unregister");
    EXPECT_EQ(registration.calls[1].scope, camfeed_registry_scope::user);
}

class CamfeedRegistration : public camfeed_test {
protected:
    // The values of one file under a path ("" when absent).
    static wxString value_in(const std::filesystem::path& file, const std::string& key) {
        // The file is opened anew for each read, so the answer is what the entry points left on
        // disk. A missing key leaves value as the empty string.
        wxFileConfig store("", "", file.string(), "", wxCONFIG_USE_LOCAL_FILE);
        wxString value;
        store.Read(wxString::FromUTF8(key.c_str()), &value);
        return value;
    }
    const std::string class_key = camfeed_registry_registration::class_path(CLSID_Camfeed.text());
    const std::string filter_key = camfeed_registry_registration::filter_path(CLSID_Camfeed.text());
};

TEST_F(CamfeedRegistration, AUserInstallWritesTheClassAndTheFilterButNoVideoInput) {
    ASSERT_EQ(DllInstall(true, L"user"), S_OK);
    const auto file = kvn_registry_config::user_file();
    EXPECT_EQ(value_in(file, class_key + "/Name"), "Kovanta_01");
    EXPECT_EQ(value_in(file, class_key + "/InprocServer32/ThreadingModel"), "Both");
    EXPECT_FALSE(value_in(file, class_key + "/InprocServer32/Path").empty());
    EXPECT_EQ(value_in(file, filter_key + "/FriendlyName"), "Kovanta_01");
    EXPECT_EQ(value_in(file, filter_key + "/Merit"), "6291456");
    EXPECT_EQ(value_in(file, filter_key + "/Pins/Output/Types/0/MajorType"), MEDIATYPE_Video.text());
    EXPECT_EQ(value_in(file, filter_key + "/Pins/Output/Types/0/SubType"), GUID_NULL.text());
    EXPECT_EQ(value_in(file, std::string(kvn_camera_filter::entry_path()) + "/CLSID"), "")
        << "the video input entry is the program's to add";
    EXPECT_FALSE(std::filesystem::exists(kvn_registry_config::machine_file()));

    // The other spelling picks the same scope, so this must remove what the install with "user"
    // wrote.
    ASSERT_EQ(DllInstall(false, L"USER"), S_OK);
    EXPECT_EQ(value_in(file, class_key + "/Name"), "");
    EXPECT_EQ(value_in(file, filter_key + "/FriendlyName"), "");
}

TEST_F(CamfeedRegistration, TheMachinesRegistrationIsRootsAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "the machine's registration needs root";
    ASSERT_EQ(DllRegisterServer(), S_OK);
    const auto file = kvn_registry_config::machine_file();
    EXPECT_EQ(value_in(file, filter_key + "/CLSID"), CLSID_Camfeed.text());
    EXPECT_EQ(value_in(file, std::string(kvn_camera_filter::entry_path()) + "/CLSID"), "")
        << "registered alone, the filter is no video input";
    EXPECT_FALSE(std::filesystem::exists(kvn_registry_config::user_file()));
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(value_in(file, filter_key + "/CLSID"), "");
    // The file goes away first, so that its existence after the other user's attempt can only mean
    // that the attempt wrote it.
    std::filesystem::remove(file);

    // Another user: denied, nothing written, the program says the code.
    kvn_test::child_process stranger([](const kvn_test::child_process::channel&) {
        // The group is given up before the user, because a process that is no longer root may not
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
        execl(KVN_CAMFEED_PATH, "camfeed", "--install", static_cast<char*>(nullptr));
        return 11;
    });
    // 1 is the program's own answer; 10 would mean the ids were not dropped and 11 that the
    // program could not be started.
    EXPECT_EQ(stranger.finish(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(DllInstall(true, nullptr), S_OK) << "root may";
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
