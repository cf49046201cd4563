/*
 * Gives a thread a signal stack in its own memory mapping and registers it with the kernel. A
 * thread-local object owns the mapping, so its destructor runs at thread end and undoes both
 * steps. A stack that is already active, whoever set it up, is left in use and nothing is
 * allocated.
 */
#include "platform/signals/kvn_alt_signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

std::size_t stack_size() {
    const long minimum = sysconf(_SC_SIGSTKSZ);
    // sysconf gives -1 when it has no figure; handler_room then stands alone.
    const std::size_t wanted = kvn_alt_signal_stack::handler_room + static_cast<std::size_t>(minimum > 0 ? minimum : 0);
    const std::size_t page = page_size();
    // Rounds up to whole pages: with pages of 4096 bytes, 70000 becomes 73728.
    return (wanted + page - 1) / page * page;
}

}  // namespace

bool kvn_alt_signal_stack::ensure_for_this_thread() {
    if (size_on_this_thread() > 0) return true;
    // Released by its destructor when the thread ends.
    thread_local kvn_alt_signal_stack owned;
    return owned.allocate();
}

std::size_t kvn_alt_signal_stack::size_on_this_thread() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE)) return 0;
    return current.ss_size;
}

bool kvn_alt_signal_stack::allocate() {
    // A stack of ours that another component switched off is taken again.
    if (!mapping_) {
        const std::size_t guard = page_size();
        const std::size_t size = guard + stack_size();
        void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED) return false;
        // Stacks grow down: the guard page at the bottom stops an overrun of
        // the handler itself.
        mprotect(mapping, guard, PROT_NONE);
        mapping_ = mapping;
        mapping_size_ = size;
        guard_size_ = guard;
    }
    stack_t stack{};
    // ss_sp is the lowest usable address, so it starts just above the guard page and the size
    // leaves that page out.
    stack.ss_sp = static_cast<char*>(mapping_) + guard_size_;
    stack.ss_size = mapping_size_ - guard_size_;
    return sigaltstack(&stack, nullptr) == 0;
}

kvn_alt_signal_stack::~kvn_alt_signal_stack() {
    if (!mapping_) return;
    stack_t current{};
    // Switches the stack off only if it is still ours, since another component may have registered
    // its own. This must precede munmap, or the kernel would keep an address that is no longer
    // mapped.
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(mapping_) + guard_size_) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    munmap(mapping_, mapping_size_);
}
