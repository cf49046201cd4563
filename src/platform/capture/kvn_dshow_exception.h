// kvn_dshow::Exception: the failure of a capture graph operation: a message
// and the failing result code. Operations that pass one on prepend a line
// naming themselves (Rethrow), so the message reads as a trail from the
// outermost operation to the cause. It has no base class: it is caught as
// itself, not as a standard exception.
#pragma once
#include <string>

#include "platform/capture/kvn_dshow_types.h"

namespace kvn_dshow {

class Exception {
public:
    // The formatted text (cut at 1023 characters); with a code other than
    // 0, "\nError code : %X\n" and the system's text for the code follow. A
    // code of 0 becomes E_UNEXPECTED.
    Exception(HRESULT code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    const std::string& message() const { return message_; }
    HRESULT code() const { return code_; }
    // "In " + context + "()\n" before the message, then throws a copy.
    [[noreturn]] void Rethrow(const char* context) const;

private:
    std::string message_;
    HRESULT code_ = E_UNEXPECTED;
};

// The system's text for a result code, empty when it has none.
std::string system_text_of(HRESULT code);

}  // namespace kvn_dshow
