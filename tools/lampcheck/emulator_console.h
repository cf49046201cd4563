// The emulator's full-screen console: title, state table, connection field,
// scrolling log and a bottom line for key legends and typed commands. One
// record per process, created on first use and never destroyed.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host_actions.h"
#include "log_view.h"
#include "projector.h"
#include "projector_console.h"

namespace lampcheck {

enum class console_mode {
    normal = 0,
    command_entry = 1,
    power_entry = 2,
    input_entry = 3,
    mute_entry = 4,
    no_handler = 5,
    lamp_hours_entry = 7,
};

struct EmulatorConsole : projector_console {
    void print_log(const std::string& line) override;
    void draw() override;

    std::unique_ptr<host_actions> host;
    std::unique_ptr<Projector> projector;
    std::recursive_mutex draw_lock;
    std::recursive_mutex log_lock;
    int rows = 0;  // screen size when the console started
    int columns = 0;
    console_mode mode = console_mode::normal;
    int32_t input_group = 0;  // chosen by the first key of the input entry
    log_view view;
    int log_height = 0;
    std::string entry_text;
    std::vector<std::string> log;
};

EmulatorConsole& lampcheck_ui_instance();

// Creates the projector (with real host actions when asked), starts curses,
// opens the server on port 4352 and runs the key loop; never returns.
[[noreturn]] void lampcheck_ui_init(bool real_host_actions);

void lampcheck_ui_draw();
void lampcheck_ui_print_log(const std::string& line);
[[noreturn]] void lampcheck_ui_input();
void lampcheck_ui_edit_line(int key);

}  // namespace lampcheck
