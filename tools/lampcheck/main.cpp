// lampcheck: a projector-link class 1 projector on TCP port 4352.
//   --hide          no screen: serve and log to standard error until ended
//                   from outside; also when standard input is no terminal
//                   (a service, a pipe, /dev/null)
//   --host-actions  let clients act on this computer (display power through
//                   xset, audio mute through amixer); without it those
//                   actions are only recorded and logged
// Other arguments are ignored.
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "emulator_console.h"
#include "stderr_console.h"
#include "system_host_actions.h"
#include "virtual_host_actions.h"

namespace {

[[noreturn]] void run_hidden(bool real_host_actions)
{
    static lampcheck::stderr_console console;
    const auto log = [](const std::string& line) { console.print_log(line); };
    std::unique_ptr<lampcheck::host_actions> host;
    if (real_host_actions)
        host = std::make_unique<lampcheck::system_host_actions>(log);
    else
        host = std::make_unique<lampcheck::virtual_host_actions>(log);
    // Never destroyed: the process only ends from outside.
    auto* projector = new lampcheck::Projector(console, *host.release());
    projector->open_server(projector->port.load());
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    bool hide = false;
    bool real_host_actions = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hide") == 0)
            hide = true;
        else if (std::strcmp(argv[i], "--host-actions") == 0)
            real_host_actions = true;
    }
    lampcheck::lampcheck_ui_instance();
    if (hide || !isatty(STDIN_FILENO))
        run_hidden(real_host_actions);
    lampcheck::lampcheck_ui_init(real_host_actions);
}
