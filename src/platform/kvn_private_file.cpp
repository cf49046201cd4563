/*
 * Unlinks the path, then creates it with O_EXCL, so a name that reappears in between makes the
 * open fail.
 */
#include "platform/kvn_private_file.h"

#include <fcntl.h>
#include <unistd.h>

kvn_private_file::kvn_private_file(const char* path) {
    ::unlink(path);
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

kvn_private_file::~kvn_private_file() {
    if (fd_ >= 0) ::close(fd_);
}
