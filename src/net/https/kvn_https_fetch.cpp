/*
 * Downloads a body with libcurl's easy interface and handles redirects itself. get loops over
 * get_once, which makes a single request and passes a redirect target back in location; get checks
 * that target against the current address before requesting it. During a transfer curl calls
 * https_write for body data and https_progress for cancellation, both working on one
 * https_transfer. Failures are returned as text in the response's error, with the body cleared.
 */
#include "net/https/kvn_https_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace {

// State the curl callbacks share for one request. Its pointers are borrowed, so the body and the
// cancel flag must outlive the transfer. too_large lets get_once tell the size limit from other
// write errors.
struct https_transfer {
    std::string* body;
    std::size_t max_bytes;
    bool too_large = false;
    const std::atomic<bool>* cancelled;
};

// Called once per received chunk; curl treats a return value other than the chunk's size as a
// failure. With a limit of 100 and 90 bytes held, a chunk of 20 is refused whole, so the body
// never passes the limit.
std::size_t https_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<https_transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body->size() + bytes > transfer->max_bytes) {
        transfer->too_large = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->body->append(data, bytes);
    return bytes;
}

// A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which get_once reports as
// cancelled.
int https_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<https_transfer*>(user);
    return transfer->cancelled->load() ? 1 : 0;
}

struct curl_url_release {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct curl_easy_release {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// The lower-case scheme, host and port of url; false when it does not parse.
bool https_origin(const std::string& url, std::string& scheme, std::string& host, std::string& port) {
    std::unique_ptr<CURLU, curl_url_release> handle(curl_url());
    // With flags 0 curl does not guess a scheme, so an address without one is refused.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    const auto part = [&](CURLUPart which, std::string& out, unsigned flags) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK) return false;
        // curl allocates text, so it is copied and then released with curl_free.
        out = text;
        curl_free(text);
        // The cast matters because tolower is undefined for negative char values.
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return true;
    };
    // The default-port flag fills in 443 for HTTPS, so an address without a port equals one that
    // names 443.
    return part(CURLUPART_SCHEME, scheme, 0) && part(CURLUPART_HOST, host, 0) &&
           part(CURLUPART_PORT, port, CURLU_DEFAULT_PORT);
}

}  // namespace

// libcurl counts its global initialisations, so each object pairs this call with one cleanup in
// its destructor.
kvn_https_fetch::kvn_https_fetch(options settings) : settings_(std::move(settings)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

kvn_https_fetch::~kvn_https_fetch() { curl_global_cleanup(); }

bool kvn_https_fetch::same_https_origin(const std::string& from, const std::string& to) {
    std::string from_scheme, from_host, from_port, to_scheme, to_host, to_port;
    if (!https_origin(from, from_scheme, from_host, from_port)) return false;
    if (!https_origin(to, to_scheme, to_host, to_port)) return false;
    return to_scheme == "https" && from_scheme == "https" && to_host == from_host && to_port == from_port;
}

kvn_https_response kvn_https_fetch::get(const std::string& url, const std::atomic<bool>& cancelled) const {
    std::string current = url;
    for (int redirects = 0;; ++redirects) {
        std::string location;
        kvn_https_response response = get_once(current, cancelled, location);
        if (location.empty()) return response;
        // A limit of 5 allows six requests: the first and five followed redirects. A sixth
        // redirect ends here.
        if (redirects >= settings_.max_redirects) {
            response.error = "too many redirects from " + url;
            return response;
        }
        // Each hop is compared with the one before it; as no hop may change host or port, the
        // whole chain stays on the first origin.
        if (!same_https_origin(current, location)) {
            response.error = "redirect refused (not HTTPS on the same host): " + location;
            return response;
        }
        current = location;
    }
}

kvn_https_response kvn_https_fetch::get_once(const std::string& url, const std::atomic<bool>& cancelled,
                                             std::string& location) const {
    kvn_https_response response;
    response.url = url;
    std::string scheme, host, port;
    if (!https_origin(url, scheme, host, port) || scheme != "https") {
        response.error = "not an HTTPS address: " + url;
        return response;
    }
    std::unique_ptr<CURL, curl_easy_release> curl(curl_easy_init());
    if (!curl) {
        response.error = "the HTTPS library could not start a request";
        return response;
    }
    https_transfer transfer{&response.body, settings_.max_bytes, false, &cancelled};
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // curl must not follow redirects on its own, or they would bypass the origin check in get.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings_.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings_.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, settings_.timeout_ms);
    // Lets curl stop early when the server announces too large a size; https_write enforces the
    // limit when no size is announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.max_bytes));
    // Keeps curl from using signals for time-outs, which is needed when requests run on several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &https_write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line https_progress would not run and a
    // cancel would go unnoticed.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &https_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);

    const CURLcode result = curl_easy_perform(c);
    // Read before the result is checked, so a failed transfer still carries the status if one had
    // arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (result != CURLE_OK) {
        // The size limit shows in two ways: the flag set by https_write, or curl's own check of
        // the announced size.
        if (transfer.too_large || result == CURLE_FILESIZE_EXCEEDED)
            response.error = "the response is larger than " + std::to_string(settings_.max_bytes) + " bytes";
        else if (result == CURLE_ABORTED_BY_CALLBACK)
            response.error = "cancelled";
        else
            response.error = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(result));
        response.body.clear();
        return response;
    }
    if (response.status >= 300 && response.status < 400) {
        char* target = nullptr;
        // curl gives the target as an absolute address, also for a relative Location header.
        // Without a target, as with a 304, the response falls through to the status error below.
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &target);
        if (target) {
            location = target;
            response.body.clear();
            response.error = "redirected to " + location;
            return response;
        }
    }
    if (response.status < 200 || response.status >= 300) {
        response.error = "HTTP status " + std::to_string(response.status) + " from " + url;
        response.body.clear();
        return response;
    }
    response.completed = true;
    return response;
}
