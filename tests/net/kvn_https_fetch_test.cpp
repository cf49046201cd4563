// HTTPS requests against a server on 127.0.0.1 with a test authority: the
// body and address of a response, failures (status, untrusted certificate,
// refused redirects, a body over the cap, a cancel, a plain http address),
// and the threaded requests that hand their responses back through the
// event loop or, destroyed first, hand nothing back.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/https/kvn_https_fetch.h"
#include "net/https/kvn_https_requests.h"
#include "support/kvn_https_test_server.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

class HttpsFetch : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_test::write_file(folder.root() / "served/list.txt", "a.fxpack b.fxpack\n");
        kvn_test::write_file(folder.root() / "served/big.bin", std::string(4096, 'x'));
        server = std::make_unique<kvn_test::https_test_server>(folder.root() / "served");
        ASSERT_TRUE(server->started());
    }

    kvn_https_fetch::options trusted() const {
        kvn_https_fetch::options settings;
        settings.ca_file = server->ca_file();
        settings.timeout_ms = 20000;
        return settings;
    }

    kvn_test::temp_home folder;
    std::unique_ptr<kvn_test::https_test_server> server;
    std::atomic<bool> not_cancelled{false};
};

TEST_F(HttpsFetch, ReadsTheBodyAndTheAddressItCameFrom) {
    const kvn_https_fetch fetch(trusted());
    const kvn_https_response direct = fetch.get(server->url("list.txt"), not_cancelled);
    EXPECT_TRUE(direct.completed) << direct.error;
    EXPECT_EQ(direct.status, 200);
    EXPECT_EQ(direct.body, "a.fxpack b.fxpack\n");
    EXPECT_EQ(direct.url, server->url("list.txt"));

    const kvn_https_response redirected = fetch.get(server->url("redirect-same/list.txt"), not_cancelled);
    EXPECT_TRUE(redirected.completed) << redirected.error;
    EXPECT_EQ(redirected.body, "a.fxpack b.fxpack\n");
    EXPECT_EQ(redirected.url, server->url("list.txt"));
}

TEST_F(HttpsFetch, FailuresCarryTheirReasonAndNoBody) {
    struct failure {
        std::string url;
        std::string ca_file;
        std::size_t max_bytes;
        std::string reason;
    };
    const std::string ca = server->ca_file();
    const std::string port = std::to_string(server->port());
    const failure cases[] = {
        {server->url("missing.fxpack"), ca, 1 << 20, "HTTP status 404"},
        {server->url("list.txt"), server->other_ca_file(), 1 << 20, "certificate"},
        {server->url("redirect-http/list.txt"), ca, 1 << 20, "redirect refused"},
        {server->url("redirect-offhost/list.txt"), ca, 1 << 20, "redirect refused"},
        {server->url("big.bin"), ca, 1000, "larger than 1000 bytes"},
        {"http://127.0.0.1:" + port + "/list.txt", ca, 1 << 20, "not an HTTPS address"},
    };
    for (const failure& each : cases) {
        SCOPED_TRACE(each.url);
        kvn_https_fetch::options settings = trusted();
        settings.ca_file = each.ca_file;
        settings.max_bytes = each.max_bytes;
        const kvn_https_response response = kvn_https_fetch(settings).get(each.url, not_cancelled);
        EXPECT_FALSE(response.completed);
        EXPECT_NE(response.error.find(each.reason), std::string::npos) << response.error;
        EXPECT_TRUE(response.body.empty());
    }
}

TEST_F(HttpsFetch, ACancelledRequestEnds) {
    const std::atomic<bool> cancelled{true};
    const kvn_https_response response = kvn_https_fetch(trusted()).get(server->url("list.txt"), cancelled);
    EXPECT_FALSE(response.completed);
    EXPECT_EQ(response.error, "cancelled");
}

TEST(HttpsOrigin, SameHostAndPortOverHttpsOnly) {
    EXPECT_TRUE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "https://127.0.0.1:8443/b/c"));
    EXPECT_TRUE(kvn_https_fetch::same_https_origin("https://Example.org/a", "https://example.org:443/b"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "http://127.0.0.1:8443/a"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "https://127.0.0.2:8443/a"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "https://127.0.0.1:8444/a"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1/a", "not an address"));
}

bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(HttpsFetch, RequestsHandTheirResponsesToTheGuiThread) {
    if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    wxEvtHandler owner;
    kvn_https_requests requests(owner, trusted());
    std::optional<kvn_https_response> found, missing;
    std::thread::id answered_on;
    requests.start(server->url("list.txt"), [&](const kvn_https_response& response) {
        found = response;
        answered_on = std::this_thread::get_id();
    });
    requests.start(server->url("none.txt"), [&](const kvn_https_response& response) { missing = response; });
    ASSERT_TRUE(pump_until([&] { return found && missing; }));
    EXPECT_EQ(answered_on, std::this_thread::get_id());
    EXPECT_EQ(found->body, "a.fxpack b.fxpack\n");
    EXPECT_FALSE(missing->completed);
}

TEST_F(HttpsFetch, DestroyedRequestsHandNothingBack) {
    if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    bool answered = false;
    {
        wxEvtHandler owner;
        {
            kvn_https_requests requests(owner, trusted());
            for (int i = 0; i < 3; ++i)
                requests.start(server->url("list.txt"), [&](const kvn_https_response&) { answered = true; });
        }  // cancels and joins; what was queued goes with the owner
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(answered);
}

}  // namespace
