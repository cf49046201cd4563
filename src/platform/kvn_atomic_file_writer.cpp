/*
 * Writes through a temporary file and renames it over the target on commit. The two members carry
 * the state: a non-null stream_ is still to be closed, and a non-empty temporary_ is still to be
 * unlinked. discard() relies on this and can run repeatedly.
 */
#include "platform/kvn_atomic_file_writer.h"

#include <sys/stat.h>
#include <unistd.h>

kvn_atomic_file_writer::kvn_atomic_file_writer(const std::filesystem::path& target)
    : target_(target), temporary_(target.string() + ".XXXXXX") {
    // mkstemp fills in the X's in place, so temporary_ then holds the real name.
    const int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
        temporary_.clear();
        return;
    }
    ::fchmod(fd, 0600);
    stream_ = ::fdopen(fd, "w");
    if (!stream_) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

kvn_atomic_file_writer::~kvn_atomic_file_writer() { discard(); }

bool kvn_atomic_file_writer::commit() {
    if (!stream_) return false;
    bool ok = std::fflush(stream_) == 0;
    ok = (::fsync(::fileno(stream_)) == 0) && ok;
    ok = (std::fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    if (ok) ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (ok) {
        temporary_.clear();
    } else {
        discard();
    }
    return ok;
}

void kvn_atomic_file_writer::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
