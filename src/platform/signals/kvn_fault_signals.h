// Hardware faults on Linux in place of the structured exceptions of other
// systems: SIGSEGV, SIGBUS, SIGFPE and SIGILL, and SIGABRT (abort, failed
// heap checks). A thread asks for its faults with set_thread_translator;
// the process's handlers then call that thread's translator on the thread's
// alternate signal stack, with the fault's structured-exception code.
//
// A process cannot carry on after such a fault: the faulting code's state
// is unknown, and unwinding a C++ exception out of a signal handler is not
// safe. A translator does what it must (write a report) and the process
// then ends through end_process, with the fault's own signal as its status.
// A fault on a thread without a translator goes to whatever handled the
// signal before the handlers were installed (by default the process ends).
//
// Threads: install_handlers and set_thread_translator in normal context on
// any thread; translators run inside the signal handler and may only use
// async-signal-safe calls.
#pragma once
#include <signal.h>

// Structured-exception codes of the faults.
namespace kvn_exception_code {
inline constexpr unsigned int guard_page = 0x80000001;
inline constexpr unsigned int datatype_misalignment = 0x80000002;
inline constexpr unsigned int breakpoint = 0x80000003;
inline constexpr unsigned int single_step = 0x80000004;
inline constexpr unsigned int access_violation = 0xC0000005;
inline constexpr unsigned int in_page_error = 0xC0000006;
inline constexpr unsigned int invalid_handle = 0xC0000008;
inline constexpr unsigned int illegal_instruction = 0xC000001D;
inline constexpr unsigned int noncontinuable_exception = 0xC0000025;
inline constexpr unsigned int invalid_disposition = 0xC0000026;
inline constexpr unsigned int array_bounds_exceeded = 0xC000008C;
inline constexpr unsigned int flt_denormal_operand = 0xC000008D;
inline constexpr unsigned int flt_divide_by_zero = 0xC000008E;
inline constexpr unsigned int flt_inexact_result = 0xC000008F;
inline constexpr unsigned int flt_invalid_operation = 0xC0000090;
inline constexpr unsigned int flt_overflow = 0xC0000091;
inline constexpr unsigned int flt_stack_check = 0xC0000092;
inline constexpr unsigned int flt_underflow = 0xC0000093;
inline constexpr unsigned int int_divide_by_zero = 0xC0000094;
inline constexpr unsigned int int_overflow = 0xC0000095;
inline constexpr unsigned int priv_instruction = 0xC0000096;
inline constexpr unsigned int stack_overflow = 0xC00000FD;
// abort(): the code other systems give a fatal application exit.
inline constexpr unsigned int fatal_app_exit = 0x40000015;
}  // namespace kvn_exception_code

// What a translator learns of a fault.
struct kvn_exception_pointers {
    unsigned int code;  // structured-exception code
    int signal;
    const siginfo_t* info;  // the kernel's fault record
    const void* context;    // the interrupted thread's ucontext_t
};

// A thread's translator: runs inside the signal handler of a fault on that
// thread and must not return (end it with kvn_fault_signals::end_process).
using se_translator_function = void (*)(unsigned int code, const kvn_exception_pointers* pointers);

class kvn_fault_signals {
public:
    static constexpr int handled_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

    // Installs the process's handlers; later calls do nothing.
    static void install_handlers();

    // Gives the calling thread an alternate signal stack (unless it has one)
    // and makes translator its translator (nullptr: none). Returns the
    // previous translator of the thread.
    static se_translator_function set_thread_translator(se_translator_function translator);

    // The structured-exception code of a signal with the kernel's si_code;
    // on_stack_guard tells a SIGSEGV at the end of the thread's stack.
    static unsigned int exception_code(int signal, int si_code, bool on_stack_guard);

    // Ends the process as the signal's default action does (with the
    // signal as its status, a core file where enabled). Async-signal-safe.
    [[noreturn]] static void end_process(int signal);
};
