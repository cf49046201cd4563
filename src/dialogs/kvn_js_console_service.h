// kvn_js_console_service: the program's one script console window
// (kvn_jsconsole) and the operations everyone reaches it through: the main
// frame's "Open Javascript Console" command and the External IO dialog's
// "Show Javascript Console" show or hide it, gathering the floating windows
// moves it, and the receivers' script handling, the playlist's JavaScript
// cells and the scripts' print_console print into it.
//
// The console is made on first use over the host's main frame and lives
// until the main frame takes it down with itself (or destroy_js_console);
// hiding it keeps its text. While the program has no main frame there is
// no window to print into: the text goes to the log as "Script: ...".
//
// GUI thread only.
#pragma once
#include <string>

#include <wx/weakref.h>

#include "dialogs/kvn_jsconsole.h"

class kvn_js_console_host;
class wxPoint;

class kvn_js_console_service {
public:
    // host outlives the service.
    explicit kvn_js_console_service(kvn_js_console_host& host);
    ~kvn_js_console_service();
    kvn_js_console_service(const kvn_js_console_service&) = delete;
    kvn_js_console_service& operator=(const kvn_js_console_service&) = delete;

    // Makes the console when there is none, then shows or hides it; after
    // showing, the main frame takes the keyboard focus back.
    void show_js_console(bool show);
    // Moves an existing console's top-left corner to the screen point (its
    // size stays) and raises it when it is shown; nothing without one.
    void show_js_console_at(const wxPoint& screen_point);
    // Makes the console (hidden) when there is none and appends the text
    // unchanged: callers end their lines with "\n". It does not show it.
    void print_to_js_console(const std::string& text);
    // Makes the console over the main frame when there is none (title
    // "Javascript Console", default position, size and style) and gives the
    // main frame the keyboard focus back. False while there is no main frame.
    bool ensure_js_console();
    // Takes the console down (its text goes with it).
    void destroy_js_console();

    // The console while it exists, else null.
    kvn_jsconsole* console() const { return console_.get(); }

private:
    kvn_js_console_host& host_;
    // The main frame deletes the console with itself.
    wxWeakRef<kvn_jsconsole> console_;
};
