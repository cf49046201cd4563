#include "foundation/desktop/kvn_folder_explorer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

std::vector<std::string> explorer_arguments(const wxString& folder) {
    const wxCharBuffer narrow = folder.fn_str();
    return {"xdg-open", narrow.data() ? narrow.data() : ""};
}

bool open_folder_in_explorer(const wxString& folder) {
    std::vector<std::string> arguments = explorer_arguments(folder);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Nobody waits for the file manager; a small detached waiter collects
    // its exit status so that it leaves no zombie behind.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
