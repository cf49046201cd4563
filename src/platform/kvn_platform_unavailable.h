// Thrown by a platform layer's null backend: the capability does not exist
// on this system. The text is "<what>: not available on this system".
#pragma once
#include <stdexcept>
#include <string>

class kvn_platform_unavailable : public std::runtime_error {
public:
    explicit kvn_platform_unavailable(const std::string& what_is_missing)
        : std::runtime_error(what_is_missing + ": not available on this system") {}
};
