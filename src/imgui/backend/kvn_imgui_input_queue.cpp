/*
 * Stores input events in arrival order and gives each ImGui frame as many from the front as it can
 * tell apart. The add methods append to the deque, except that a double click may mark a waiting
 * press instead. take_frame pops until an event conflicts with one already taken and leaves the
 * rest, in order, for later frames. The Control state outlives the frame, so a frame without a
 * Control event can still report it.
 */
#include "imgui/backend/kvn_imgui_input_queue.h"

#include <set>

#include <wx/defs.h>
#include <wx/string.h>

#include "imgui/backend/kvn_imgui_backend_data.h"

namespace {

// The entries of ImGui's key state.
constexpr int key_slots = static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(bool));

// The keys of ImGui's key table that edit or move in text (not its letters,
// which it reads only with Ctrl as shortcuts).
bool is_text_editing_key(unsigned int key_code) {
    for (const auto& [imgui_key, code] : imgui_wx_key_table)
        if (static_cast<unsigned int>(code) == key_code) return !(code >= 'A' && code <= 'Z');
    return false;
}

void queue_give_character(unsigned int code_unit) {
    const wxString text{wxUniChar(code_unit)};
    ImGui::GetIO().AddInputCharactersUTF8(text.utf8_str());
}

}  // namespace

void kvn_imgui_input_queue::add_key(int key_code, bool down) {
    // The code later indexes io.KeysDown unchecked, so this test is what keeps that write inside
    // the array.
    if (key_code < 0 || key_code >= key_slots) return;
    events_.push_back({event_kind::key, static_cast<unsigned int>(key_code), down, false, std::nullopt});
}

void kvn_imgui_input_queue::add_button(int button, bool down, const std::optional<t_imgui_toolkit_input>& at) {
    if (button < 0 || static_cast<std::size_t>(button) >= button_count) return;
    events_.push_back({event_kind::button, static_cast<unsigned int>(button), down, false, at});
}

void kvn_imgui_input_queue::add_double_click(int button, const std::optional<t_imgui_toolkit_input>& at) {
    if (button < 0 || static_cast<std::size_t>(button) >= button_count) return;
    const auto code = static_cast<unsigned int>(button);
    // Searches from the newest event back, and only the button's newest event counts. After a
    // waiting press and release, the release ends the search and a new marked press is appended.
    for (auto event = events_.rbegin(); event != events_.rend(); ++event) {
        if (event->kind != event_kind::button || event->code != code) continue;
        if (!event->down) break;
        event->double_click = true;
        return;
    }
    events_.push_back({event_kind::button, code, true, true, at});
}

void kvn_imgui_input_queue::add_character(unsigned int code_unit) {
    events_.push_back({event_kind::character, code_unit, true, false, std::nullopt});
}

bool kvn_imgui_input_queue::has_button_press() const {
    for (const t_event& event : events_)
        if (event.kind == event_kind::button && event.down) return true;
    return false;
}

std::optional<t_imgui_toolkit_input> kvn_imgui_input_queue::first_button_at() const {
    for (const t_event& event : events_)
        if (event.kind == event_kind::button) return event.at;
    return std::nullopt;
}

kvn_imgui_input_queue::t_frame_changes kvn_imgui_input_queue::take_frame(ImGuiIO& io, bool take_buttons) {
    t_frame_changes changes;
    std::set<unsigned int> changed_keys;
    bool text_given = false;
    bool editing_key_changed = false;
    bool control_taken = false;
    while (!events_.empty()) {
        const t_event& event = events_.front();
        if (event.kind == event_kind::key) {
            const bool editing = is_text_editing_key(event.code);
            // Leaving before the pop keeps the event at the front for the next frame. A character,
            // a Backspace press and another character therefore take three frames.
            if (changed_keys.count(event.code) > 0 || (editing && text_given)) break;
            changed_keys.insert(event.code);
            editing_key_changed = editing_key_changed || editing;
            io.KeysDown[event.code] = event.down;
            if (event.code == static_cast<unsigned int>(WXK_RETURN)) changes.enter = event.down;
            if (event.code == static_cast<unsigned int>(WXK_CONTROL)) {
                control_held_ = event.down;
                control_taken = true;
            }
        } else if (event.kind == event_kind::button) {
            // Keys and characters behind the button wait too; taking them now would break the
            // order.
            if (!take_buttons) break;
            std::optional<bool>& button = changes.buttons[event.code];
            // Tests whether a state was recorded, not whether the button is down: a recorded
            // release also ends the frame.
            if (button) break;
            button = event.down;
            changes.double_clicks[event.code] = event.double_click;
            if (event.at) changes.at_button = event.at;
        } else {
            if (editing_key_changed) break;
            queue_give_character(event.code);
            text_given = true;
        }
        // The reference to the front event ends here, so nothing may use it after the pop.
        events_.pop_front();
    }
    // With events still waiting, the live keyboard may be ahead of the queue. For Ctrl down, A
    // down, A up, Ctrl up, the first frame stops at A up and reports true; the second takes both
    // releases and reports false.
    if (control_taken || !events_.empty()) changes.control = control_held_;
    return changes;
}
