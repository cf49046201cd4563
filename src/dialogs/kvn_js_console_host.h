// kvn_js_console_host: what the script console service needs of the
// program: the main frame, which the console is made over and which takes
// the keyboard focus back (its SetFocus passes it on to the main canvas)
// whenever the console is made or shown. The composition implements it.
//
// Called on the GUI thread by kvn_js_console_service; optional parts: none.
#pragma once

class wxWindow;

class kvn_js_console_host {
public:
    virtual ~kvn_js_console_host() = default;
    // The main frame; null before it exists and after it has gone.
    virtual wxWindow* console_parent() = 0;
};
