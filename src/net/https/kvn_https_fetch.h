// kvn_https_fetch: one GET request over HTTPS, made with libcurl on the
// calling thread. Only "https://" addresses are asked for; the server's
// certificate and host name are verified against the CA file of the
// options (empty: the system's store). A redirect is followed only to the
// same host and port over HTTPS, at most max_redirects times. A body larger
// than max_bytes, a connection slower than the time-outs or a cancel ends
// the request as failed. A response whose status is not 2xx fails too.
//
// Any thread; a fetch object is read-only after construction.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

struct kvn_https_response {
    bool completed = false;  // a 2xx response with its whole body
    long status = 0;         // the last HTTP status, 0 without one
    std::string url;         // where the body came from (after redirects)
    std::string body;
    std::string error;  // why it failed, empty when completed
};

class kvn_https_fetch {
public:
    struct options {
        std::string ca_file;                         // empty: the system's store
        std::size_t max_bytes = 256u * 1024 * 1024;  // the largest body taken
        long connect_timeout_ms = 15000;
        long timeout_ms = 300000;  // the whole request
        int max_redirects = 5;
    };

    explicit kvn_https_fetch(options settings);
    ~kvn_https_fetch();
    kvn_https_fetch(const kvn_https_fetch&) = delete;
    kvn_https_fetch& operator=(const kvn_https_fetch&) = delete;

    // Blocks until the response or a failure; cancelled is read during the
    // transfer.
    kvn_https_response get(const std::string& url, const std::atomic<bool>& cancelled) const;

    // True when to is an "https://" address on the host and port of from.
    static bool same_https_origin(const std::string& from, const std::string& to);

private:
    // One request without following a redirect; location: where a 3xx
    // response points, else empty.
    kvn_https_response get_once(const std::string& url, const std::atomic<bool>& cancelled,
                                std::string& location) const;

    options settings_;
};
