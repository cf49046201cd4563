// kvn_keystone_dmx_output: where the keystone grabbers send their lighting
// data: blocks of bytes for Art-Net universes, which the program's DMX
// receiver sends once a frame, and channels of its own DMX output
// universes. The application implements it over its DMX
// receiver; tests hand in a fake.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

class kvn_dmx_channel_writer;

class kvn_keystone_dmx_output {
public:
    virtual ~kvn_keystone_dmx_output() = default;

    // Queues the bytes for the Art-Net universe from the 0-based channel
    // offset on; a block running past channel 512 goes on at channel 0 of
    // the next universe. False when nothing could be queued.
    virtual bool queue_artnet_output(int universe, int first_channel_offset,
                                     const std::vector<std::uint8_t>& bytes) = 0;
    // The program's DMX output universes; null while there are none.
    virtual kvn_dmx_channel_writer* channel_writer() = 0;
};
