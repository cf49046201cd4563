// The tests' HTTPS server on 127.0.0.1: a python3 server (ssl) that serves
// a folder with certificates made by openssl for the object's life. Its
// clients trust ca_file(); other_ca_file() is an authority that signed
// nothing (an untrusted server for its clients). The redirecting addresses
// are described in tests/fixtures/https/kvn_pack_repository.py.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvn_test {

class https_test_server {
public:
    // Serves folder; started() tells whether it listens.
    explicit https_test_server(const std::filesystem::path& folder);
    ~https_test_server();
    https_test_server(const https_test_server&) = delete;
    https_test_server& operator=(const https_test_server&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // "127.0.0.1:PORT/": a source without scheme.
    std::string host_source() const;
    std::string url(const std::string& path) const { return "https://" + host_source() + path; }
    std::string ca_file() const { return (work_ / "ca.pem").string(); }
    std::string other_ca_file() const { return (work_ / "other_ca.pem").string(); }
    // The requested paths so far, in order.
    std::vector<std::string> requests() const;

private:
    std::filesystem::path work_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace kvn_test
