// kvn_dmx_composition: the DMX receiver in the application. It fills the
// engine slot dmx_receiver (made after the OSC object, deleted after the OSC
// object and the MIDI receiver) with a kvn_iodmx in the program's receiver
// list, which reads the start-up flag; the receiver list drives its
// per-frame pass. Its destructor takes the receiver down and empties the
// slot.
//
// GUI thread only.
#pragma once
#include <memory>

class kvn_engine_objects;
class kvn_io_receivers;
class kvn_iodmx;

class kvn_dmx_composition {
public:
    explicit kvn_dmx_composition(kvn_io_receivers& receivers);
    ~kvn_dmx_composition();
    kvn_dmx_composition(const kvn_dmx_composition&) = delete;
    kvn_dmx_composition& operator=(const kvn_dmx_composition&) = delete;

    // Fills the engine slot (once per object).
    void install(kvn_engine_objects& objects);

    void create_dmx();
    void destroy_dmx();
    // The DMX receiver, null while there is none.
    kvn_iodmx* dmx() const { return dmx_.get(); }

private:
    kvn_io_receivers& receivers_;
    std::unique_ptr<kvn_iodmx> dmx_;
    kvn_engine_objects* objects_ = nullptr;
};
