// HTTPS requests off the GUI thread against a server on 127.0.0.1 with a
// test authority: their responses come back on the GUI thread through the
// event loop, and requests destroyed first hand nothing back.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/event.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/https/kvn_https_requests.h"
#include "support/kvn_https_test_server.h"
#include "support/kvn_test_env.h"

namespace {

// Each test gets its own HTTPS server over a folder with one file in it. Requests are started with
// a callback and an owning event handler, and the test then processes the pending events itself,
// which is what lets the callbacks run.
class HttpsRequests : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        kvn_test::write_file(folder.root() / "served/list.txt", "a.fxpack b.fxpack\n");
        server = std::make_unique<kvn_test::https_test_server>(folder.root() / "served");
        ASSERT_TRUE(server->started());
    }

    // Needs the server made in SetUp, since the authority file that lets its certificate be
    // accepted comes from there.
    kvn_https_fetch::options trusted() const {
        kvn_https_fetch::options settings;
        settings.ca_file = server->ca_file();
        settings.timeout_ms = 20000;
        return settings;
    }

    kvn_test::temp_home folder;
    // Declared after the folder, so it is destroyed before the folder it serves from.
    std::unique_ptr<kvn_test::https_test_server> server;
};

// Returns true as soon as the condition holds and false after 20 seconds, so a lost response fails
// the test instead of hanging it. The steady clock keeps the limit independent of changes to the
// system time.
bool pump_requests_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(HttpsRequests, HandTheirResponsesToTheGuiThread) {
    wxEvtHandler owner;
    kvn_https_requests requests(owner, trusted());
    std::optional<kvn_https_response> found, missing;
    std::thread::id answered_on;
    requests.start(server->url("list.txt"), [&](const kvn_https_response& response) {
        found = response;
        answered_on = std::this_thread::get_id();
    });
    // A file that is not served still gets its callback, with completed false. The wait below
    // relies on that, as it needs both answers.
    requests.start(server->url("none.txt"), [&](const kvn_https_response& response) { missing = response; });
    ASSERT_TRUE(pump_requests_until([&] { return found && missing; }));
    EXPECT_EQ(answered_on, std::this_thread::get_id());
    EXPECT_EQ(found->body, "a.fxpack b.fxpack\n");
    EXPECT_FALSE(missing->completed);
}

TEST_F(HttpsRequests, DestroyedFirstHandNothingBack) {
    // Lives outside both scopes, so a callback that came too late would still write to a valid
    // variable and be noticed.
    bool answered = false;
    {
        wxEvtHandler owner;
        {
            kvn_https_requests requests(owner, trusted());
            for (int i = 0; i < 3; ++i)
                requests.start(server->url("list.txt"), [&](const kvn_https_response&) { answered = true; });
        }  // cancels and joins; what was queued goes with the owner
    }
    // Gives anything still queued its chance to run; without this the check could pass merely
    // because no event had been processed.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(answered);
}

}  // namespace
