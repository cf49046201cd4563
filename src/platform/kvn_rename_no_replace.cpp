/*
 * Renames without overwriting, falling back to a separate look at the target where the one-step
 * call is not supported.
 */
#include "platform/kvn_rename_no_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors mean that the flag or the call is not supported; any other, EEXIST
    // included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat existing {};
    // Unlike stat, lstat also finds a symbolic link whose target is gone, so such a link counts as
    // existing.
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}
