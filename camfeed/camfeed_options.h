// camfeed_options: the program's command line.
//   camfeed [--frames N] --out FILE|-     raw frames to a file or standard output
//   camfeed [--frames N] --device /dev/videoN
//   camfeed --install [ARG] | --uninstall [ARG]
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct camfeed_options {
    enum class action { stream, install, uninstall, help };
    action what = action::help;
    std::int64_t frames = 0;  // 0: until stopped
    std::string out;          // "-" is standard output
    std::string device;
    std::string install_argument;
    bool has_install_argument = false;
    std::string problem;  // not empty: the command line is wrong

    static camfeed_options parse(const std::vector<std::string>& arguments);
    static const char* usage();
};
