// kvn_route_services: what a route needs of the program above the widget
// kinds: the last values of the control-input receivers (the "midi",
// "keyboard", "wii" and "dmx" functions of formulas), whether wires may be
// shown now (only on the live editor's tab) and the settings store that
// keeps the editor's favourite formulas. The composition answers it; tests
// give fakes.
//
// Threads: GUI thread only (the receivers change their last values there).
#pragma once
#include <cstdint>

class kvn_config;

class kvn_route_services {
public:
    enum class device { midi, keyboard, wii, dmx };
    // What a receiver answers for a key pair it has no value of.
    static constexpr float no_value = -33.0f;

    virtual ~kvn_route_services() = default;

    // The receiver's value of its last applied event of the key pair;
    // no_value when the receiver does not exist or does not know the pair.
    // Called while a route's formula is evaluated. Required.
    virtual float last_value(device receiver, std::int32_t keyA, std::int32_t keyB) const = 0;
    // True while the live editor's tab is the current one: only then are
    // wire windows drawn. Called once per frame per route. Required.
    virtual bool wires_may_show() const = 0;
    // The settings store of the favourite formulas. Required.
    virtual kvn_config& config() = 0;
};
