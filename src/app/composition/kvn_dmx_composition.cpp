/*
 * Makes and deletes the DMX receiver through two engine slot callbacks that capture this object.
 */
#include "app/composition/kvn_dmx_composition.h"

#include "app/kvn_engine_objects.h"
#include "io/kvn_iodmx.h"
#include "startup/kvn_startup_flag.h"

kvn_dmx_composition::kvn_dmx_composition(kvn_io_receivers& receivers) : receivers_(receivers) {}

kvn_dmx_composition::~kvn_dmx_composition() {
    destroy_dmx();
    // The slot's callbacks point at this object, so they must leave the table, which therefore has
    // to outlive it.
    if (objects_) objects_->clear(kvn_engine_object::dmx_receiver);
}

void kvn_dmx_composition::install(kvn_engine_objects& objects) {
    objects_ = &objects;
    objects.install(kvn_engine_object::dmx_receiver, {[this] { create_dmx(); }, [this] { destroy_dmx(); }, {}});
}

void kvn_dmx_composition::create_dmx() {
    // A repeated call keeps the existing receiver.
    if (!dmx_) dmx_ = std::make_unique<kvn_iodmx>(receivers_, is_starting_up);
}

void kvn_dmx_composition::destroy_dmx() { dmx_.reset(); }
