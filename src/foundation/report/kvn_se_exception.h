// The program's exception for a hardware exception (access violation,
// division by zero, ...) that a thread's translator turned into a C++
// exception: a standard exception whose text is "Unknown exception", with
// the structured-exception code of the fault.
#pragma once
#include <cstdint>
#include <exception>

class SE_Exception : public std::exception {
public:
    explicit SE_Exception(std::uint32_t code) : code(code) {}
    SE_Exception(const SE_Exception&) = default;
    ~SE_Exception() override = default;

    const char* what() const noexcept override;

    std::uint32_t code;
};
