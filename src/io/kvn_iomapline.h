// kvn_iomapline: one line of a receiver's IO map: the key pair it listens
// to, the widget address it drives, how (the type, 0..13, with the step or
// destination delta and the duration time in milliseconds) and the
// line's script with the handlers it defines.
#pragma once
#include <cstdint>
#include <string>

struct kvn_iomapline {
    // The key value that stands for "no key".
    static constexpr std::int32_t no_key = -33;
    // Types: what an event does to the target widget.
    static constexpr std::int32_t type_do_nothing = 0;
    static constexpr std::int32_t type_pass_value = 1;
    static constexpr std::int32_t type_pass_opposite = 2;
    static constexpr std::int32_t type_pass_double_precision = 11;
    static constexpr std::int32_t type_trigger_on_press = 12;
    static constexpr std::int32_t type_trigger_on_release = 13;
    static constexpr std::int32_t type_last = 13;

    std::int32_t type = type_pass_value;
    double delta = 0.0;
    double time = 0.0;
    std::string address;  // UTF-8
    std::int32_t keyA = no_key;
    std::int32_t keyB = no_key;
    std::string script;  // UTF-8, unpacked
    bool has_on_trigger = false;
    bool has_on_repeat = false;
    bool has_on_always = false;
    // The line's script context, 0 without script.
    std::int32_t context = 0;
};
