// kvn_keystone_kind_program: the one GLSL program an element kind shares
// among its instances. The kind's first constructor acquires it (the proxy
// is made), its last destructor releases it (the proxy goes). The shader
// files are loaded at the first use after each acquire, when the GL
// context is current: an element may be made before a context exists.
//
// GUI thread only.
#pragma once
#include <memory>

class kvn_glslproxy;

class kvn_keystone_kind_program {
public:
    // The files are relative to the program's folder; name labels reports.
    kvn_keystone_kind_program(const char* name, const char* vertex_file, const char* fragment_file);
    ~kvn_keystone_kind_program();
    kvn_keystone_kind_program(const kvn_keystone_kind_program&) = delete;
    kvn_keystone_kind_program& operator=(const kvn_keystone_kind_program&) = delete;

    void acquire();
    void release();
    // The program, its files loaded at the first call after acquire; null
    // while not acquired or when it did not build (the loader reported it).
    kvn_glslproxy* ready();
    bool exists() const { return proxy_ != nullptr; }
    // How often the files were loaded since the process started.
    int load_count() const { return loads_; }

private:
    const char* name_;
    const char* vertex_file_;
    const char* fragment_file_;
    std::unique_ptr<kvn_glslproxy> proxy_;
    bool loaded_ = false;
    int loads_ = 0;
};
