/*
 * Runs each fetch on its own thread and posts the response to the owner's event queue. All workers
 * share one fetch object and one cancel flag, while each has its own finished flag that tells the
 * GUI thread when it can be joined.
 */
#include "net/https/kvn_https_requests.h"

#include <wx/event.h>

kvn_https_requests::kvn_https_requests(wxEvtHandler& owner, kvn_https_fetch::options settings)
    : owner_(owner), fetch_(std::move(settings)) {}

kvn_https_requests::~kvn_https_requests() {
    // Set before joining, so running transfers abort instead of being waited out.
    cancelled_ = true;
    for (auto& each : workers_) each->thread.join();
}

void kvn_https_requests::start(const std::string& url, done_function done) {
    join_finished();
    auto added = std::make_unique<worker>();
    worker* self = added.get();
    workers_.push_back(std::move(added));
    self->thread = std::thread([this, self, url, done = std::move(done)] {
        kvn_https_response response = fetch_.get(url, cancelled_);
        // The owner is alive here: the destructor joins this thread first,
        // and the owner's own destruction drops what is still queued.
        if (!cancelled_) owner_.CallAfter([done, response = std::move(response)] { done(response); });
        // Set last, so join_finished waits only for a thread that is about to exit.
        self->finished = true;
    });
}

int kvn_https_requests::in_flight() const {
    int count = 0;
    for (const auto& each : workers_)
        if (!each->finished) ++count;
    return count;
}

void kvn_https_requests::join_finished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            // Erased only after the join, since destroying a joinable std::thread terminates the
            // program.
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}
