#include "widgets/addresses/kvn_addresscontext.h"

#include <mutex>

#include <wx/app.h>
#include <wx/thread.h>

#include "widgets/kvn_button.h"
#include "widgets/kvn_use_count.h"

namespace {

// The shared context and its use count; never destroyed, so acquire and
// release stay valid during static destruction.
struct shared_address_context {
    std::mutex lock;
    std::unique_ptr<kvn_addresscontext> instance;
    kvn_use_count<std::uint32_t> users{"S021: General severe fault in: address context use count overflow"};
};

shared_address_context& shared_address_context_state() {
    static shared_address_context* state = new shared_address_context;
    return *state;
}

// The context's widget belongs to the GUI thread: a context that loses its
// last use on another thread is handed to the application's event queue and
// deleted when the GUI thread gets to it. Before the toolkit starts there is
// no GUI thread (the toolkit counts every thread as its main one then), and
// without an application object no queue: the context goes where it is.
void delete_on_gui_thread(std::unique_ptr<kvn_addresscontext> doomed) {
    if (wxThread::IsMain() || !wxTheApp) return;  // deleted here, on leaving
    // The queued call is copied around, so it holds a plain pointer; only
    // running it deletes the context.
    wxTheApp->CallAfter([context = doomed.release()] { delete context; });
}

}  // namespace

kvn_addresscontext::~kvn_addresscontext() = default;

kvn_wptr<kvn_widget> kvn_addresscontext::get_javascript_widget() {
    if (!javascript_widget) javascript_widget = std::make_unique<kvn_button>();
    return javascript_widget->self();
}

kvn_addresscontext* kvn_widgetregistry_acquire() {
    shared_address_context& state = shared_address_context_state();
    std::lock_guard guard(state.lock);
    if (!state.instance) state.instance = std::make_unique<kvn_addresscontext>();
    state.users.add();
    return state.instance.get();
}

void kvn_widgetregistry_release(kvn_addresscontext* /*context*/) {
    shared_address_context& state = shared_address_context_state();
    std::unique_ptr<kvn_addresscontext> doomed;
    {
        std::lock_guard guard(state.lock);
        if (state.users.remove()) doomed = std::move(state.instance);
    }
    // Deleted outside the lock: its widget unregisters from the registry as
    // it goes.
    if (doomed) delete_on_gui_thread(std::move(doomed));
}

std::uint32_t kvn_addresscontext_use_count() {
    shared_address_context& state = shared_address_context_state();
    std::lock_guard guard(state.lock);
    return state.users.value();
}
