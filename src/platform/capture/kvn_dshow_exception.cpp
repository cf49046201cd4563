/*
 * Builds the message and result code of a graph failure, and lets each caller on the way out
 * prepend its name.
 */
#include "platform/capture/kvn_dshow_exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kvn_dshow {

namespace {
constexpr std::size_t exception_message_buffer = 1024;
}

std::string system_text_of(HRESULT code) {
    const auto bits = static_cast<std::uint32_t>(code);
    // Codes of the form 0x8007xxxx carry a system error number in their low 16 bits: 0x80070005
    // yields 5. Other codes have no such number and get no text.
    if ((bits & 0xFFFF0000u) != 0x80070000u) return {};
    char buffer[256] = {};
    // This is the GNU strerror_r, which returns the text and may leave buffer unused.
    const char* text = strerror_r(static_cast<int>(bits & 0xFFFFu), buffer, sizeof(buffer));
    return text ? std::string(text) : std::string();
}

Exception::Exception(HRESULT code, const char* format, ...) {
    try {
        char buffer[exception_message_buffer] = {};
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, exception_message_buffer, format, arguments);
        va_end(arguments);
        message_ = buffer;
        if (code != 0) {
            char line[64] = {};
            std::snprintf(line, sizeof(line), "\nError code : %X\n", static_cast<unsigned>(code));
            message_ += line;
            message_ += system_text_of(code);
        }
    } catch (const std::exception&) {
        message_ = "Failed in Exception::Exception()";
    }
    // Set outside the try block, so the code survives even when building the message fails.
    code_ = code == 0 ? E_UNEXPECTED : code;
}

void Exception::Rethrow(const char* context) const {
    Exception copy(*this);
    copy.message_ = std::string("In ") + context + "()\n" + message_;
    throw copy;
}

}  // namespace kvn_dshow
