// kvn_profiler_scope: marks a named stretch of a thread's work (decoding a
// frame, pushing sound) for a sampling profiler. No profiler is attached in
// this build: a scope records nothing and costs nothing, but the names stay
// where the work is, for the day one is.
#pragma once

class kvn_profiler_scope {
public:
    explicit constexpr kvn_profiler_scope(const char* /*name*/) noexcept {}
    kvn_profiler_scope(const kvn_profiler_scope&) = delete;
    kvn_profiler_scope& operator=(const kvn_profiler_scope&) = delete;
};
