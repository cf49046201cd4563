/*
 * Builds the text for the exception being handled from two halves: the runtime's type information,
 * demangled, and a message found by rethrowing the exception and catching it by kind.
 */
#include "foundation/report/kvn_exception_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "foundation/report/kvn_se_exception.h"
#include "foundation/report/kvn_structured_exception_names.h"

namespace {

std::string demangled_type_name(const std::type_info* type) {
    if (!type) return "unknown type";
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. When it fails, the
    // mangled name is used.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// The message of the exception in flight: rethrown and caught by kind.
std::string current_exception_message() {
    try {
        // A bare throw with no exception in flight ends the program, so the caller checks
        // std::current_exception first.
        throw;
    } catch (const SE_Exception& fault) {
        // This handler must stay ahead of the one for std::exception, its base class, which would
        // give "Unknown exception" for every fault.
        return structured_exception_name(fault.code);
    } catch (const std::exception& error) {
        return error.what();
    } catch (const char* text) {
        return text ? text : "no message";
    } catch (...) {
        return "no message";
    }
}

}  // namespace

std::string kvn_current_exception_text() {
    if (!std::current_exception()) return "no exception";
    return demangled_type_name(abi::__cxa_current_exception_type()) + ": " + current_exception_message();
}
