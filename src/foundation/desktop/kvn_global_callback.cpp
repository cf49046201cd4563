/*
 * Keeps one callable in a function-local static, which is built on first use.
 */
#include "foundation/desktop/kvn_global_callback.h"

#include <utility>

namespace {

std::function<void()>& slot() {
    static std::function<void()> callback;
    return callback;
}

}  // namespace

void set_global_callback(std::function<void()> callback) { slot() = std::move(callback); }

// Unlike clearing, this leaves something callable, so a later call returns quietly instead of
// throwing.
void reset_global_callback() {
    slot() = [] {};
}

void clear_global_callback() { slot() = nullptr; }

void call_global_callback() { slot()(); }
