// A benchmark that listens on fixed ports or on every address runs again
// inside a user and network namespace of its own (unshare -rn) with only
// loopback, up. kvn_bench_enter_private_network returns only where that
// cannot be done (or in the run inside); kvn_bench_in_private_network tells
// which. With keep_users, a benchmark run as root gets a network namespace
// alone (unshare -n): the machine's users stay as they are, so that it can
// start a server as another user.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <vector>

inline bool kvn_bench_in_private_network() { return std::getenv("KVN_BENCH_PRIVATE_NETWORK") != nullptr; }

inline void kvn_bench_enter_private_network(char** argv, bool keep_users = false) {
    if (kvn_bench_in_private_network()) return;
    const bool network_only = keep_users && ::geteuid() == 0;
    if (std::system(network_only ? "unshare -n true >/dev/null 2>&1" : "unshare -rn true >/dev/null 2>&1") != 0) return;
    ::setenv("KVN_BENCH_PRIVATE_NETWORK", "1", 1);
    std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>(network_only ? "-n" : "-rn"),
                            const_cast<char*>("sh"), const_cast<char*>("-c"),
                            const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\"")};
    for (char** arg = argv; *arg; ++arg) args.push_back(*arg);
    args.push_back(nullptr);
    ::execvp("unshare", args.data());
    ::unsetenv("KVN_BENCH_PRIVATE_NETWORK");
}
