// kvn_filebrowser_input: the file browser's answers to keys and the mouse
// wheel, on its model and operations. Keys are character codes: Backspace
// (8) goes up, Return (13) opens the folder under the keyboard cursor,
// Space (32) selects the entry under the cursor (Ctrl and Shift as for a
// click), and with Ctrl held a, c, v and x select all, copy, paste into the
// current folder and cut. The wheel scrolls by 0.1, or with Ctrl held moves
// the detail slider by 0.1.
//
// Threads: the GUI thread only.
#pragma once

#include "browser/kvn_filebrowser_model.h"

class kvn_filebrowser_operations;

class kvn_filebrowser_input {
public:
    kvn_filebrowser_input(kvn_filebrowser_model& model, kvn_filebrowser_operations& operations);

    // True when the key did something.
    bool handle_char(int key, kvn_filebrowser_modifiers keys);
    // The change of the scroll position (0 when the detail slider moved).
    // reverse: the reversed wheel setting.
    double handle_wheel(int rotation, bool ctrl, bool reverse);

private:
    bool handle_ctrl_letter(int letter);

    kvn_filebrowser_model& model_;
    kvn_filebrowser_operations& operations_;
};
