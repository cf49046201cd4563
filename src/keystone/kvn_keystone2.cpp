#include "keystone/kvn_keystone2.h"

#include <utility>

namespace {
kvn_keystone2::output_proxy_rebuild& installed_rebuild() {
    static kvn_keystone2::output_proxy_rebuild rebuild;
    return rebuild;
}
}  // namespace

void kvn_keystone2::rebuild_output_proxies() {
    if (installed_rebuild()) installed_rebuild()();
}

void kvn_keystone2::set_output_proxy_rebuild(output_proxy_rebuild rebuild) { installed_rebuild() = std::move(rebuild); }
