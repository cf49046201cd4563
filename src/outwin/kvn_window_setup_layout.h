// What the window set-up wizard makes of its answers: a row of equal output
// windows, after the operator's monitor when it stays free for the user
// interface. With "Repeat content" every window shows the whole output;
// without it one window as wide as all of them shows it once.
//
// Threads: any.
#pragma once
#include <tinyxml.h>

#include <wx/string.h>

struct kvn_window_setup_answers {
    int window_count = 1;
    bool use_first_monitor_for_control = true;
    int monitor_width = 1920;  // the operator's monitor
    int window_width = 0;
    int window_height = 0;
    bool repeat_content = false;
};

// The window set-up document of the answers.
TiXmlDocument kvn_window_setup_from_answers(const kvn_window_setup_answers& answers);

// The first "<digits>x<digits>" of a window size text such as
// "720p   (1280x720)"; false when there is none or a number does not read
// (a width that did read is stored all the same).
bool kvn_read_window_size(const wxString& text, int* width, int* height);
