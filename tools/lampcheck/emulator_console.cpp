/*
 * Runs a curses screen and a key loop around one projector, whose server thread may log and redraw
 * as well. Start-up builds the host actions and the projector, brings up curses, opens the server
 * and stays in the loop: a key goes either to log scrolling or to the handler of the current mode,
 * and a full redraw follows. Mode handlers write the projector's state, which the redraw reads
 * back. Two recursive locks guard the shared record, log_lock for the lines and their view,
 * draw_lock for curses. Where both are needed, log_lock is taken first.
 */
#include "emulator_console.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console_keys.h"
#include "system_host_actions.h"
#include "virtual_host_actions.h"

namespace lampcheck {
namespace {

constexpr int key_escape = 27;
constexpr int key_delete = 127;
constexpr int state_rows = 6;
constexpr int first_state_row = 3;
constexpr int log_first_row = 10;
constexpr int divider_column = 30;
constexpr int raw_column = 11;
constexpr int state_column = 19;
constexpr int connection_column = 33;
// Serves both as curses' own escape delay and as the time limit in read_escape_sequence.
constexpr auto escape_wait = std::chrono::milliseconds(100);

const char* power_name(int32_t power)
{
    switch (power) {
    case 0: return "Off";
    case 1: return "On";
    case 2: return "Cooling";
    case 3: return "Warming";
    default: return "Unknown";
    }
}

std::string input_name(int32_t input)
{
    static const char* const groups[] = {"RGB", "Video", "Digital", "Storage", "Network"};
    const int32_t group = input / 10;
    const int32_t number = input % 10;
    // 31 splits into group 3 and number 1 and reads "Digital 1"; 30 has no number and 61 no group,
    // so both are unknown.
    if (group < 1 || group > 5 || number < 1)
        return "Unknown";
    return std::string(groups[group - 1]) + " " + std::to_string(number);
}

const char* mute_name(int32_t mute)
{
    switch (mute) {
    case 11: return "Video Mute";
    case 21: return "Audio Mute";
    case 30: return "Unmuted";
    case 31: return "A/V Muted";
    default: return "Unknown";
    }
}

void print_field(int row, int column, int width, const std::string& text)
{
    // The width both pads and cuts: "On" written over "Cooling" wipes the old letters, and a long
    // text cannot run into the next column.
    mvprintw(row, column, "%-*.*s", width, width, text.c_str());
}

void draw_static_parts(const EmulatorConsole& console)
{
    const char* title = "PJLink Device Emulator";
    attron(A_BOLD | A_REVERSE);
    mvhline(0, 0, ' ', console.columns);
    // The title has 22 characters, so on 80 columns it starts at column 29.
    mvaddstr(0, (console.columns - 22) / 2, title);
    attroff(A_BOLD | A_REVERSE);

    mvaddstr(1, 3, "Param");
    mvaddstr(1, raw_column, "Raw");
    mvaddstr(1, state_column, "State");
    mvaddstr(1, connection_column, "Connection");
    mvhline(2, 3, ACS_HLINE, 6);
    mvhline(2, raw_column, ACS_HLINE, 6);
    mvhline(2, state_column, ACS_HLINE, 6);
    mvhline(2, connection_column, ACS_HLINE, 10);

    static const char* const labels[state_rows] = {"Power:", "Input:", "Mute:", "Error:", "Lamp:", "Hours:"};
    for (int i = 0; i < state_rows; ++i) {
        attron(A_BOLD | A_REVERSE);
        mvprintw(first_state_row + i, 0, "%2i", i + 1);
        attroff(A_BOLD | A_REVERSE);
        print_field(first_state_row + i, 3, 6, labels[i]);
    }
}

void draw_state(const EmulatorConsole& console)
{
    const auto& state = console.projector->state;
    // Each value is loaded once, so the raw and the named column of a row agree even if another
    // thread changes the value during the draw.
    const int32_t power = state.power.load();
    const int32_t input = state.input.load();
    const int32_t mute = state.mute.load();
    const int32_t error = state.error.load();
    const int32_t hours = state.lamp_hours.load();
    char error_text[16];
    // Zero-padded to six digits: 12 shows as "000012".
    std::snprintf(error_text, sizeof error_text, "%06i", error);

    const std::string raw[state_rows] = {
        std::to_string(power), std::to_string(input), std::to_string(mute), error_text, "", std::to_string(hours)};
    const std::string names[state_rows] = {power_name(power),    input_name(input), mute_name(mute), "None", "",
                                           std::to_string(hours)};
    for (int i = 0; i < state_rows; ++i) {
        print_field(first_state_row + i, raw_column, 6, raw[i]);
        print_field(first_state_row + i, state_column, 9, names[i]);
    }
}

void draw_frame(const EmulatorConsole& console)
{
    // Row 9 separates the table from the log, which starts at row 10; the second line sits just
    // above the bottom line.
    mvhline(9, 0, ACS_HLINE, console.columns - 1);
    mvhline(console.rows - 2, 0, ACS_HLINE, console.columns - 1);
    mvvline(first_state_row, divider_column, ACS_VLINE, state_rows);
}

void draw_connection(const EmulatorConsole& console)
{
    const auto& projector = *console.projector;
    // A connected client takes precedence over a merely running server.
    const char* status = projector.connected.load() ? "Connected" : projector.running.load() ? "Listening" : "Closed";
    move(3, connection_column);
    // The rest of the row is cleared first because a shorter status such as "Closed" would leave
    // letters of "Connected" behind.
    clrtoeol();
    addstr(status);
    move(4, connection_column);
    clrtoeol();
    printw("Port: %i", projector.port.load());
}

// The caller must hold both locks: the lines and the view are read here while curses is written.
void draw_log(EmulatorConsole& console)
{
    const int count = static_cast<int>(console.log.size());
    const auto shown = console.view.settle(count, console.log_height);
    for (int row = 0; row < console.log_height; ++row) {
        move(log_first_row + row, 0);
        clrtoeol();
        const int index = shown.first + row;
        // The row was cleared before this test, so rows below the last shown line come out blank
        // instead of keeping old text.
        if (index > shown.bottom)
            continue;
        char number[16];
        std::snprintf(number, sizeof number, "%4i:  ", index + 1);
        // Number and text together are cut at the screen width, because a longer line would wrap
        // into the next log row.
        addnstr((number + console.log[static_cast<size_t>(index)]).c_str(), console.columns);
    }
}

const char* legend_for(console_mode mode)
{
    switch (mode) {
    case console_mode::power_entry: return " 0 Off | 1 On | 2 Cooling | 3 Warming |";
    case console_mode::input_entry: return " 1x RGB | 2x VIDEO | 3x DIGITAL | 4x STORAGE | 5x NETWORK |";
    case console_mode::mute_entry: return " 0 UNMUTED | 1 MUTE A/V | 2 MUTE VIDEO | 3 MUTE AUDIO |";
    default: return " Quit |";
    }
}

bool typing(console_mode mode)
{
    return mode == console_mode::command_entry || mode == console_mode::lamp_hours_entry;
}

const char* prompt_for(console_mode mode)
{
    // Any mode but command_entry gets the hours prompt, so the result means something only while
    // typing() holds.
    return mode == console_mode::command_entry ? ":" : "Lamp Hours:";
}

void draw_bottom_line(const EmulatorConsole& console)
{
    const int row = console.rows - 1;
    if (typing(console.mode)) {
        curs_set(1);
        // The typed text is already on the screen, put there by start_entry and
        // lampcheck_ui_edit_line. Only the cursor has to return, since the other draw steps moved
        // it: "Lamp Hours:" with "120" typed puts it at column 14.
        move(row, static_cast<int>(std::string(prompt_for(console.mode)).size() + console.entry_text.size()));
        return;
    }
    curs_set(0);
    attron(A_BOLD | A_REVERSE);
    mvhline(row, 0, ' ', console.columns);
    mvaddstr(row, 0, legend_for(console.mode));
    attroff(A_BOLD | A_REVERSE);
}

void start_entry(EmulatorConsole& console, console_mode mode)
{
    console.mode = mode;
    console.entry_text.clear();
    // The prompt is drawn right here because later redraws leave the bottom line alone while
    // typing. Clearing the row also removes the legend of the previous mode.
    std::lock_guard draw(console.draw_lock);
    move(console.rows - 1, 0);
    clrtoeol();
    mvaddstr(console.rows - 1, 0, prompt_for(mode));
}

// The lock is never given back. That is harmless to the exit handlers here, as restore_terminal
// takes no lock and the console record is not destroyed.
[[noreturn]] void quit(EmulatorConsole& console)
{
    // The server thread may be drawing: keep it out of curses while the
    // registered shutdown restores the terminal.
    console.draw_lock.lock();
    std::exit(0);
}

void restore_terminal()
{
    // Skipped when curses has already ended, so the terminal is not restored twice.
    if (!isendwin())
        endwin();
}

// The terminal hung up: no key can come any more. The projector serves on
// without keys until the process is ended from outside.
[[noreturn]] void serve_without_keys()
{
    // Logging also redraws and so takes log_lock before draw_lock; read_key has let go of
    // draw_lock by the time it gets here.
    lampcheck_ui_print_log("Terminal closed: serving without keys.");
    for (;;)
        pause();
}

// One key from curses; waits up to the timeout (forever when negative).
// Curses may hold keys of its own already read, so it is asked first, and
// once more after a hang-up for the keys that came before it.
int read_key(EmulatorConsole& console, int timeout_ms)
{
    bool hung_up = false;
    for (;;) {
        {
            std::lock_guard draw(console.draw_lock);
            // Returns ERR at once when no key is there, because start_curses turned on nodelay.
            // The lock is therefore held only briefly and is free during the poll below, so the
            // server thread can draw while the console waits for keys.
            const int key = getch();
            if (key != ERR)
                return key;
        }
        // Reached only when the extra read after the hang-up found nothing left.
        if (hung_up)
            serve_without_keys();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, timeout_ms);
        if (ready == 0)
            return ERR;
        // A signal that interrupts the wait is no error: the loop asks curses again and then waits
        // anew.
        if (ready < 0 && errno != EINTR) {
            std::perror("lampcheck: waiting for keys");
            std::exit(1);
        }
        // A hang-up is only noted here, so that the next pass can still collect keys that curses
        // or the terminal holds.
        hung_up = ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
}

navigation_key navigation_for_curses_key(int key)
{
    switch (key) {
    case KEY_HOME: return navigation_key::home;
    case KEY_END: return navigation_key::end;
    case KEY_PPAGE: return navigation_key::page_up;
    case KEY_NPAGE: return navigation_key::page_down;
    case KEY_UP: return navigation_key::up;
    case KEY_DOWN: return navigation_key::down;
    default: return navigation_key::none;
    }
}

// After ESC: the keys that follow within a tenth of a second, up to three.
// Returns the sequence, empty when ESC came alone.
std::string read_escape_sequence(EmulatorConsole& console)
{
    std::string keys;
    // One deadline covers the whole sequence, so slow keys do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + escape_wait;
    while (keys.size() < 3) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Held at zero once the deadline has passed, because a negative timeout would make
        // read_key wait forever.
        const int key = read_key(console, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (key == ERR)
            break;
        keys.push_back(static_cast<char>(key));
        // Stops as soon as no known sequence can follow: after "[" it reads on, after "[A" it is
        // done, and after "x" it gives up and returns "x".
        if (!escape_sequence_incomplete(keys))
            break;
    }
    return keys;
}

void navigate(EmulatorConsole& console, navigation_key key)
{
    // The server thread may be adding lines or drawing the log, and both the line count and the
    // view must hold still meanwhile. Nothing is drawn here; the key loop redraws after each key.
    std::lock_guard log(console.log_lock);
    const int count = static_cast<int>(console.log.size());
    switch (key) {
    case navigation_key::home: console.view.home(); break;
    case navigation_key::end: console.view.end(); break;
    case navigation_key::page_up: console.view.page_up(console.log_height); break;
    case navigation_key::page_down: console.view.page_down(count, console.log_height); break;
    case navigation_key::up: console.view.up(); break;
    case navigation_key::down: console.view.down(count); break;
    case navigation_key::none: break;
    }
}

// A port typed as a command is only stored by run_command; it is handed to the server when this
// function opens it again.
void toggle_server(EmulatorConsole& console)
{
    auto& projector = *console.projector;
    if (projector.running.load())
        projector.close_server();
    else
        projector.open_server(projector.port.load());
}

void handle_normal_key(EmulatorConsole& console, int key)
{
    switch (key) {
    case '1': console.mode = console_mode::power_entry; break;
    case '2':
        console.mode = console_mode::input_entry;
        // Zero means that no group is chosen yet, so handle_input_key takes the next key as the
        // group.
        console.input_group = 0;
        break;
    case '3': console.mode = console_mode::mute_entry; break;
    // The next key that reaches handle_mode_key only leads back to normal mode.
    case '4': console.mode = console_mode::no_handler; break;
    case '6': start_entry(console, console_mode::lamp_hours_entry); break;
    case ':': start_entry(console, console_mode::command_entry); break;
    case 'g': navigate(console, navigation_key::home); break;
    case 'G': navigate(console, navigation_key::end); break;
    case 'k': navigate(console, navigation_key::up); break;
    case 'j': navigate(console, navigation_key::down); break;
    case 'l': navigate(console, navigation_key::page_up); break;
    case 'h': navigate(console, navigation_key::page_down); break;
    case 'o': toggle_server(console); break;
    // No break is needed, as quit does not return.
    case 'q': quit(console);
    default: break;
    }
}

void handle_input_key(EmulatorConsole& console, int key)
{
    if (console.input_group == 0) {
        const auto group = input_group_for_key(key);
        // Keys '3' and '4' first store 31 and then select 34. A key that names no group leaves
        // zero here and ends the entry.
        console.input_group = group.value_or(0);
        if (!group)
            console.mode = console_mode::normal;
        return;
    }
    // A second key outside 1-9 leaves the input as it was, but the entry ends all the same.
    if (const auto input = input_for_key(console.input_group, key))
        console.projector->state.input.exchange(*input);
    console.input_group = 0;
    console.mode = console_mode::normal;
}

bool is_enter(int key)
{
    return key == '\n' || key == '\r' || key == KEY_ENTER;
}

void run_command(EmulatorConsole& console)
{
    const auto command = parse_console_command(console.entry_text);
    if (command.what == console_command::kind::quit)
        quit(console);
    // Text that parses to neither kind changes nothing, and the caller still returns to normal
    // mode.
    if (command.what == console_command::kind::port)
        console.projector->port.exchange(command.port);
}

void handle_typing_key(EmulatorConsole& console, int key)
{
    if (key == key_escape) {
        // The typed text is dropped without effect; start_entry empties it before the next use.
        console.mode = console_mode::normal;
        return;
    }
    if (!is_enter(key)) {
        lampcheck_ui_edit_line(key);
        return;
    }
    // Enter on an empty line sets the hours to 0, because leading_hours finds no digit.
    if (console.mode == console_mode::lamp_hours_entry)
        console.projector->state.lamp_hours.exchange(leading_hours(console.entry_text));
    else
        run_command(console);
    console.mode = console_mode::normal;
}

void handle_mode_key(EmulatorConsole& console, int key)
{
    auto& state = console.projector->state;
    switch (console.mode) {
    case console_mode::normal: handle_normal_key(console, key); break;
    case console_mode::power_entry:
        // A single key decides: an unknown one keeps the old power value and still returns to
        // normal mode. The mute entry works the same way.
        if (const auto power = power_for_key(key))
            state.power.exchange(*power);
        console.mode = console_mode::normal;
        break;
    case console_mode::input_entry: handle_input_key(console, key); break;
    case console_mode::mute_entry:
        if (const auto mute = mute_for_key(key))
            state.mute.exchange(*mute);
        console.mode = console_mode::normal;
        break;
    case console_mode::command_entry:
    case console_mode::lamp_hours_entry: handle_typing_key(console, key); break;
    case console_mode::no_handler: console.mode = console_mode::normal; break;
    }
}

void start_curses(EmulatorConsole& console)
{
    // Registered before curses starts, so that every later way out through exit or quick_exit
    // gives the terminal back.
    std::atexit(restore_terminal);
    std::at_quick_exit(restore_terminal);
    set_escdelay(static_cast<int>(escape_wait.count()));
    if (!initscr()) {
        std::fputs("lampcheck: cannot start the console screen\n", stderr);
        std::exit(1);
    }
    cbreak();
    // With keypad on, curses delivers arrow and paging keys as single KEY_ codes, which
    // navigation_for_curses_key understands. Sequences it does not join arrive as ESC and plain
    // keys.
    keypad(stdscr, TRUE);
    noecho();
    // Lets read_key do its waiting in poll, outside draw_lock.
    nodelay(stdscr, TRUE);
    curs_set(0);
    getmaxyx(stdscr, console.rows, console.columns);
    // Ten rows above the log and two below it are taken: 24 rows leave 12 for the log, rows 10 to
    // 21.
    console.log_height = console.rows - 12;
}

}  // namespace

void EmulatorConsole::print_log(const std::string& line)
{
    lampcheck_ui_print_log(line);
}

void EmulatorConsole::draw()
{
    lampcheck_ui_draw();
}

EmulatorConsole& lampcheck_ui_instance()
{
    // Kept on the heap without a delete, so a server thread still running during process exit
    // finds its locks and log intact.
    static EmulatorConsole* const console = new EmulatorConsole;
    return *console;
}

void lampcheck_ui_init(bool real_host_actions)
{
    auto& console = lampcheck_ui_instance();
    console.mode = console_mode::normal;
    console.view.reset();
    console.entry_text.clear();
    console.log.clear();
    // Capturing the console by reference is sound because the record outlives the host actions
    // that keep this function.
    const auto log = [&console](const std::string& line) { console.print_log(line); };
    if (real_host_actions)
        console.host = std::make_unique<system_host_actions>(log);
    else
        console.host = std::make_unique<virtual_host_actions>(log);
    // The projector is given a reference to the host actions, so they have to exist first.
    console.projector = std::make_unique<Projector>(console, *console.host);

    {
        // The block ends before the first full draw, which takes log_lock: asking for it with
        // draw_lock still held would turn the lock order around and could deadlock with a logging
        // thread.
        std::lock_guard draw(console.draw_lock);
        start_curses(console);
        draw_static_parts(console);
    }
    lampcheck_ui_draw();
    // Opened only after the screen is up, so that what the server logs can be drawn straight away.
    console.projector->open_server(console.projector->port.load());
    lampcheck_ui_draw();
    lampcheck_ui_input();
}

void lampcheck_ui_draw()
{
    auto& console = lampcheck_ui_instance();
    // log_lock comes first here as in lampcheck_ui_print_log. It has to be recursive, since that
    // function calls this one while holding it.
    std::lock_guard log(console.log_lock);
    std::lock_guard draw(console.draw_lock);
    // Before start_curses has read the screen size there is nothing to draw on; lines logged until
    // then are stored and appear with the first draw.
    if (!console.projector || console.rows == 0)
        return;
    draw_state(console);
    draw_frame(console);
    draw_connection(console);
    draw_log(console);
    draw_bottom_line(console);
    refresh();
}

void lampcheck_ui_print_log(const std::string& line)
{
    auto& console = lampcheck_ui_instance();
    // Held across the redraw too, so no other thread can add a line or scroll between storing and
    // showing this one.
    std::lock_guard log(console.log_lock);
    console.log.push_back(line);
    lampcheck_ui_draw();
}

void lampcheck_ui_input()
{
    auto& console = lampcheck_ui_instance();
    for (;;) {
        const int key = read_key(console, -1);
        if (key == key_escape) {
            const std::string sequence = read_escape_sequence(console);
            // ESC alone belongs to the current mode, where it can cancel typing. An unknown
            // sequence decodes to none and is swallowed by navigate, so its keys are not taken for
            // commands.
            if (sequence.empty())
                handle_mode_key(console, key_escape);
            else
                navigate(console, decode_escape_sequence(sequence));
        } else if (const auto navigation = navigation_for_curses_key(key); navigation != navigation_key::none) {
            // Tested before the mode, so the log can be scrolled in the middle of an entry without
            // ending it.
            navigate(console, navigation);
        } else {
            handle_mode_key(console, key);
        }
        lampcheck_ui_draw();
    }
}

void lampcheck_ui_edit_line(int key)
{
    auto& console = lampcheck_ui_instance();
    std::lock_guard draw(console.draw_lock);
    const int row = console.rows - 1;
    // Taken before the text changes, so it is the cell after the last character: with ":" and
    // "por" on the line, a "t" goes to column 4.
    const int column = static_cast<int>(std::string(prompt_for(console.mode)).size() + console.entry_text.size());
    // Only printable ASCII is accepted, one byte and one cell per key, which keeps the text length
    // equal to the cursor offset.
    if (key >= 32 && key <= 126) {
        console.entry_text.push_back(static_cast<char>(key));
        mvaddch(row, column, static_cast<chtype>(key));
    } else if ((key == KEY_BACKSPACE || key == key_delete) && !console.entry_text.empty()) {
        // The blank covers the removed character one cell to the left. On an empty text the
        // condition above fails, so the prompt cannot be erased.
        console.entry_text.pop_back();
        mvaddch(row, column - 1, ' ');
    }
}

}  // namespace lampcheck
