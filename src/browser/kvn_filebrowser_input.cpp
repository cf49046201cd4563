/*
 * Translates key codes and wheel rotation into calls on the model and the operations. Ctrl letters
 * are tried first, and a key they do not use falls through to Backspace, Return and Space, the
 * last two acting on the model's cursor entry. A false result leaves the key unhandled for the
 * caller.
 */
#include "browser/kvn_filebrowser_input.h"

#include "browser/kvn_filebrowser_operations.h"

namespace {

constexpr int backspace = 8;
constexpr int return_key = 13;
constexpr int space = 32;
constexpr double wheel_step = 0.1;

// The plain letter of a character event with Ctrl held: the letter itself
// or its control code (Ctrl+A arrives as 1).
int ctrl_letter(int key) {
    // Code 3 becomes 'a' + 2, which is 'c'.
    if (key >= 1 && key <= 26) return 'a' + key - 1;
    if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
    return key;
}

}  // namespace

kvn_filebrowser_input::kvn_filebrowser_input(kvn_filebrowser_model& model, kvn_filebrowser_operations& operations)
    : model_(model), operations_(operations) {}

bool kvn_filebrowser_input::handle_char(int key, kvn_filebrowser_modifiers keys) {
    // Backspace (8) and Return (13) lie within 1..26 and would be read as 'h' and 'm', so they are
    // kept out. Ctrl+Space matches no letter and goes on to the Space branch with its modifiers.
    if (keys.ctrl && key != backspace && key != return_key && handle_ctrl_letter(ctrl_letter(key))) return true;
    if (key == backspace) {
        model_.go_up();
        return true;
    }
    const kvn_filebrowser_model::entry* at_cursor = model_.cursor_entry();
    if (key == return_key) {
        if (at_cursor == nullptr || !at_cursor->folder) return false;
        // read_directory takes its path by value, so clearing the entries does not destroy the
        // string at_cursor points to.
        model_.read_directory(at_cursor->path);
        return true;
    }
    if (key == space) {
        if (at_cursor == nullptr || at_cursor->parent || at_cursor->path.empty()) return false;
        model_.select(at_cursor->path, keys);
        return true;
    }
    return false;
}

bool kvn_filebrowser_input::handle_ctrl_letter(int letter) {
    switch (letter) {
        case 'a': model_.select_all(); return true;
        case 'c': model_.copy_selection(); return true;
        case 'x': model_.cut_selection(); return true;
        case 'v':
            // Refuses when the current folder is itself on the clipboard, as it would be pasted
            // into itself.
            if (model_.clipboard().empty() || model_.clipboard().count(model_.current_path()) != 0) return false;
            // "" names no folder, which makes paste fall back to the current one.
            operations_.paste("");
            return true;
        default: return false;
    }
}

double kvn_filebrowser_input::handle_wheel(int rotation, bool ctrl, bool reverse) {
    if (rotation == 0) return 0.0;
    // Without reverse, a rotation of 120 is up: it returns -0.1, or with Ctrl raises the detail
    // value by 0.1.
    const bool down = reverse ? rotation > 0 : rotation <= 0;
    if (ctrl) {
        model_.set_detail_value(model_.detail_value() + (down ? -wheel_step : wheel_step));
        return 0.0;
    }
    return down ? wheel_step : -wheel_step;
}
