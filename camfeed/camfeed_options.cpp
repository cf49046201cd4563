/*
 * Reads the command line from left to right into a camfeed_options. A word that needs a value
 * takes the next one by advancing the index. Wrong input is reported through problem, not by an
 * exception, so the caller must look there before using the other fields.
 */
#include "camfeed_options.h"

#include <charconv>

namespace {

// The whole text must be a number: "12x" stops before the end, "0" is not above 0, and a value too
// large for 64 bits gives an error.
bool options_read_count(const std::string& text, std::int64_t& count) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, count);
    return error == std::errc() && at == end && count > 0;
}

}  // namespace

const char* camfeed_options::usage() {
    return "usage: camfeed [--frames N] --out FILE|-\n"
           "       camfeed [--frames N] --device /dev/videoN\n"
           "       camfeed --install [user] | --uninstall [user]\n";
}

camfeed_options camfeed_options::parse(const std::vector<std::string>& arguments) {
    camfeed_options options;
    bool streamed = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (word == "--frames" && has_value) {
            if (!options_read_count(arguments[++i], options.frames)) {
                options.problem = "--frames takes a count above 0";
                return options;
            }
        } else if (word == "--out" && has_value) {
            options.out = arguments[++i];
            streamed = true;
        } else if (word == "--device" && has_value) {
            options.device = arguments[++i];
            streamed = true;
        } else if (word == "--install" || word == "--uninstall") {
            options.what = word == "--install" ? action::install : action::uninstall;
            // The next word belongs to the action unless it starts with "--", so "--install user"
            // takes "user" but "--install --frames 5" leaves "--frames" to be read as an option.
            if (has_value && arguments[i + 1].rfind("--", 0) != 0) {
                options.install_argument = arguments[++i];
                options.has_install_argument = true;
            }
        } else if (word == "--help" || word == "-h") {
            // Returning here skips the checks below, so "--out f --help" still shows the help.
            options.what = action::help;
            return options;
        } else {
            options.problem = "unknown or incomplete option " + word;
            return options;
        }
    }
    // The action starts as help, so a target without an install word turns it into stream, and
    // "--frames 5" alone ends in the usage text.
    if (options.what == action::help && streamed) options.what = action::stream;
    if (streamed && !options.out.empty() && !options.device.empty())
        options.problem = "--out and --device exclude each other";
    if (streamed && options.what != action::stream) options.problem = "--install and --uninstall take no stream";
    return options;
}
