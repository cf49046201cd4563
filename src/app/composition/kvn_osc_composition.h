// kvn_osc_composition: the OSC object in the application, which owns it
// with the program's answers to it. It fills the OSC engine slot (made
// after the Wii receiver, deleted first of all engine objects); the
// composition drives its per-frame work right after the output windows have
// swapped. Its destructor takes the object down and empties the slot.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>

#include "app/composition/kvn_app_osc_frame_timer.h"
#include "app/composition/kvn_osc_program_targets.h"

class kvnApp;
class kvn_built_engine_objects;
class kvn_config;
class kvn_engine_objects;
class kvn_media_cache_wiring;
class kvn_osc;

class kvn_osc_composition {
public:
    // The settings store and the built engine objects (whose widget registry
    // resolves the addresses received) outlive the object.
    kvn_osc_composition(kvn_config& config, const kvn_built_engine_objects& built);
    ~kvn_osc_composition();
    kvn_osc_composition(const kvn_osc_composition&) = delete;
    kvn_osc_composition& operator=(const kvn_osc_composition&) = delete;

    // Fills the engine slot (once per object).
    void install(kvn_engine_objects& objects);
    // The application whose main canvas's frame clock a master's clock
    // nudges move (it outlives this object).
    void attach_app(kvnApp* app) { app_ = app; }

    void create_osc();
    void destroy_osc();
    // One frame of OSC work; nothing while there is no OSC object.
    void process();
    // The next frame sends the current track's state (nothing without an
    // OSC object).
    void request_state_update();
    // The OSC object, null while there is none.
    kvn_osc* osc() const { return osc_.get(); }
    // Hands a packet to the OSC object's incoming queue (dropped while there
    // is none). Any thread: the object is never taken down meanwhile.
    void enqueue_packet(const char* data, std::size_t size);
    kvn_osc_program_targets& targets() { return targets_; }
    // Frame cache status replies: the wiring learns the OSC sender while
    // the OSC object exists (the wiring outlives this object).
    void attach_cache_wiring(kvn_media_cache_wiring* wiring) { cache_wiring_ = wiring; }

private:
    kvn_config& config_;
    kvn_osc_program_targets targets_;
    kvn_app_osc_frame_timer frame_timer_;
    std::unique_ptr<kvn_osc> osc_;
    // Held while osc_ changes and while a packet is handed over.
    std::mutex packet_lock_;
    kvnApp* app_ = nullptr;
    kvn_engine_objects* objects_ = nullptr;
    kvn_media_cache_wiring* cache_wiring_ = nullptr;
};
