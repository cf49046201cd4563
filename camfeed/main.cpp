// camfeed: delivers the frames of KVN's virtual camera to a loopback video
// device, a file or a pipe, and installs or removes the camera's
// registration.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/init.h>

#include "camfeed_program.h"

namespace {

std::atomic<bool> main_stop_requested{false};

void main_request_stop(int) { main_stop_requested = true; }

void main_install_signals() {
    struct sigaction action {};
    action.sa_handler = main_request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe is a failed write, reported as such.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    // The registry configuration is the toolkit's: it wants the toolkit up.
    const wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fputs("camfeed: cannot start the toolkit\n", stderr);
        return 1;
    }
    main_install_signals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    camfeed_program program(main_stop_requested);
    return program.run(camfeed_options::parse(arguments));
}
