#include "widgets/kvn_addresscontext.h"

#include <mutex>

#include "widgets/kvn_button.h"

namespace {

// The shared context and its use count; never destroyed, so acquire and
// release stay valid during static destruction.
struct shared_context {
    std::mutex lock;
    std::unique_ptr<kvn_addresscontext> instance;
    std::uint16_t users = 0;
};

shared_context& shared() {
    static shared_context* state = new shared_context;
    return *state;
}

}  // namespace

kvn_addresscontext::~kvn_addresscontext() = default;

kvn_wptr<kvn_widget> kvn_addresscontext::get_javascript_widget() {
    if (!javascript_widget) javascript_widget = std::make_unique<kvn_button>();
    return javascript_widget->self();
}

kvn_addresscontext* kvn_widgetregistry_acquire() {
    shared_context& state = shared();
    std::lock_guard guard(state.lock);
    if (!state.instance) state.instance = std::make_unique<kvn_addresscontext>();
    ++state.users;
    return state.instance.get();
}

void kvn_widgetregistry_release(kvn_addresscontext* /*context*/) {
    shared_context& state = shared();
    std::unique_ptr<kvn_addresscontext> doomed;
    {
        std::lock_guard guard(state.lock);
        if (state.users == 0) return;
        if (--state.users == 0) doomed = std::move(state.instance);
    }
    // Deleted outside the lock: its widget unregisters from the registry as
    // it goes.
}

std::uint16_t kvn_addresscontext_use_count() {
    shared_context& state = shared();
    std::lock_guard guard(state.lock);
    return state.users;
}
