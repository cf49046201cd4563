// A benchmark that listens on fixed ports or on every address runs again
// inside a user and network namespace of its own (unshare -rn) with only
// loopback, up. kvn_bench_enter_private_network returns only where that
// cannot be done (or in the run inside); kvn_bench_in_private_network tells
// which.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <vector>

inline bool kvn_bench_in_private_network() { return std::getenv("KVN_BENCH_PRIVATE_NETWORK") != nullptr; }

inline void kvn_bench_enter_private_network(char** argv) {
    if (kvn_bench_in_private_network()) return;
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0) return;
    ::setenv("KVN_BENCH_PRIVATE_NETWORK", "1", 1);
    std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("-rn"), const_cast<char*>("sh"),
                            const_cast<char*>("-c"), const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\"")};
    for (char** arg = argv; *arg; ++arg) args.push_back(*arg);
    args.push_back(nullptr);
    ::execvp("unshare", args.data());
    ::unsetenv("KVN_BENCH_PRIVATE_NETWORK");
}
