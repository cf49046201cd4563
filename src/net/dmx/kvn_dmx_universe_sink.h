// kvn_dmx_universe_sink: where a DMX transport hands each received universe. Transport threads call it.
#pragma once
#include <cstdint>
class kvn_dmx_universe_sink {
public:
    virtual ~kvn_dmx_universe_sink() = default;
    // universe_index: the receiver's universe (0-based); record: 516 bytes, the levels first, the rest 0.
    virtual void on_dmx_universe(int universe_index, const std::uint8_t* record) = 0;
};
