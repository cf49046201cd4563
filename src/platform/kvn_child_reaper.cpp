#include "platform/kvn_child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

kvn_child_reaper::kvn_child_reaper() : wake_descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_descriptor_ >= 0) thread_ = std::thread([this] { run(); });
}

kvn_child_reaper::~kvn_child_reaper() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    if (thread_.joinable()) {
        wake();
        thread_.join();
    }
    for (const watched& each : handed_over_) ::close(each.descriptor);
    if (wake_descriptor_ >= 0) ::close(wake_descriptor_);
}

bool kvn_child_reaper::adopt(pid_t child) {
    if (!thread_.joinable()) return false;
    // The child cannot be reaped by anyone else, so its id stays its own
    // until this reaper waits for it, even when it has ended already.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (descriptor < 0) return false;
    {
        std::lock_guard guard(lock_);
        if (stopping_) {
            ::close(descriptor);
            return false;
        }
        handed_over_.push_back({child, descriptor});
    }
    wake();
    return true;
}

void kvn_child_reaper::wake() {
    const std::uint64_t one = 1;
    while (::write(wake_descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void kvn_child_reaper::sweep(std::vector<watched>& children) {
    for (std::size_t i = children.size(); i-- > 0;) {
        int status = 0;
        if (::waitpid(children[i].child, &status, WNOHANG) == 0) continue;
        ::close(children[i].descriptor);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void kvn_child_reaper::run() {
    std::vector<watched> children;
    std::vector<pollfd> waits;
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stopping_) break;
            children.insert(children.end(), handed_over_.begin(), handed_over_.end());
            handed_over_.clear();
        }
        waits.assign(1, pollfd{wake_descriptor_, POLLIN, 0});
        for (const watched& each : children) waits.push_back(pollfd{each.descriptor, POLLIN, 0});
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            // Interrupted: look again. Refused (too many descriptors): sweep
            // the children without waiting and rest a moment, so that the
            // thread does not spin.
            if (errno != EINTR) sweep(children);
            continue;
        }
        if (waits[0].revents & POLLIN) {
            std::uint64_t count = 0;
            while (::read(wake_descriptor_, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }
        // Ended children are reaped and forgotten, from the back so that
        // the indices of the waits still match.
        for (std::size_t i = children.size(); i-- > 0;) {
            if (!(waits[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            int status = 0;
            while (::waitpid(children[i].child, &status, WNOHANG) < 0 && errno == EINTR) {
            }
            ::close(children[i].descriptor);
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const watched& each : children) ::close(each.descriptor);
}
