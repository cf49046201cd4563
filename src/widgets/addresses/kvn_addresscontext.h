// kvn_addresscontext: the process-wide object on which remote-control address
// resolution runs. It keeps the one widget that "/kvn/javascript" names, a
// plain button made on the first resolution of that address and deleted
// with the context.
//
// The context is use-counted (32 bits) under a lock of its own: the main
// canvas takes one use when its OpenGL starts and gives it back when its
// OpenGL shuts down, just before the widget registry goes; every other
// caller takes a use around its resolve_address or address_of call.
//
// Threads: acquire and release from any thread; the widget itself on the GUI
// thread only. The last release deletes the context and its widget on the
// GUI thread: a last release on another thread hands the deletion to the
// GUI thread's event queue (wxTheApp->CallAfter), so the context lives on
// until that thread processes its pending events. Before the toolkit has
// started, and after the application object has gone, there is no GUI
// thread to hand to and the releasing thread deletes it.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_addresscontext {
public:
    kvn_addresscontext() = default;
    ~kvn_addresscontext();
    kvn_addresscontext(const kvn_addresscontext&) = delete;
    kvn_addresscontext& operator=(const kvn_addresscontext&) = delete;

    // The widget of "/kvn/javascript", made on first use (needs a widget
    // registry, which takes its strong reference).
    kvn_wptr<kvn_widget> get_javascript_widget();
    bool has_javascript_widget() const { return javascript_widget != nullptr; }

private:
    std::unique_ptr<kvn_widget> javascript_widget;
};

// Creates the context when there is none and adds one use. Throws
// std::overflow_error "S021: General severe fault in: address context use
// count overflow" when the count is at its largest; the count stays.
kvn_addresscontext* kvn_widgetregistry_acquire();
// Gives back a use of the context acquire returned: nothing at a count of 0;
// at 1 the context and its widget are deleted (see Threads); otherwise one
// use less.
void kvn_widgetregistry_release(kvn_addresscontext* context);
std::uint32_t kvn_addresscontext_use_count();

// One use of the address context for the life of the object.
class kvn_addresscontext_ref {
public:
    kvn_addresscontext_ref() : context_(kvn_widgetregistry_acquire()) {}
    ~kvn_addresscontext_ref() { kvn_widgetregistry_release(context_); }
    kvn_addresscontext_ref(const kvn_addresscontext_ref&) = delete;
    kvn_addresscontext_ref& operator=(const kvn_addresscontext_ref&) = delete;
    kvn_addresscontext* operator->() const { return context_; }

private:
    kvn_addresscontext* context_;
};
