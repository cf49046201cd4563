/*
 * Puts off loading a shader program until it is first needed: acquire makes the proxy, ready loads
 * it and hands it out while valid, and release drops it.
 */
#include "keystone/elements/kvn_keystone_kind_program.h"

#include "foundation/glsl/kvn_glslproxy.h"

kvn_keystone_kind_program::kvn_keystone_kind_program(const char* name, const char* vertex_file,
                                                     const char* fragment_file)
    : name_(name), vertex_file_(vertex_file), fragment_file_(fragment_file) {}

kvn_keystone_kind_program::~kvn_keystone_kind_program() = default;

void kvn_keystone_kind_program::acquire() {
    if (proxy_) return;
    proxy_ = std::make_unique<kvn_glslproxy>();
    loaded_ = false;
}

void kvn_keystone_kind_program::release() {
    proxy_.reset();
    loaded_ = false;
}

kvn_glslproxy* kvn_keystone_kind_program::ready() {
    if (!proxy_) return nullptr;
    if (!loaded_) {
        // Set before the load, so a failed load is not repeated on every call; release and then
        // acquire allow another try.
        loaded_ = true;
        ++loads_;
        proxy_->load(name_, vertex_file_, fragment_file_);
    }
    return proxy_->is_valid() ? proxy_.get() : nullptr;
}
