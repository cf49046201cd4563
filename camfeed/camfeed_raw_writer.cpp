/*
 * Writes frames unchanged to a descriptor, either standard output or a file the writer opens
 * itself. owned_ tells the two apart, so the destructor closes the file but leaves standard output
 * open for the rest of the program.
 */
#include "camfeed_raw_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

camfeed_raw_writer::camfeed_raw_writer(const std::string& target) {
    if (target == "-") {
        descriptor_ = STDOUT_FILENO;
        return;
    }
    descriptor_ = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    owned_ = descriptor_ >= 0;
    if (!owned_) problem_ = "cannot open " + target + ": " + std::strerror(errno);
}

camfeed_raw_writer::~camfeed_raw_writer() {
    if (owned_) close(descriptor_);
}

bool camfeed_raw_writer::write(const std::uint8_t* frame, std::size_t bytes, int, int) {
    if (descriptor_ < 0) return false;
    std::size_t done = 0;
    // A pipe may take part of a frame: if 1000 of 4000 bytes go, the next call offers the other
    // 3000. A call interrupted by a signal is repeated.
    while (done < bytes) {
        const ssize_t written = ::write(descriptor_, frame + done, bytes - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            problem_ = std::string("the output was closed: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}
