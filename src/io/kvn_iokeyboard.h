// kvn_iokeyboard: the receiver of the computer keyboard. It listens in the
// background to the main canvas's key events and posts one IO event per
// change of a key's state: keys (modifiers, key code) with the modifiers 1
// for Shift plus 2 for Control, value 1.0 on key down and 0.0 on key up.
// Held keys repeat their key-down events; a repeat posts nothing, unless no
// key event came for longer than the repeat window
// ("/io/keyboard/" "keyboard_successive_press_ignore_ms", 500 ms), after
// which every key state is forgotten. Shift and Control alone, character
// events and everything while kiosk mode is on post nothing.
//
// Key texts: "(shift+)" and "(ctrl+)" in this order, then the key's name
// from the name table ("(f1)", "(space)") or its character.
//
// Threads: GUI thread (key events arrive there only).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/kvn_iobase.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_iokeyboard : public kvn_iobase, public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    static constexpr std::int32_t shift_bit = 1;
    static constexpr std::int32_t control_bit = 2;

    // is_kiosk_mode answers whether the program runs in kiosk mode; it
    // outlives the receiver.
    kvn_iokeyboard(kvn_io_receivers& receivers, std::function<bool()> is_kiosk_mode);
    ~kvn_iokeyboard() override;
    kvn_iokeyboard(const kvn_iokeyboard&) = delete;
    kvn_iokeyboard& operator=(const kvn_iokeyboard&) = delete;

    std::string default_map_name() const override { return "Keyboardmap_DE"; }
    std::vector<std::string> event_names() const override;
    std::string get_name() const override { return "Keyboard"; }
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override;
    key_pair text_to_keys(const std::string& text) const override;

    // Never consumes the event.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

private:
    void fill_key_names();
    // The window in which a key event repeats the previous one.
    void start_repeat_clock(std::int64_t now_ms);

    std::function<bool()> is_kiosk_mode_;
    std::map<std::string, std::int32_t> key_names_;
    // modifiers -> key code -> last posted value
    std::map<std::int32_t, std::map<std::int32_t, float>> pressed_;
    bool repeat_clock_started_ = false;
    std::int64_t repeat_window_ms_ = 500;
    std::int64_t previous_event_ms_ = 0;
};
