// kvn_imgui_input_queue: the key, mouse button and character events of the
// main canvas, kept in their order until ImGui's frames take them. ImGui
// reads a key or button as held or not once per frame, so a press and a
// release that arrive within one frame would cancel out: a frame takes
// events in order until one would change a key or button that already
// changed in it; that event and all after it wait for the next frame.
// Characters and the keys that edit text (every key of ImGui's key table
// but its letters) do not share a frame either, so a Backspace between two
// characters acts between them. A press the toolkit took as the second of
// a double click is marked so; the frame that takes it says so. A button
// event may carry the pointer and modifiers it came with: the frame that
// takes it returns them, so that a click on a slow frame acts where and as
// it was made, not where the pointer went since.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <deque>
#include <optional>

#include <imgui.h>

#include "imgui/backend/kvn_imgui_toolkit_input.h"

class kvn_imgui_input_queue {
public:
    // ImGui's buttons: left, right, middle, then two more.
    static constexpr std::size_t button_count = 5;

    // What the events one frame took did to the buttons and the Enter key:
    // the state the last of them left, none when no event changed it; the
    // buttons whose press taken was a double click's; the pointer and
    // modifiers of the last button event taken that carried them (of the
    // record only the pointer and the modifiers count).
    // control: whether Control is held for the keys this frame took, as the
    // queued Control events say; none when this frame took no Control event
    // and nothing waits (the keyboard's own state holds then). A quick
    // Ctrl+A is over before the frame reads the keyboard, so its A would
    // else reach ImGui without Control.
    struct t_frame_changes {
        std::array<std::optional<bool>, button_count> buttons;
        std::optional<bool> enter;
        std::optional<bool> control;
        std::array<bool, button_count> double_clicks{};
        std::optional<t_imgui_toolkit_input> at_button;
    };

    // key_code: an index of ImGui's key state (0 .. 511); others are
    // dropped.
    void add_key(int key_code, bool down);
    // button: ImGui's index (0 left, 1 right, 2 middle); others are dropped.
    void add_button(int button, bool down, const std::optional<t_imgui_toolkit_input>& at = std::nullopt);
    // The toolkit's double click of the button (same indices): the press
    // of the button that still waits, when the last event of the button is
    // one (the toolkit may send the second press before its double click),
    // is marked; otherwise a marked press is added.
    void add_double_click(int button, const std::optional<t_imgui_toolkit_input>& at = std::nullopt);
    // One UTF-16 code unit.
    void add_character(unsigned int code_unit);

    // Takes this frame's share of the events: keys into io.KeysDown,
    // characters into ImGui's text input; buttons and Enter are returned.
    // Without take_buttons the frame ends before the first button event.
    t_frame_changes take_frame(ImGuiIO& io, bool take_buttons = true);
    // A button press waits.
    bool has_button_press() const;
    // The pointer and modifiers the first waiting button event came with,
    // if it carries them.
    std::optional<t_imgui_toolkit_input> first_button_at() const;

    std::size_t pending() const { return events_.size(); }

private:
    enum class event_kind { key, button, character };
    struct t_event {
        event_kind kind;
        unsigned int code;
        bool down;
        bool double_click = false;
        std::optional<t_imgui_toolkit_input> at;
    };

    std::deque<t_event> events_;
    bool control_held_ = false;
};
