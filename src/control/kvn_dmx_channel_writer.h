// kvn_dmx_channel_writer: where DMX output bytes go. Code that drives DMX
// channels (the DMX fixture sending a grabbed pixel row) writes through it;
// the DMX receiver implements it with its output universes, and the owner of
// the sending code hands it the receiver.
//
// GUI thread only.
#pragma once

class kvn_dmx_channel_writer {
public:
    virtual ~kvn_dmx_channel_writer() = default;

    // Sets the low 8 bits of byte as the output level of the 0-based channel
    // index (0..511) of the universe index (0..3). An index out of range is
    // refused and reported by the implementation: false.
    virtual bool send_output_byte(int universe_index, int channel_index, int byte) = 0;
};
