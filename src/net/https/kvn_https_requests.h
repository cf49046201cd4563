// kvn_https_requests: HTTPS requests made off the GUI thread, each on a
// thread of its own, whose responses are handed back to the GUI thread
// through the owner's CallAfter. The object owns its threads: finished
// ones are joined when the next request starts, and its destruction
// cancels every request still in flight and joins them all (a cancelled
// request hands nothing back). The owner outlives the object (make it a
// member of the owner).
//
// GUI thread only.
#pragma once
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/https/kvn_https_fetch.h"

class wxEvtHandler;

class kvn_https_requests {
public:
    using done_function = std::function<void(const kvn_https_response&)>;

    kvn_https_requests(wxEvtHandler& owner, kvn_https_fetch::options settings);
    ~kvn_https_requests();
    kvn_https_requests(const kvn_https_requests&) = delete;
    kvn_https_requests& operator=(const kvn_https_requests&) = delete;

    // Starts a GET request of url; done runs on the GUI thread with its
    // response, unless the object is destroyed first.
    void start(const std::string& url, done_function done);

    // Requests started whose threads have not ended.
    int in_flight() const;

private:
    struct worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void join_finished();

    wxEvtHandler& owner_;
    kvn_https_fetch fetch_;
    std::atomic<bool> cancelled_{false};
    std::list<std::unique_ptr<worker>> workers_;
};
