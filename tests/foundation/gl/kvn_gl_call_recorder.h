// Counts the GL calls of the GL state layer: while a recorder lives, every
// entry of the layer's dispatch table goes through a hook that records the
// call (its name without the "gl" prefix and its first argument when that
// is an integer) and then forwards it to GL, or swallows it when the
// recorder was made with forward = false, so that the shadow logic can run
// without a context. The table is put back at the end of the recorder.
#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/gl/kvn_gl_dispatch.h"

namespace kvn_test {

struct gl_call {
    std::string name;      // "Enable", "Color4f", ...
    long long first = -1;  // first argument when it is an integer, else -1
};

class gl_call_recorder {
public:
    explicit gl_call_recorder(bool forward = true) : saved_(kvn_gl), forward_(forward), outer_(active()) {
        active() = this;
#define KVN_GL_FUNCTION(result, name, parameters, arguments) kvn_gl.name = &hook_##name;
#include "foundation/gl/kvn_gl_functions.def"
#undef KVN_GL_FUNCTION
    }
    ~gl_call_recorder() {
        kvn_gl = saved_;
        active() = outer_;
    }
    gl_call_recorder(const gl_call_recorder&) = delete;
    gl_call_recorder& operator=(const gl_call_recorder&) = delete;

    const std::vector<gl_call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    // Calls of one function, or of one function with one first argument.
    int count(std::string_view name) const {
        int n = 0;
        for (const auto& call : calls_) n += call.name == name;
        return n;
    }
    int count(std::string_view name, long long first) const {
        int n = 0;
        for (const auto& call : calls_) n += call.name == name && call.first == first;
        return n;
    }
    int total() const { return static_cast<int>(calls_.size()); }

private:
    static gl_call_recorder*& active() {
        static gl_call_recorder* recorder = nullptr;
        return recorder;
    }

    static long long first_of() { return -1; }
    template <typename T, typename... Rest>
    static long long first_of(T first, Rest...) {
        if constexpr (std::is_integral_v<T>) {
            return static_cast<long long>(first);
        } else {
            return -1;
        }
    }

#define KVN_GL_FUNCTION(result, name, parameters, arguments)  \
    static result GLAPIENTRY hook_##name parameters {         \
        gl_call_recorder& self = *active();                   \
        self.calls_.push_back({#name, first_of arguments});   \
        if (self.forward_) return self.saved_.name arguments; \
        return result();                                      \
    }
#include "foundation/gl/kvn_gl_functions.def"
#undef KVN_GL_FUNCTION

    kvn_gl_api saved_;  // a recorder made inside another forwards to the outer one's hooks
    bool forward_;
    gl_call_recorder* outer_;
    std::vector<gl_call> calls_;
};

}  // namespace kvn_test
