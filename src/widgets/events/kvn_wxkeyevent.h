// kvn_wxkeyevent: a toolkit key event as the key receivers get it, with the
// handler it came from: the main canvas's key-down, key-up or character
// handler.
#pragma once
#include <cstdint>

#include <wx/event.h>

class kvn_wxkeyevent : public wxKeyEvent {
public:
    static constexpr std::int32_t key_down = 0;
    static constexpr std::int32_t key_up = 1;
    static constexpr std::int32_t character = 2;

    kvn_wxkeyevent() = default;
    kvn_wxkeyevent(const wxKeyEvent& event, std::int32_t event_kind) : wxKeyEvent(event), key_kind(event_kind) {}

    std::int32_t key_kind = key_down;
};
