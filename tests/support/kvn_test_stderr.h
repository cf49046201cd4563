// Captures what the process writes to standard error (file descriptor 2)
// while alive, for tests of what the program prints there; the previous
// standard error is put back afterwards.
#pragma once
#include <cstdio>
#include <string>

namespace kvn_test {

class stderr_capture {
public:
    stderr_capture();
    ~stderr_capture();
    stderr_capture(const stderr_capture&) = delete;
    stderr_capture& operator=(const stderr_capture&) = delete;

    bool ok() const { return saved_ >= 0; }  // false: nothing is captured
    std::string text() const;                // everything written so far

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace kvn_test
