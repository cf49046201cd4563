#include "support/kvn_test_stderr.h"

#include <unistd.h>

namespace kvn_test {

stderr_capture::stderr_capture() {
    file_ = std::tmpfile();
    if (!file_) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
        close(saved_);
        saved_ = -1;
    }
}

stderr_capture::~stderr_capture() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    if (file_) std::fclose(file_);
}

std::string stderr_capture::text() const {
    if (!file_) return {};
    std::fflush(stderr);
    std::string out;
    char buffer[4096];
    // The descriptor is shared with standard error: read from the start
    // without moving the offset that writes append at.
    for (off_t at = 0;;) {
        const ssize_t got = pread(fileno(file_), buffer, sizeof buffer, at);
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return out;
}

}  // namespace kvn_test
