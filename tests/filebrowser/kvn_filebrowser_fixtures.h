// Throw-away folders and media made at test time for the file browser's
// tests (ffmpeg and ImageMagick, run from an argument vector).
#pragma once
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "media/kvn_ffmpeg_fixtures.h"

namespace kvn_filebrowser_test {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, removed with the object.
class temp_folder {
public:
    temp_folder() {
        std::string pattern = (fs::temp_directory_path() / "kvn_filebrowser_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~temp_folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

inline void ffmpeg(std::vector<std::string> arguments) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    kvn_ffmpeg_test::run_program(all);
}

// A movie of one flat colour (lavfi colour source), MPEG-4 part 2.
inline void make_colour_movie(const std::string& file, const std::string& colour, const std::string& rate,
                              const std::string& seconds, const std::string& size = "64x36") {
    ffmpeg({"-f", "lavfi", "-i", "color=c=" + colour + ":s=" + size + ":r=" + rate + ":d=" + seconds, "-c:v", "mpeg4",
            "-q:v", "2", file});
}

inline void make_picture(const std::string& file, const std::string& colour, const std::string& size) {
    kvn_ffmpeg_test::run_program({"convert", "-size", size, "xc:" + colour, file});
}

inline void make_sound(const std::string& file) {
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", file});
}

inline void write_bytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Waits up to five seconds for the condition.
inline bool wait_for(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kvn_filebrowser_test
