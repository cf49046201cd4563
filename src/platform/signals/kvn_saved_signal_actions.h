// The actions a fixed set of signals had before ours were installed, so that
// a handler can hand a signal on and an uninstall can put them back.
//
// Threads: install() and restore() run on one thread at a time; previous()
// only reads and may be called from a signal handler once install() is done.
#pragma once
#include <signal.h>

#include <cerrno>
#include <cstddef>

template <std::size_t Count>
class kvn_saved_signal_actions {
public:
    explicit constexpr kvn_saved_signal_actions(const int (&signals)[Count]) : signals_(signals) {}

    // Installs `action` for every signal of the set and keeps the action each
    // had. When one cannot be installed, puts back those already replaced and
    // returns false with errno from the failed call.
    bool install(const struct sigaction& action) {
        for (std::size_t i = 0; i < Count; ++i) {
            if (sigaction(signals_[i], &action, &previous_[i]) != 0) {
                const int error = errno;
                for (std::size_t j = 0; j < i; ++j) sigaction(signals_[j], &previous_[j], nullptr);
                errno = error;
                return false;
            }
        }
        return true;
    }

    // Puts back the actions kept by install().
    void restore() const {
        for (std::size_t i = 0; i < Count; ++i) sigaction(signals_[i], &previous_[i], nullptr);
    }

    // The action `signal` had before install(); nullptr for a signal outside
    // the set.
    const struct sigaction* previous(int signal) const {
        for (std::size_t i = 0; i < Count; ++i) {
            if (signals_[i] == signal) return &previous_[i];
        }
        return nullptr;
    }

private:
    const int (&signals_)[Count];
    struct sigaction previous_[Count] {};
};
