#include "platform/signals/kvn_fault_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/signals/kvn_alt_signal_stack.h"
#include "platform/signals/kvn_saved_signal_actions.h"

namespace {

namespace code = kvn_exception_code;

// A SIGSEGV this close below the lowest address of the thread's stack (or
// just above it) is taken for a stack overflow.
constexpr std::uintptr_t guard_window_below = 1024 * 1024;
constexpr std::uintptr_t guard_window_above = 64 * 1024;

struct thread_fault_state {
    std::atomic<se_translator_function> translator{nullptr};
    std::uintptr_t stack_low = 0;  // lowest address of the thread's stack; 0 unknown
};

// Constant-initialised and in the executable's static TLS block, so that a
// signal handler can read it without running any initialisation.
__attribute__((tls_model("initial-exec"))) constinit thread_local thread_fault_state this_thread;

// The handlers found when ours were installed; written once before any
// thread has a translator.
constinit kvn_saved_signal_actions fault_previous_actions{kvn_fault_signals::handled_signals};

std::uintptr_t lowest_stack_address() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* address = nullptr;
    std::size_t size = 0;
    const int result = pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    return result == 0 ? reinterpret_cast<std::uintptr_t>(address) : 0;
}

bool on_stack_guard(const siginfo_t* info) {
    const std::uintptr_t low = this_thread.stack_low;
    if (low == 0 || !info) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return address < low + guard_window_above && address + guard_window_below >= low;
}

// Hands the fault to the handler that was there before ours.
void pass_on(int signal, siginfo_t* info, void* context) {
    const struct sigaction* previous = fault_previous_actions.previous(signal);
    if (!previous || previous->sa_handler == SIG_DFL || previous->sa_handler == SIG_IGN) {
        kvn_fault_signals::end_process(signal);
    }
    if (previous->sa_flags & SA_SIGINFO) {
        previous->sa_sigaction(signal, info, context);
    } else {
        previous->sa_handler(signal);
    }
}

void on_fault(int signal, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    const se_translator_function translator = this_thread.translator.load(std::memory_order_relaxed);
    if (!translator) {
        pass_on(signal, info, context);
        errno = saved_errno;
        return;
    }
    const int si_code = info ? info->si_code : SI_USER;
    const bool stack_overflow = signal == SIGSEGV && on_stack_guard(info);
    const kvn_exception_pointers pointers{kvn_fault_signals::exception_code(signal, si_code, stack_overflow), signal,
                                          info, context};
    translator(pointers.code, &pointers);
    kvn_fault_signals::end_process(signal);
}

}  // namespace

void kvn_fault_signals::install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = on_fault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // A second fault while a report is written ends the process at once
        // instead of re-entering the handler.
        sigemptyset(&action.sa_mask);
        for (int signal : handled_signals) sigaddset(&action.sa_mask, signal);
        fault_previous_actions.install(action);
    });
}

se_translator_function kvn_fault_signals::set_thread_translator(se_translator_function translator) {
    kvn_alt_signal_stack::ensure_for_this_thread();
    if (this_thread.stack_low == 0) this_thread.stack_low = lowest_stack_address();
    return this_thread.translator.exchange(translator);
}

unsigned int kvn_fault_signals::exception_code(int signal, int si_code, bool on_stack_guard) {
    switch (signal) {
        case SIGSEGV: return on_stack_guard ? code::stack_overflow : code::access_violation;
        case SIGBUS: return si_code == BUS_ADRALN ? code::datatype_misalignment : code::in_page_error;
        case SIGILL:
            return (si_code == ILL_PRVOPC || si_code == ILL_PRVREG) ? code::priv_instruction
                                                                    : code::illegal_instruction;
        case SIGFPE:
            switch (si_code) {
                case FPE_INTDIV: return code::int_divide_by_zero;
                case FPE_INTOVF: return code::int_overflow;
                case FPE_FLTDIV: return code::flt_divide_by_zero;
                case FPE_FLTOVF: return code::flt_overflow;
                case FPE_FLTUND: return code::flt_underflow;
                case FPE_FLTRES: return code::flt_inexact_result;
                case FPE_FLTSUB: return code::array_bounds_exceeded;
                default: return code::flt_invalid_operation;
            }
        default: return code::fatal_app_exit;
    }
}

void kvn_fault_signals::end_process(int signal) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal);
    // Only reached when the signal's default action does not end a process.
    _exit(128 + signal);
}
