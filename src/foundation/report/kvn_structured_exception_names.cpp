/*
 * Maps a structured-exception code to a string literal through a single switch. Nothing is
 * allocated or locked, and the returned pointer stays valid for the whole run, so callers need not
 * free it. Code added here must keep to that, because the function also has to work inside a
 * signal handler.
 */
#include "foundation/report/kvn_structured_exception_names.h"

#include "platform/signals/kvn_fault_signals.h"

const char* structured_exception_name(unsigned int code) {
    namespace c = kvn_exception_code;
    // Codes are compared as whole values, and two labels with the same value would not compile.
    switch (code) {
        case c::guard_page: return "GUARD_PAGE";
        case c::datatype_misalignment: return "DATATYPE_MISALIGNMENT";
        case c::breakpoint: return "BREAKPOINT";
        case c::single_step: return "SINGLE_STEP";
        case c::access_violation: return "ACCESS_VIOLATION";
        case c::in_page_error: return "IN_PAGE_ERROR";
        case c::invalid_handle: return "INVALID_HANDLE";
        case c::illegal_instruction: return "ILLEGAL_INSTRUCTION";
        case c::noncontinuable_exception: return "NONCONTINUABLE_EXCEPTION";
        case c::invalid_disposition: return "INVALID_DISPOSITION";
        case c::array_bounds_exceeded: return "ARRAY_BOUNDS_EXCEEDED";
        case c::flt_denormal_operand: return "FLT_DENORMAL_OPERAND";
        case c::flt_divide_by_zero: return "FLT_DIVIDE_BY_ZERO";
        case c::flt_inexact_result: return "FLT_INEXACT_RESULT";
        case c::flt_invalid_operation: return "FLT_INVALID_OPERATION";
        case c::flt_overflow: return "FLT_OVERFLOW";
        case c::flt_stack_check: return "FLT_STACK_CHECK";
        case c::flt_underflow: return "FLT_UNDERFLOW";
        // Kept apart from the FLT_ names, so a report shows whether an integer or a floating-point
        // division failed.
        case c::int_divide_by_zero: return "INT_DIVIDE_BY_ZERO";
        case c::int_overflow: return "INT_OVERFLOW";
        case c::priv_instruction: return "PRIV_INSTRUCTION";
        case c::stack_overflow: return "STACK_OVERFLOW";
        // The result is never null, which kvn_current_exception_text relies on when it makes a
        // std::string of it.
        default: return "Unknown OS Exception";
    }
}
