// HTTPS requests against a server on 127.0.0.1 with a test authority: the
// body and address of a response, and failures (status, untrusted
// certificate, refused redirects, a body over the cap, a cancel, a plain
// http address).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "net/https/kvn_https_fetch.h"
#include "support/kvn_https_test_server.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

// Starts an HTTPS server on a folder of two small files for each test, then fetches from it with
// options that trust the server's own authority. Tests change one option or the address to bring
// about a failure, and read the outcome from the response: completed, status, body, url and error.
// The last test needs no server and compares addresses alone.
class HttpsFetch : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_test::write_file(folder.root() / "served/list.txt", "a.fxpack b.fxpack\n");
        kvn_test::write_file(folder.root() / "served/big.bin", std::string(4096, 'x'));
        server = std::make_unique<kvn_test::https_test_server>(folder.root() / "served");
        // A fatal failure in SetUp makes the framework skip the test body, so no request is sent
        // to a server that did not start.
        ASSERT_TRUE(server->started());
    }

    // Reads the server's authority file, so it can be called once SetUp has made the server.
    kvn_https_fetch::options trusted() const {
        kvn_https_fetch::options settings;
        settings.ca_file = server->ca_file();
        settings.timeout_ms = 20000;
        return settings;
    }

    // Declared before the server, so it is destroyed after it and the served folder outlasts the
    // server.
    kvn_test::temp_home folder;
    std::unique_ptr<kvn_test::https_test_server> server;
    // Stays false; it is the cancel flag for requests that are meant to run to their end.
    std::atomic<bool> not_cancelled{false};
};

TEST_F(HttpsFetch, ReadsTheBodyAndTheAddressItCameFrom) {
    const kvn_https_fetch fetch(trusted());
    const kvn_https_response direct = fetch.get(server->url("list.txt"), not_cancelled);
    EXPECT_TRUE(direct.completed) << direct.error;
    EXPECT_EQ(direct.status, 200);
    EXPECT_EQ(direct.body, "a.fxpack b.fxpack\n");
    EXPECT_EQ(direct.url, server->url("list.txt"));

    // The response names the address the redirect led to, not the one asked for.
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
    // Each row differs from a good request in one respect. The cap of 1 << 20 is far above the
    // served files, while big.bin has 4096 bytes against a cap of 1000.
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
        // A body must be empty on failure, even for big.bin, where part of it may have come in
        // before the cap was passed.
        EXPECT_TRUE(response.body.empty());
    }
}

TEST_F(HttpsFetch, ACancelledRequestEnds) {
    // Set before the request starts, so the outcome does not depend on timing.
    const std::atomic<bool> cancelled{true};
    const kvn_https_response response = kvn_https_fetch(trusted()).get(server->url("list.txt"), cancelled);
    EXPECT_FALSE(response.completed);
    EXPECT_EQ(response.error, "cancelled");
}

TEST(HttpsOrigin, SameHostAndPortOverHttpsOnly) {
    EXPECT_TRUE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "https://127.0.0.1:8443/b/c"));
    // Host names compare without regard to case, and a missing port counts as 443.
    EXPECT_TRUE(kvn_https_fetch::same_https_origin("https://Example.org/a", "https://example.org:443/b"));
    // From here one part differs at a time: scheme, host, then port. An address that cannot be
    // parsed matches nothing.
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "http://127.0.0.1:8443/a"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "https://127.0.0.2:8443/a"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1:8443/a", "https://127.0.0.1:8444/a"));
    EXPECT_FALSE(kvn_https_fetch::same_https_origin("https://127.0.0.1/a", "not an address"));
}

}  // namespace
