// HOME and the XDG folders in a fresh temporary folder while alive, so a
// benchmark that starts parts of the program never touches the real ones.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class throwaway_home {
public:
    explicit throwaway_home(const char* name) {
        std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
        root_ = mkdtemp(pattern.data()) ? pattern : "";
        if (root_.empty()) return;
        setenv("HOME", root_.c_str(), 1);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            const std::string folder = root_ + "/" + variable;
            std::filesystem::create_directories(folder);
            setenv(variable, folder.c_str(), 1);
        }
    }
    ~throwaway_home() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    throwaway_home(const throwaway_home&) = delete;
    throwaway_home& operator=(const throwaway_home&) = delete;
    bool ok() const { return !root_.empty(); }

private:
    std::string root_;
};
